#include "auth/auth.h"

#include "auth/saved.h"
#include "auth/session.h"
#include "auth/worker.h"
#include "base/deployment.h"
#include "base/stop.h"
#include "sandbox/keyring.h"
#include "sandbox/services/game_auth.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/wait.h"

#include <QCoreApplication>
#include <fmt/format.h>

#include <future>

namespace auth {
namespace {

using namespace std::chrono_literals;
using sandbox::AccountService;
using support::error_of;
using support::eventually;
using support::message_of;
using support::must;
using GameRequest = game::auth::Request;
namespace fault = sandbox::fault;

constexpr auto email = AccountService::player_email;
constexpr auto password = AccountService::player_password;
constexpr auto unreachable = "Сервер недоступен. Проверьте подключение и попробуйте снова.";
const auto refresh_address = AccountService::address("/v1/session/refresh");
const auto logout_address = AccountService::address("/v1/logout");

/// The account thread against the sandbox's service and a real keyring.
class AccountThread : public testing::Test {
protected:
    AccountThread() {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>("auth_test"), nullptr};
        [[maybe_unused]] static const auto* const application = new QCoreApplication(argc, argv);
        box.add<sandbox::GameAuthService>(service);
        box.enter();
        sandbox::Keyring::use_in_this_process();
        restart();
    }

    void restart() {
        auth.reset();
        replies_.clear();
        auth.emplace(deployment::account_url, [this](Auth::Serial, Reply reply) {
            const std::scoped_lock lock(mutex_);
            replies_.push_back(std::move(reply));
        });
    }

    std::size_t waiting_replies() {
        const std::scoped_lock lock(mutex_);
        return replies_.size();
    }

    /// What a reply that was not expected says, so that a failure shows which request failed and why.
    static std::string describe(const Reply& reply, std::size_t expected) {
        std::string text = fmt::format("a reply of kind {} where one of kind {} was expected", reply.index(), expected);
        if (const auto* errors = std::get_if<reply::FormErrors>(&reply)) {
            const auto& [fields, general] = errors->messages;
            for (const auto message :
                 {general, fields.code, fields.confirm, fields.email, fields.nickname, fields.password})
                if (!message.empty())
                    text += fmt::format(": «{}»", message);
        }
        return text;
    }

    template <class Kind>
    Kind next() {
        if (!eventually([&] { return waiting_replies() > 0; }))
            throw std::runtime_error("no reply");
        const std::scoped_lock lock(mutex_);
        const Reply reply = std::move(replies_.front());
        replies_.pop_front();
        if (!std::holds_alternative<Kind>(reply))
            throw std::runtime_error(describe(reply, Reply(Kind{}).index()));
        return std::get<Kind>(reply);
    }

    template <class Kind>
    Kind ask(Request request, Screen screen = Screen::SignIn) {
        auth->submit(std::move(request), screen);
        return next<Kind>();
    }

    static Request login() { return request::Login{email, base::Secret(password)}; }
    User sign_in() { return ask<reply::SignedIn>(login()).user; }

    /// Runs a task that reads the game identity; its result is there once the reply has come.
    void start_task(Result<json::Value>& result) {
        auth->submit(Task([&](TaskContext& context) {
                         const auto user = context.user();
                         result = user ? context.call("GET", "/v1/game/identity", {}) : std::unexpected(user.error());
                         return UiStep();
                     }),
                     Screen::Main);
    }

    /// Leaves a session with `lifetime` left that is not renewed by itself: its timed renewal has failed.
    void sign_in_and_miss_the_renewal(std::chrono::seconds lifetime) {
        service.set_policy({.access_lifetime = lifetime});
        box.inject(refresh_address, fault::Status{503, R"({"error":"service_unavailable"})"}, 1);
        sign_in();
        EXPECT_EQ(next<reply::CheckFailed>().message, unreachable);
        service.set_policy({});
    }

    std::optional<Saved> saved() { return must(store.read()); }

