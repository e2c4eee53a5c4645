#pragma once

#include "game/auth/config.h"
#include "game/auth/identity.h"
#include "game/ipc/address.h"
#include "game/ipc/challenge.h"

namespace game::ipc {

/// Answers the requests of one launch, one at a time. The game gets its identity once, and after that proofs for the
/// configured server alone; it never sees the player's session or a permit.
class Handler {
public:
    /// `addresses` are those that the server's address resolves to.
    Handler(auth::Account& account, auth::Identity player, auth::Config server, std::vector<SocketAddress> addresses);

    Result<json::Value> answer(const Challenge& challenge, const Cancel& cancel);

private:
    Result<json::Value> launch_identity(const Cancel& cancel);
    Result<void> check_origin(const Challenge& challenge) const;
    Result<json::Value> prove(const Challenge& challenge, const Cancel& cancel) const;

    auth::Account& account_;
    auth::Identity player_;
    auth::Config server_;
    std::vector<SocketAddress> addresses_;
    bool identity_handed_over_ = false;
};

} // namespace game::ipc
