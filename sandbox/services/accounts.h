#pragma once

#include "sandbox/sandbox.h"
#include "sandbox/services/account_book.h"

#include <chrono>
#include <map>
#include <mutex>
#include <optional>

namespace sandbox {

/// The community's account service: sign-in, registration, recovery and sessions. It keeps its accounts in the state
/// folder and prints the letters that it would send. Routes for a signed-in player are added by other services.
class AccountService {
public:
    /// The account that is there from the start.
    static constexpr auto player_email = "player@tavrelholm.example";
    static constexpr auto player_password = "tavrel-sandbox";
    static constexpr auto player_nickname = "Player";

    struct Policy {
        std::chrono::seconds access_lifetime = std::chrono::minutes(15);
        std::chrono::seconds refresh_lifetime = std::chrono::days(30);
        std::chrono::seconds code_lifetime = std::chrono::minutes(10);
        std::chrono::seconds resend_wait = std::chrono::minutes(1);
    };

    explicit AccountService(Sandbox& box);

    /// The full address of a path such as "/v1/login".
    static std::string address(std::string_view path);

    // For the services that build on this one

    /// Runs under the service's lock, and what it changes in the account is saved.
    using PlayerHandler = std::function<Response(Account& account, const json::Value& body)>;

    /// Adds a route that answers 401 unless it is given a live access token.
    void add_route(std::string_view method, std::string_view path, PlayerHandler handler);

    static Response refusal(int status, std::string_view code, std::string_view message);

    /// Why `owner` may not take `nickname`. For use inside a `PlayerHandler`.
    std::optional<Response> refuse_nickname(std::string_view nickname, const Account* owner) const;

    /// 43 random characters, as in the service's ids and tokens.
    static std::string random_token();

    // For tests

    /// Governs what is issued from now on.
    void set_policy(const Policy& policy);

    void add_account(std::string_view nickname, std::string_view email, std::string_view password);
    Account account(std::string_view email = player_email);
    /// Changes an account as another device would.
    void edit_account(std::string_view email, const std::function<void(Account&)>& edit);

    /// The code in the last letter to `email`; empty when there was none.
    std::string mailed_code(const std::string& email);

    std::size_t session_count();
    /// Makes every access token fail, while the sessions can still be renewed.
    void expire_access_tokens();
    void end_sessions();

private:
    /// A code that was mailed, and for a recovery the token that the code was then exchanged for.
    struct Challenge {
        enum class Purpose { Registration, Recovery };
        Purpose purpose;
        /// Empty when the address cannot be served, which the reply must not give away.
        std::string account_id;
        std::string code;
        std::string reset_token;
        std::int64_t sent_at = 0;
        std::int64_t expires_at = 0;
        int attempts = 0;
    };
    using Route = Response (AccountService::*)(const json::Value& body);

    void serve(std::string_view method, std::string_view path,
               std::function<Response(const Request&, const json::Value&)> handler);
    void load();
    void save() const;

    Response login(const json::Value& body);
    Response register_account(const json::Value& body);
    Response verify_email(const json::Value& body);
    Response resend_code(const json::Value& body);
    Response request_reset(const json::Value& body);
    Response verify_reset(const json::Value& body);
    Response reset_password(const json::Value& body);
    Response refresh(const json::Value& body);
    Response logout(const json::Value& body);

    Account& create_account(std::string_view nickname, std::string_view email, std::string_view password);
    Account* find_by_email(std::string_view email);
    Account* find_by_id(std::string_view id);
    Account& existing(std::string_view email);
    Response issue_tokens(AccountSession& session);
    Response start_challenge(Challenge::Purpose purpose, const Account* account);
    void mail_code(Challenge& challenge);
    Challenge* redeem_code(const json::Value& body, Challenge::Purpose purpose);

    Sandbox& box_;
    std::mutex mutex_;
    Policy policy_;
    AccountBook book_;
    std::map<std::string, Challenge> challenges_;
    std::map<std::string, std::string> mailed_codes_;
};

} // namespace sandbox