    support::Sandbox box;
    AccountService& service = box.add<AccountService>();
    SavedStore store{std::string(deployment::account_url)};

private:
    std::mutex mutex_;
    std::deque<Reply> replies_;

protected:
    std::optional<Auth> auth;
};

json::Value issued_session(std::int64_t seconds_left, std::string_view nickname = "Player", std::size_t length = 43) {
    return json::Object{
        {"access_token", std::string(length, 'a')},
        {"refresh_token", std::string(43, 'r')},
        {"expires_at", std::time(nullptr) + seconds_left},
        {"user", json::Object{{"id", "1"}, {"nickname", nickname}, {"email", email}, {"provider", "email"}}}};
}

TEST(SessionCheck, RefusesWhatTheServiceShouldNeverIssue) {
    EXPECT_TRUE(check_session(issued_session(3600)));
    EXPECT_EQ(must(check_session(issued_session(-5))).time_left(), 0s);
    for (const auto& reply : {issued_session(7200), issued_session(60, "a-b"), issued_session(60, "Player", 42), {}})
        EXPECT_EQ(message_of(check_session(reply)), "Некорректный ответ сессии.") << json::compact(reply);
}

TEST(AccountAddress, WithoutAnHttpsDomainTheServiceIsOff) {
    for (const auto* base : {"", "http://127.0.0.1:9/", "https://localhost/", "https://10.0.0.1/", "https://[::1]/"}) {
        Auth auth(base, {});
        EXPECT_FALSE(auth.submit(request::Restore{}, Screen::Check)) << base;
        EXPECT_EQ(message_of(auth.game_request(GameRequest::identity(), {})), "Служба сессии Tavrel недоступна.");
    }
}

TEST_F(AccountThread, ASessionSurvivesARestartThroughTheKeychainAlone) {
    EXPECT_EQ(ask<reply::SignedOut>(request::Restore{}).notice, "");
    EXPECT_TRUE(box.requests().empty());

    const auto user = sign_in();
    const auto first = saved().value();
    restart();
    EXPECT_EQ(ask<reply::SignedIn>(request::Restore{}).user, user);

    const auto sent = must(json::parse(box.requests(refresh_address).at(0).body));
    EXPECT_EQ(sent,
              json::Value(json::Object{{"refresh_token", first.refresh.view()}, {"request_id", first.rotation_id}}));
    const auto second = saved().value();
    EXPECT_NE(second.refresh, first.refresh);
    EXPECT_NE(second.rotation_id, first.rotation_id);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(box.state())) {
        const auto content = entry.is_regular_file() ? support::read_file(entry) : "";
        EXPECT_FALSE(content.contains(second.refresh.view()) || content.contains(password)) << entry;
    }
}

TEST_F(AccountThread, ARenewalWhoseReplyIsLostCanBeRepeated) {
    sign_in();
    box.inject(refresh_address, fault::Drop{}, 1);
    EXPECT_EQ(ask<reply::CheckFailed>(request::Restore{}).message, unreachable);
    ask<reply::SignedIn>(request::Restore{});
}

TEST_F(AccountThread, AnExpiredRenewalIsTriedOnceMoreWithTheTokenItBrought) {
    sign_in();
    service.set_policy({.access_lifetime = -1s});
    ask<reply::CheckFailed>(request::Restore{});
    EXPECT_EQ(box.requests(refresh_address).size(), 2U);
    ask<reply::FormErrors>(request::Login{email, base::Secret(password)});

    service.set_policy({});
    ask<reply::SignedIn>(request::Restore{});
}

TEST_F(AccountThread, AnExpiredRefreshTokenSignsThePlayerOut) {
    service.set_policy({.refresh_lifetime = 0s});
    sign_in();
    EXPECT_EQ(ask<reply::SignedOut>(request::Restore{}).notice, "Войдите снова, чтобы продолжить.");
    EXPECT_FALSE(saved());
}

TEST_F(AccountThread, ARecordOfAnotherServerIsNeverSent) {
    must(store.write({.server = "https://other.example/", .refresh = base::Secret("token"), .rotation_id = "1"}));
    ask<reply::CheckFailed>(request::Restore{});
    EXPECT_TRUE(box.requests().empty());
    EXPECT_TRUE(saved());
}

