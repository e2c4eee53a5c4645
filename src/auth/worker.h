#pragma once

#include "auth/messages.h"
#include "auth/session_keeper.h"
#include "base/stop.h"
#include "game/auth/account.h"

#include <functional>

namespace auth {

/// Does the work of the account thread, one request at a time. `Auth` owns the thread and its queue.
class Worker final : private TaskContext {
public:
    /// The window as the request being served sees it.
    struct Window {
        std::function<void(Reply)> post;
        /// False once the player has made a newer request or left the screen.
        std::function<bool()> still_waiting;
    };

    Worker(http::Client client, base::StopToken stop, Window window);

    /// Serves a request that was made on `screen` and posts its reply.
    void serve(const Request& request, Screen screen);

    Result<json::Value> serve(const game::auth::Request& request);

    /// When `renew_on_time` is due.
    std::optional<SessionKeeper::Deadline> deadline() const { return keeper_.deadline(); }
    void renew_on_time();

private:
    Result<Reply> perform(const request::Restore&);
    Result<Reply> perform(const request::Login& login);
    Result<Reply> perform(const request::Register& registration);
    Result<Reply> perform(const request::VerifyEmail& verification);
    Result<Reply> perform(const request::ResendCode&);
    Result<Reply> perform(const request::RequestReset& recovery);
    Result<Reply> perform(const request::VerifyReset& verification);
    Result<Reply> perform(const request::ResetPassword& reset);
    Result<Reply> perform(const request::Logout&);
    Result<Reply> perform(const Task& task);

    Result<Reply> sign_in(std::string_view path, http::Fields fields);
    Result<> renew();
    Result<> renew_if_expiring();
    Result<> check_game_api();

    Result<User> user() override;
    const std::string& base_url() const override { return keeper_.server(); }
    Result<json::Value> call(std::string_view method, std::string_view path, const json::Value& body) override;
    void replace_user(User user) override;
    void report(UiStep step) override;

    SessionKeeper keeper_;
    Window window_;
    /// Where the request being served was made.
    Screen screen_ = Screen::Check;
    /// Names the registration or the recovery whose code is awaited.
    std::string challenge_id_;
    base::Secret reset_token_;
};

} // namespace auth
