#pragma once

#include "game/addon_formats/kind.h"
#include "game/error.h"

namespace game::addon_formats {

/// The one rule for comparing add-on file names: equal once both are lower-cased.
bool same_name(std::string_view a, std::string_view b);

/// One path component that is a safe name on every file system.
game::Result<void> check_file_name(std::string_view name);

/// A name under which an add-on of this kind may lie in its folder.
game::Result<void> check_addon_file_name(Kind kind, std::string_view name);

/// Whether a file name or a text mentions the launcher's own auth mod, which neither a pack nor an add-on may bring.
bool is_auth_mod_name(std::string_view text);

} // namespace game::addon_formats