TEST_F(AccountThread, ADamagedRecordFailsTheCheckButNotTheNextSignIn) {
    const platform::keychain::Item item{"TavrelLauncher/session", store.server()};
    ASSERT_TRUE(platform::keychain::write(item, base::Secret(std::string(8193, ' ')), {}));
    EXPECT_EQ(message_of(store.read()), "Некорректная защищённая сессия.");
    ASSERT_TRUE(platform::keychain::write(item, base::Secret("{}"), {}));
    EXPECT_EQ(message_of(store.read()), "Не удалось прочитать формат защищённой сессии.");

    ask<reply::CheckFailed>(request::Restore{});
    sign_in();
    EXPECT_TRUE(saved());
}

TEST_F(AccountThread, ASecondSignInEndsTheFirstSession) {
    sign_in();
    sign_in();
    EXPECT_EQ(service.session_count(), 1U);
    ask<reply::SignedIn>(request::Restore{});
}

TEST_F(AccountThread, ASignInThatThePlayerLeftBehindIsRevoked) {
    box.inject(AccountService::address("/v1/login"), fault::Stall{});
    auth->submit(login(), Screen::SignIn);
    ASSERT_TRUE(eventually([&] { return box.stalled() == 1; }));
    auth->abandon_requests();
    box.release();
    next<reply::FormErrors>();
    EXPECT_EQ(box.requests(logout_address).size(), 1U);
    EXPECT_EQ(service.session_count(), 0U);
    EXPECT_FALSE(saved());
}

TEST_F(AccountThread, ASignOutThatCannotReachTheServiceIsFinishedAtTheNextStart) {
    sign_in();
    box.inject(logout_address, fault::Status{503}, 1);
    EXPECT_EQ(ask<reply::CheckFailed>(request::Logout{}).message, "Выход пока не завершён. Повторите позже.");
    EXPECT_EQ(error_of(auth->game_request(GameRequest::identity(), {})).code, "tavrel_session_required");

    restart();
    EXPECT_EQ(ask<reply::SignedOut>(request::Restore{}).notice, "Вы вышли из аккаунта.");
    EXPECT_EQ(service.session_count(), 0U);
    EXPECT_FALSE(saved());
    EXPECT_TRUE(store.remove());
}

TEST_F(AccountThread, StoppingInterruptsTheNetworkButRecordsAQueuedSignOut) {
    sign_in();
    box.inject(AccountService::address("/v1/password/request"), fault::Stall{});
    auth->submit(request::RequestReset{email}, Screen::Recover);
    ASSERT_TRUE(eventually([&] { return box.stalled() == 1; }));
    auth->submit(request::Logout{}, Screen::Main);
    auth->stop();
    EXPECT_TRUE(saved().value().pending_logout);
}

TEST_F(AccountThread, TheSessionIsRenewedBeforeItExpires) {
    service.set_policy({.access_lifetime = 31s});
    sign_in();
    service.edit_account(email, [](auto& account) { account.nickname = "Renamed"; });
    while (next<reply::Renewed>().user.nickname != "Renamed") {
    }
}

TEST_F(AccountThread, ADroppedSessionLeavesNoRenewalBehind) {
    sign_in();
    Worker worker(must(http::Client::create(deployment::account_url)), {},
                  {.post = [](const Reply&) {}, .still_waiting = [] { return true; }});
    const auto reset_password = [&] {
        worker.serve(request::RequestReset{email}, Screen::Recover);
        worker.serve(request::VerifyReset{service.mailed_code(email)}, Screen::ConfirmRecovery);
        worker.serve(request::ResetPassword{base::Secret(password), base::Secret(password)}, Screen::NewPassword);
    };
    const auto be_refused = [&] {
        service.end_sessions();
        worker.serve(request::Restore{}, Screen::Check);
    };
    for (const auto& drop : std::vector<std::function<void()>>{reset_password, be_refused}) {
        worker.serve(login(), Screen::SignIn);
        ASSERT_TRUE(worker.deadline());
        drop();
        EXPECT_FALSE(worker.deadline());
        EXPECT_FALSE(saved());
    }
}

