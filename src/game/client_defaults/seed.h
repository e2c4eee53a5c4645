#pragma once

#include "game/error.h"

namespace game::auth {
struct Config;
}

namespace game::profile {
class Store;
}

/// The community's default settings, from assets/client_defaults. They never override a choice of the player's.
namespace game::client_defaults {

enum class SeedOutcome { Updated, Preserved };

/// Seeds the options and the server list. Takes the install lock, so the caller must not hold it. A failure never
/// blocks a launch: what happened is only written to the diagnostics log.
void seed_client_defaults(const profile::Store& store);

/// Writes the default options and the missing mod configs, unless "options.txt" already holds a setting of its own.
Result<SeedOutcome> seed_options(const fs::path& game_dir);

/// Writes the missing default configs of the mod with exactly this file name, if the launcher carries any.
Result<void> seed_mod_config(const fs::path& game_dir, std::string_view mod_file_name);

/// Makes sure that "servers.dat" shows the configured server. The player's own entries stay as they are.
Result<SeedOutcome> seed_server_list(const fs::path& game_dir, const auth::Config& config);

} // namespace game::client_defaults
