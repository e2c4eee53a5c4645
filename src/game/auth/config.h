#pragma once

#include "base/json_record.h"
#include "game/error.h"

#include <optional>

namespace game::auth {

/// Which game server the player may join: the record of "game-auth.json".
struct Config {
    std::uint32_t format = 0;
    /// The server as the account service knows it.
    std::string server_id;
    /// "host:port", without a scheme.
    std::string address;

    /// `TAVREL_GAME_AUTH_CONFIG` when it is set, otherwise "game-auth.json" in the data folder.
    static Result<fs::path> path();

    /// The validated configuration. Unless the environment names the file, a missing one gives the community's own
    /// server, and one left by a development build or naming the server's former address is replaced by that.
    static Result<Config> load();

    Result<void> validate() const;

    /// Whether this is the community's own server rather than a stand-in on this machine or someone else's.
    bool is_official() const;

    bool operator==(const Config&) const = default;

    static constexpr json::Record json_record{"Config", json::UnknownKeys::Refuse, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("server_id", self.server_id);
        field("address", self.address);
    }
};

inline constexpr std::string_view official_server_id = "tavrelholm";

/// A game server's address in the one spelling by which addresses are compared.
struct ServerAddress {
    /// A lower-case ASCII name without trailing dots, dotted IPv4, or IPv6 in brackets.
    std::string host;
    std::uint16_t port = 0;

    bool operator==(const ServerAddress&) const = default;
};

/// Reads "host" or "host:port"; the port defaults to the game's 25565. Anything more in the text gives nothing.
std::optional<ServerAddress> server_address(std::string_view text);

bool is_loopback_host(std::string_view host);

} // namespace game::auth