TEST_F(AccountThread, ResendReplacesTheCodeOfWhicheverFlowIsRunning) {
    ask<reply::CodeSent>(request::RequestReset{email}, Screen::Recover);
    EXPECT_EQ(ask<reply::FormErrors>(request::ResendCode{}, Screen::ConfirmRecovery).messages.general,
              "Слишком много запросов. Повторите позже.");
    service.set_policy({.resend_wait = 0s});
    EXPECT_EQ(ask<reply::CodeSent>(request::ResendCode{}, Screen::ConfirmRecovery).screen, Screen::ConfirmRecovery);
    EXPECT_EQ(ask<reply::CodeSent>(request::VerifyReset{service.mailed_code(email)}).screen, Screen::NewPassword);

    const auto reset = [](const char* repeat) {
        return request::ResetPassword{base::Secret("new password"), base::Secret(repeat)};
    };
    EXPECT_NE(ask<reply::FormErrors>(reset("other"), Screen::NewPassword).messages.fields.confirm, "");
    ask<reply::SignedOut>(reset("new password"), Screen::NewPassword);
}

TEST_F(AccountThread, TheGameGetsItsIdentityPermitAndProof) {
    const auto user = sign_in();
    EXPECT_EQ(must(auth->game_request(GameRequest::identity(), {}))["user_id"].as_string(), user.id);
    const auto health = box.requests(AccountService::address("/health"));
    EXPECT_EQ(health.at(0).header("authorization"), "");

    box.serve(AccountService::address("/health"), R"({"game_auth_api":1.0})");
    EXPECT_EQ(error_of(auth->game_request(GameRequest::identity(), {})).code, "game_auth_unavailable");

    const auto admission = must(auth->game_request(GameRequest::permit("tavrelholm"), {}));
    const auto prove = GameRequest::prove("tavrelholm", {"a", "b", "c", "d", "e"}, *admission["permit"].as_string());
    EXPECT_EQ(must(auth->game_request(prove, {}))["identity"]["nickname"].as_string(), user.nickname);
    EXPECT_EQ(error_of(auth->game_request(prove, {})).code, "invalid_permit");
    EXPECT_EQ(waiting_replies(), 0U);
}

TEST_F(AccountThread, AGameRequestRenewsAnExpiringSessionOrFailsWithTheRenewalsError) {
    sign_in_and_miss_the_renewal(5s);
    box.inject(refresh_address, fault::Drop{}, 1);
    const auto error = error_of(auth->game_request(GameRequest::identity(), {}));
    EXPECT_EQ(error.code, "network");
    EXPECT_FALSE(error.unauthorized);

    EXPECT_TRUE(auth->game_request(GameRequest::identity(), {}));
    next<reply::Renewed>();
}

TEST_F(AccountThread, AGameRequestThatIsGivenUpReturnsAtOnce) {
    sign_in();
    box.inject(AccountService::address("/health"), fault::Stall{});
    base::StopSource stop;
    auto answer =
        std::async(std::launch::async, [&] { return auth->game_request(GameRequest::identity(), stop.get_token()); });
    ASSERT_TRUE(eventually([&] { return box.stalled() == 1; }));
    stop.request_stop();
    EXPECT_FALSE(answer.get());
    EXPECT_EQ(box.stalled(), 1U);
}

TEST_F(AccountThread, ATaskThatIsRefusedIsRepeatedOnceWithARenewedSession) {
    Result<json::Value> result;
    start_task(result);
    next<reply::TaskStep>();
    EXPECT_EQ(message_of(result), "Для профиля необходимо войти в аккаунт.");

    sign_in();
    service.expire_access_tokens();
    start_task(result);
    next<reply::Renewed>();
    next<reply::TaskStep>();
    EXPECT_TRUE(result);

    box.inject(AccountService::address("/v1/game/identity"), fault::Status{401, R"({"message":"Нет."})"});
    start_task(result);
    next<reply::Renewed>();
    next<reply::TaskStep>();
    EXPECT_EQ(message_of(result), "Нет.");

    service.end_sessions();
    start_task(result);
    next<reply::SignedOut>();
    next<reply::TaskStep>();
    EXPECT_EQ(message_of(result), "Сессия завершена. Войдите снова.");
}

} // namespace
} // namespace auth
