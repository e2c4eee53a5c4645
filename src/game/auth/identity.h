#pragma once

#include "base/json_record.h"
#include "base/secret.h"
#include "game/auth/account.h"

namespace game::auth {

/// The signed-in player as the game knows them.
struct Identity {
    std::string user_id;
    /// With its hyphens.
    std::string game_uuid;
    std::string nickname;
    std::int64_t skin_revision = 0;
    std::string skin_sha256;

    /// Reads an identity of the account service. Its UUID and nickname are then safe on a command line.
    static Result<Identity> parse(const json::Value& value);

    /// Fails unless `now` is still this player. The skin may have changed.
    Result<void> confirm(const Identity& now) const;

    /// The identity in a permit reply, which must come from a public server and name this player.
    Result<Identity> admitted(const json::Value& reply) const;

    /// The UUID's 32 digits alone.
    std::string bare_uuid() const;

    static constexpr json::Record json_record{"Identity", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("user_id", self.user_id);
        field("game_uuid", self.game_uuid);
        field("nickname", self.nickname);
        field("skin_revision", self.skin_revision);
        field("skin_sha256", self.skin_sha256);
    }
};

/// The account service's leave to join one server.
struct Permit {
    Identity identity;
    /// What a prove request must carry, as it came; empty when the reply had none.
    base::Secret token;
};

Result<Identity> request_identity(Account& account, const Cancel& cancel);

/// Fails unless the service admits this very `player`.
Result<Permit> request_permit(Account& account, const Identity& player, std::string_view server_id,
                              const Cancel& cancel);

} // namespace game::auth
