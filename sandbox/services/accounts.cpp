#include "sandbox/services/accounts.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "base/random.h"
#include "base/text.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace sandbox {
namespace {

namespace text = base::text;

constexpr int attempts_per_code = 5;

std::int64_t now() {
    using namespace std::chrono;
    return floor<seconds>(system_clock::now()).time_since_epoch().count();
}

std::string field(const json::Value& body, std::string_view key) {
    return std::string(body[key].as_string().value_or(""));
}

std::string normal_email(std::string_view email) {
    return text::lower(text::trim(email));
}

bool is_email(std::string_view email) {
    const auto at = email.find('@');
    return at != 0 && at == email.rfind('@') && email.find('.', at) != std::string_view::npos;
}

std::string password_digest(const Account& account, std::string_view password) {
    return base::sha256(account.id + std::string(password));
}

std::string random_text(std::size_t length, std::string_view alphabet) {
    std::string result = base::random_bytes(length).value();
    for (char& c : result)
        c = alphabet[static_cast<unsigned char>(c) % alphabet.size()];
    return result;
}

std::string random_uuid() {
    const auto hex = [](std::size_t length) { return random_text(length, "0123456789abcdef"); };
    return fmt::format("{}-{}-4{}-8{}-{}", hex(8), hex(4), hex(3), hex(3), hex(12));
}

Response done() {
    return json_response(200, json::Object{{"ok", true}});
}

Response invalid_email() {
    return AccountService::refusal(400, "invalid_email", "Некорректный email.");
}

Response invalid_code() {
    return AccountService::refusal(400, "invalid_code", "Неверный или просроченный код.");
}

Response invalid_session() {
    return AccountService::refusal(401, "invalid_session", "Сессия недействительна.");
}

std::optional<Response> refuse_password(std::string_view password) {
    if (const auto length = text::scalars(password).size(); length < 8 || length > 128)
        return AccountService::refusal(400, "weak_password", "Пароль слишком простой.");
    return std::nullopt;
}

auto issued(const std::string& refresh_digest) {
    return [refresh_digest](const AccountSession& session) {
        return session.refresh_digest == refresh_digest || session.spent_refresh_digest == refresh_digest;
    };
}

} // namespace

json::Value Account::user() const {
    return json::Object{{"id", id},
                        {"game_uuid", game_uuid},
                        {"nickname", nickname},
                        {"email", email},
                        {"provider", "email"},
                        {"created_at", created_at},
                        {"email_verified", email_verified},
                        {"has_password", true}};
}

AccountService::AccountService(Sandbox& box) : box_(box) {
    load();
    const auto post = [this](std::string_view path, Route route) {
        serve("POST", path, [this, route](const Request&, const json::Value& body) { return (this->*route)(body); });
    };
    post("/v1/login", &AccountService::login);
    post("/v1/register", &AccountService::register_account);
    post("/v1/email/verify", &AccountService::verify_email);
    post("/v1/email/resend", &AccountService::resend_code);
    post("/v1/password/request", &AccountService::request_reset);
    post("/v1/password/verify", &AccountService::verify_reset);
    post("/v1/password/reset", &AccountService::reset_password);
    post("/v1/session/refresh", &AccountService::refresh);
    post("/v1/logout", &AccountService::logout);
}

std::string AccountService::address(std::string_view path) {
    std::string base(deployment::account_url);
    base.erase(base.find_last_not_of('/') + 1);
    return base.append(path);
}

void AccountService::add_route(std::string_view method, std::string_view path, PlayerHandler handler) {
    serve(method, path, [this, handler = std::move(handler)](const Request& request, const json::Value& body) {
        constexpr std::string_view scheme = "Bearer ";
        const auto authorization = request.header("authorization");
        if (!authorization.starts_with(scheme))
            return invalid_session();
        const auto digest = base::sha256(authorization.substr(scheme.size()));
        const auto session = std::ranges::find(book_.sessions, digest, &AccountSession::access_digest);
        if (session == book_.sessions.end() || session->access_expires_at <= now())
            return invalid_session();
        return handler(*find_by_id(session->account_id), body);
    });
}

Response AccountService::refusal(int status, std::string_view code, std::string_view message) {
    return json_response(status, json::Object{{"error", code}, {"message", message}});
}

std::optional<Response> AccountService::refuse_nickname(std::string_view nickname, const Account* owner) const {
    const auto name = text::ascii_lower(nickname);
    const auto is_allowed = [](char c) { return text::is_alnum(c) || c == '_'; };
    const auto has_taken_it = [&](const Account& other) {
        return &other != owner && text::ascii_lower(other.nickname) == name;
    };
    if (name.size() < 3 || name.size() > 16 || !std::ranges::all_of(name, is_allowed))
        return refusal(400, "invalid_nickname", "Некорректный никнейм.");
    if (name == "admin" || name == "tavrel")
        return refusal(409, "nickname_reserved", "Этот никнейм зарезервирован.");
    if (name.contains("griefer"))
        return refusal(400, "nickname_disallowed", "Никнейм содержит запрещённое выражение.");
    if (std::ranges::any_of(book_.accounts, has_taken_it))
        return refusal(409, "nickname_unavailable", "Никнейм уже занят.");
    return std::nullopt;
}

