#include "auth/worker.h"

#include "base/stop.h"

namespace auth {
namespace {

using namespace std::chrono_literals;

constexpr auto resend_wait = 60s;

/// An access token with no more than this left might not last a request.
constexpr auto expiry_margin = 5s;

constexpr auto bad_recovery_reply = "Ошибка ответа восстановления.";

Reply check_failed(const Error& error) {
    return reply::CheckFailed{form_errors::for_code(Screen::Check, error.code).general};
}

Result<std::string> challenge_in(const json::Value& answer, const char* complaint) {
    if (const auto id = answer["challenge_id"].as_string())
        return std::string(*id);
    return fail(complaint);
}

std::unexpected<Error> refuse_game(std::string code, std::string message, bool unauthorized = false) {
    return std::unexpected(Error{std::move(code), std::move(message), unauthorized});
}

} // namespace

Worker::Worker(http::Client client, base::StopToken stop, Window window)
    : keeper_(std::move(client), std::move(stop)), window_(std::move(window)) {}

// The window's requests

void Worker::serve(const Request& request, Screen screen) {
    screen_ = screen;
    auto reply = std::visit([this](const auto& kind) { return perform(kind); }, request);
    if (reply)
        window_.post(std::move(*reply));
    else
        window_.post(reply::FormErrors{form_errors::for_code(screen, reply.error().code), screen});
}

Result<Reply> Worker::perform(const request::Restore&) {
    const auto outcome = keeper_.refresh();
    return outcome ? *outcome : check_failed(outcome.error());
}

Result<Reply> Worker::perform(const request::Login& login) {
    return sign_in("/v1/login", {{"email", login.email}, {"password", login.password.view()}});
}

Result<Reply> Worker::perform(const request::Register& registration) {
    const auto& [nickname, email, password] = registration;
    const auto answer =
        TRY(keeper_.post("/v1/register", {{"email", email}, {"nickname", nickname}, {"password", password.view()}}));
    challenge_id_ = TRY(challenge_in(answer, "Ошибка ответа регистрации."));
    return reply::CodeSent{"Если регистрация доступна, на указанный адрес отправлен код.", Screen::ConfirmEmail,
                           resend_wait};
}

Result<Reply> Worker::perform(const request::VerifyEmail& verification) {
    return sign_in("/v1/email/verify", {{"challenge_id", challenge_id_}, {"code", verification.code}});
}

Result<Reply> Worker::perform(const request::ResendCode&) {
    TRY(keeper_.post("/v1/email/resend", {{"challenge_id", challenge_id_}}));
    return reply::CodeSent{"Если отправка доступна, новый код отправлен.", screen_, resend_wait};
}

Result<Reply> Worker::perform(const request::RequestReset& recovery) {
    const auto answer = TRY(keeper_.post("/v1/password/request", {{"email", recovery.email}}));
    challenge_id_ = TRY(challenge_in(answer, bad_recovery_reply));
    return reply::CodeSent{"Если восстановление доступно, на указанный адрес отправлен код.", Screen::ConfirmRecovery,
                           resend_wait};
}

Result<Reply> Worker::perform(const request::VerifyReset& verification) {
    auto answer =
        TRY(keeper_.post("/v1/password/verify", {{"challenge_id", challenge_id_}, {"code", verification.code}}));
    const auto token = answer["reset_token"].as_string();
    if (!token)
        return fail(bad_recovery_reply);
    reset_token_ = base::Secret(*token);
    answer.wipe();
    return reply::CodeSent{{}, Screen::NewPassword, 0s};
}

Result<Reply> Worker::perform(const request::ResetPassword& reset) {
    TRY(keeper_.post("/v1/password/reset", {{"confirmation", reset.confirmation.view()},
                                            {"password", reset.password.view()},
                                            {"reset_token", reset_token_.view()}}));
    reset_token_.clear();
    TRY(keeper_.forget());
    return reply::SignedOut{"Пароль изменён. Войдите с новым паролем."};
}

Result<Reply> Worker::perform(const request::Logout&) {
    return keeper_.sign_out();
}

Result<Reply> Worker::perform(const Task& task) {
    return reply::TaskStep{.show = task(*this), .done = true};
}

Result<Reply> Worker::sign_in(std::string_view path, http::Fields fields) {
    auto answer = TRY(keeper_.post(path, fields));
    auto session = TRY(check_session(std::move(answer)));
    if (window_.still_waiting())
        return keeper_.adopt(std::move(session));
    keeper_.revoke(session.refresh_token);
    return fail("Вход отменён.");
}

// Renewal

void Worker::renew_on_time() {
    if (const auto renewed = renew(); !renewed)
        window_.post(check_failed(renewed.error()));
}

/// Succeeds also when the session turns out to have ended; the window is told either way.
Result<> Worker::renew() {
    auto outcome = TRY(keeper_.refresh());
    if (const auto* signed_in = std::get_if<reply::SignedIn>(&outcome))
        window_.post(reply::Renewed{signed_in->user});
    else
        window_.post(std::move(outcome));
    return {};
}

Result<> Worker::renew_if_expiring() {
    if (const Session* session = keeper_.session(); session && session->time_left() <= expiry_margin)
        return renew();
    return {};
}

// The game's requests

Result<json::Value> Worker::serve(const game::auth::Request& request) {
    TRY(renew_if_expiring());
    const Session* session = keeper_.session();
    if (!session || session->time_left() == 0s)
        return refuse_game("tavrel_session_required", "Нет действующей сессии Tavrel. Войдите в лаунчер.", true);
    if (keeper_.client().base().scheme() != "https")
        return refuse_game("https_required",
                           "Tavrel Game Auth требует HTTPS. Настройте защищённый адрес backend (TAVREL_AUTH_URL).");
    if (request.kind() == game::auth::Request::Kind::Identity)
        TRY(check_game_api());

    const json::Value no_body;
    const auto [method, path, body] = request.endpoint();
    return keeper_.client().call(method, path, body ? *body : no_body, session->access_token.view());
}

Result<> Worker::check_game_api() {
    const auto health = TRY(keeper_.client().call("GET", "/health", {}, std::nullopt));
    if (health["game_auth_api"].as_unsigned() != 1U)
        return refuse_game("game_auth_unavailable",
                           "На backend нет Tavrel Game Auth API v1. Запустите обновлённую серверную часть.");
    return {};
}

// What tasks may do

Result<User> Worker::user() {
    TRY(renew_if_expiring());
    if (const Session* session = keeper_.session())
        return session->user;
    return fail("Для профиля необходимо войти в аккаунт.");
}

Result<json::Value> Worker::call(std::string_view method, std::string_view path, const json::Value& body) {
    const auto send = [&]() -> Result<json::Value> {
        if (const Session* session = keeper_.session())
            return keeper_.client().call(method, path, body, session->access_token.view());
        return fail("Сессия завершена. Войдите снова.");
    };
    if (auto answer = send(); answer || !answer.error().unauthorized)
        return answer;
    TRY(renew());
    return send();
}

void Worker::replace_user(User user) {
    if (Session* session = keeper_.session())
        session->user = std::move(user);
}

void Worker::report(UiStep step) {
    window_.post(reply::TaskStep{.show = std::move(step), .done = false});
}

} // namespace auth
