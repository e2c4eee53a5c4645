#pragma once

#include "base/json.h"
#include "base/stop.h"
#include "game/cancel.h"

#include <expected>
#include <string>
#include <string_view>

/// What the game needs of the player's account. The account layer, which lies above this one, implements `Account`.
namespace game::auth {

/// What the game server asked the game to have signed.
struct ServerChallenge {
    std::string connection_id;
    std::string challenge_id;
    std::string nonce;
    std::string server_public_key;
    std::string client_public_key;
};

/// One game-authorisation request of the account service. It may hold a permit, so it wipes its body when it ends.
class Request {
public:
    enum class Kind { Identity, Permit, Prove };

    static Request identity();
    static Request permit(std::string_view server_id);
    static Request prove(std::string_view server_id, const ServerChallenge& challenge, std::string_view permit);

    Request(const Request&) = default;
    Request(Request&&) = default;
    Request& operator=(Request other) noexcept;
    ~Request() { body_.wipe(); }

    struct Endpoint {
        std::string_view method;
        std::string_view path;
        /// Null for a request without a body; otherwise it lives as long as the request.
        const json::Value* body;
    };

    Kind kind() const { return kind_; }
    Endpoint endpoint() const;

private:
    Request(Kind kind, json::Value body) : kind_(kind), body_(std::move(body)) {}

    Kind kind_;
    json::Value body_;
};

/// A failure as the account layer reports it.
struct AccountError {
    /// "local", "network", or the service's own code.
    std::string code;
    std::string message;
    bool unauthorized = false;
};

class Account {
public:
    virtual ~Account() = default;

    /// Performs `request` as the signed-in player and waits for the reply. It is called from the controller's and the
    /// game channel's threads. Once `stop` is requested it returns at once, with any error, and a late reply is
    /// dropped.
    virtual std::expected<json::Value, AccountError> game_request(Request request, base::StopToken stop) = 0;
};

/// Sorts an account failure into the kind that decides what the player is told.
Error map_error(AccountError error);

/// The account service's reply to `request`; `Cancelled` as soon as `cancel` is set.
Result<json::Value> call(Account& account, Request request, const Cancel& cancel);

} // namespace game::auth