std::string AccountService::random_token() {
    return random_text(43, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_");
}

// For tests

void AccountService::set_policy(const Policy& policy) {
    const std::scoped_lock lock(mutex_);
    policy_ = policy;
}

void AccountService::add_account(std::string_view nickname, std::string_view email, std::string_view password) {
    const std::scoped_lock lock(mutex_);
    create_account(nickname, email, password).email_verified = true;
    save();
}

Account AccountService::account(std::string_view email) {
    const std::scoped_lock lock(mutex_);
    return existing(email);
}

void AccountService::edit_account(std::string_view email, const std::function<void(Account&)>& edit) {
    const std::scoped_lock lock(mutex_);
    edit(existing(email));
    save();
}

std::string AccountService::mailed_code(const std::string& email) {
    const std::scoped_lock lock(mutex_);
    return mailed_codes_[email];
}

std::size_t AccountService::session_count() {
    const std::scoped_lock lock(mutex_);
    return book_.sessions.size();
}

void AccountService::expire_access_tokens() {
    const std::scoped_lock lock(mutex_);
    for (auto& session : book_.sessions)
        session.access_expires_at = 0;
    save();
}

void AccountService::end_sessions() {
    const std::scoped_lock lock(mutex_);
    book_.sessions.clear();
    save();
}

// Plumbing

void AccountService::serve(std::string_view method, std::string_view path,
                           std::function<Response(const Request&, const json::Value&)> handler) {
    box_.route(method, address(path), [this, handler = std::move(handler)](const Request& request) {
        const auto body = json::parse(request.method == "GET" ? "{}" : request.body);
        if (!body || !body->as_object() ||
            (request.method != "GET" && request.header("content-type") != "application/json"))
            return refusal(400, "invalid_request", "Некорректный запрос.");
        const std::scoped_lock lock(mutex_);
        auto response = handler(request, *body);
        save();
        return response;
    });
}

void AccountService::load() {
    std::ifstream file(box_.state() / "accounts.json");
    if (!file)
        return add_account(player_nickname, player_email, player_password);
    auto book = json::from_text<AccountBook>(std::string(std::istreambuf_iterator<char>(file), {}));
    if (!book)
        throw std::runtime_error("accounts.json: " + book.error().message);
    book_ = std::move(*book);
}

void AccountService::save() const {
    const auto draft = box_.state() / "accounts.json.new";
    std::ofstream(draft) << json::pretty(json::to_value(book_));
    fs::rename(draft, box_.state() / "accounts.json");
}

// Routes

Response AccountService::login(const json::Value& body) {
    const auto email = normal_email(field(body, "email"));
    if (!is_email(email))
        return invalid_email();
    const Account* account = find_by_email(email);
    if (!account || account->password_digest != password_digest(*account, field(body, "password")))
        return refusal(401, "invalid_credentials", "Неверный email или пароль.");
    if (!account->email_verified)
        return refusal(403, "email_unverified", "Почта не подтверждена.");
    return issue_tokens(book_.sessions.emplace_back(account->id));
}

Response AccountService::register_account(const json::Value& body) {
    const auto email = normal_email(field(body, "email"));
    const auto nickname = field(body, "nickname");
    const auto password = field(body, "password");
    if (!is_email(email))
        return invalid_email();
    const Account* earlier = find_by_email(email);
    const bool unfinished = earlier && !earlier->email_verified;
    if (auto refused = refuse_nickname(nickname, unfinished ? earlier : nullptr))
        return *refused;
    if (auto refused = refuse_password(password))
        return *refused;
    if (earlier && !unfinished)
        return start_challenge(Challenge::Purpose::Registration, nullptr);
    std::erase_if(book_.accounts, [&](const Account& account) { return account.email == email; });
    return start_challenge(Challenge::Purpose::Registration, &create_account(nickname, email, password));
}

Response AccountService::verify_email(const json::Value& body) {
    const Challenge* challenge = redeem_code(body, Challenge::Purpose::Registration);
    if (!challenge)
        return invalid_code();
    find_by_id(challenge->account_id)->email_verified = true;
    return issue_tokens(book_.sessions.emplace_back(challenge->account_id));
}

Response AccountService::resend_code(const json::Value& body) {
    const auto found = challenges_.find(field(body, "challenge_id"));
    if (found == challenges_.end())
        return invalid_code();
    if (now() < found->second.sent_at + policy_.resend_wait.count())
        return refusal(429, "resend_wait", "Письмо уже отправлено. Подождите.");
    mail_code(found->second);
    return done();
}

Response AccountService::request_reset(const json::Value& body) {
    const auto email = normal_email(field(body, "email"));
    if (!is_email(email))
        return invalid_email();
    const Account* account = find_by_email(email);
    return start_challenge(Challenge::Purpose::Recovery, account && account->email_verified ? account : nullptr);
}

Response AccountService::verify_reset(const json::Value& body) {
    Challenge* challenge = redeem_code(body, Challenge::Purpose::Recovery);
    if (!challenge)
        return invalid_code();
    challenge->reset_token = random_token();
    return json_response(200, json::Object{{"reset_token", challenge->reset_token}});
}

Response AccountService::reset_password(const json::Value& body) {
    const auto token = field(body, "reset_token");
    const auto password = field(body, "password");
    const auto found =
        std::ranges::find(challenges_, token, [](const auto& entry) { return entry.second.reset_token; });
    if (token.empty() || found == challenges_.end() || found->second.expires_at <= now())
        return invalid_code();
    if (auto refused = refuse_password(password))
        return *refused;
    if (password != field(body, "confirmation"))
        return refusal(400, "password_mismatch", "Пароли не совпадают.");

    Account& account = *find_by_id(found->second.account_id);
    account.password_digest = password_digest(account, password);
    std::erase_if(book_.sessions, [&](const AccountSession& session) { return session.account_id == account.id; });
    challenges_.erase(found);
    return done();
}

Response AccountService::refresh(const json::Value& body) {
    const auto digest = base::sha256(field(body, "refresh_token"));
    const auto request_id = field(body, "request_id");
    if (!text::is_hex(request_id, 64))
        return refusal(400, "invalid_request", "Некорректный запрос.");
    const auto session = std::ranges::find_if(book_.sessions, issued(digest));
    if (session == book_.sessions.end())
        return invalid_session();
    const bool stolen = digest == session->spent_refresh_digest && request_id != session->request_id;
    if (stolen || session->refresh_expires_at <= now()) {
        book_.sessions.erase(session);
        return invalid_session();
    }
    session->spent_refresh_digest = digest;
    session->request_id = request_id;
    return issue_tokens(*session);
}

Response AccountService::logout(const json::Value& body) {
    std::erase_if(book_.sessions, issued(base::sha256(field(body, "refresh_token"))));
    return done();
}

// Steps of the routes

Account& AccountService::create_account(std::string_view nickname, std::string_view email, std::string_view password) {
    Account account{.id = random_token(),
                    .game_uuid = random_uuid(),
                    .nickname = std::string(nickname),
                    .email = normal_email(email),
                    .created_at = now()};
    account.password_digest = password_digest(account, password);
    return book_.accounts.emplace_back(std::move(account));
}

Account* AccountService::find_by_email(std::string_view email) {
    const auto found = std::ranges::find(book_.accounts, email, &Account::email);
    return found == book_.accounts.end() ? nullptr : &*found;
}

Account* AccountService::find_by_id(std::string_view id) {
    const auto found = std::ranges::find(book_.accounts, id, &Account::id);
    return found == book_.accounts.end() ? nullptr : &*found;
}

Account& AccountService::existing(std::string_view email) {
    if (Account* account = find_by_email(email))
        return *account;
    throw std::runtime_error(fmt::format("no account for {}", email));
}

Response AccountService::issue_tokens(AccountSession& session) {
    const auto access_token = random_token();
    const auto refresh_token = random_token();
    session.access_digest = base::sha256(access_token);
    session.access_expires_at = now() + policy_.access_lifetime.count();
    session.refresh_digest = base::sha256(refresh_token);
    session.refresh_expires_at = now() + policy_.refresh_lifetime.count();
    return json_response(200, json::Object{{"access_token", access_token},
                                           {"refresh_token", refresh_token},
                                           {"expires_at", session.access_expires_at},
                                           {"user", find_by_id(session.account_id)->user()}});
}

Response AccountService::start_challenge(Challenge::Purpose purpose, const Account* account) {
    const auto id = random_token();
    mail_code(challenges_[id] = {.purpose = purpose, .account_id = account ? account->id : ""});
    return json_response(200, json::Object{{"challenge_id", id}});
}

void AccountService::mail_code(Challenge& challenge) {
    challenge.sent_at = now();
    challenge.expires_at = now() + policy_.code_lifetime.count();
    challenge.attempts = 0;
    if (const Account* account = find_by_id(challenge.account_id)) {
        challenge.code = mailed_codes_[account->email] = random_text(6, "0123456789");
        fmt::print(stderr, "sandbox: letter to {}: your code is {}\n", account->email, challenge.code);
    }
}

/// A code works once, and not after too many guesses.
AccountService::Challenge* AccountService::redeem_code(const json::Value& body, Challenge::Purpose purpose) {
    const auto found = challenges_.find(field(body, "challenge_id"));
    if (found == challenges_.end())
        return nullptr;
    Challenge& challenge = found->second;
    if (challenge.purpose != purpose || ++challenge.attempts > attempts_per_code || challenge.expires_at <= now() ||
        challenge.code.empty() || challenge.code != field(body, "code") || !find_by_id(challenge.account_id))
        return nullptr;
    challenge.code.clear();
    return &challenge;
}

} // namespace sandbox
