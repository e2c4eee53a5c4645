#pragma once

#include "game/error.h"

#include <optional>

namespace game::client_defaults {

/// The bytes of one of the game's own settings files; nothing when it does not exist.
Result<std::optional<std::string>> read_settings_file(const fs::path& path);

} // namespace game::client_defaults
