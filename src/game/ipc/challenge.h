#pragma once

#include "base/json_record.h"
#include "game/auth/account.h"

namespace game::ipc {

/// One request of the game. For "launch_identity" only `operation` counts; "prove" needs every member.
struct Challenge : auth::ServerChallenge {
    std::string operation;
    std::string server_id;
    /// Where the game is connected: an IP address, perhaps with a zone after "%".
    std::string remote_host;
    std::uint16_t remote_port = 0;

    static constexpr json::Record json_record{"Challenge", json::UnknownKeys::Refuse, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        constexpr auto optional = json::Presence::Defaulted;
        field("operation", self.operation, optional);
        field("server_id", self.server_id, optional);
        field("connection_id", self.connection_id, optional);
        field("challenge_id", self.challenge_id, optional);
        field("nonce", self.nonce, optional);
        field("server_public_key", self.server_public_key, optional);
        field("client_public_key", self.client_public_key, optional);
        field("remote_host", self.remote_host, optional);
        field("remote_port", self.remote_port, optional);
    }
};

/// Whether the identifiers, the nonce and the keys are URL-safe Base64 of the right lengths.
bool valid_challenge(const auth::ServerChallenge& challenge);

/// A refusal of the channel.
std::unexpected<Error> denied(std::string message);

} // namespace game::ipc
