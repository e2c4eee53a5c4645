#pragma once

#include "game/error.h"

namespace game::shell {

/// The canonical text of an existing folder.
Result<std::string> directory(const fs::path& path);

/// Shows an existing folder in the file manager, waits for the opener and returns its exit code, which is 0.
Result<int> open_folder(const fs::path& path);

} // namespace game::shell
