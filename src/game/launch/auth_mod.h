#pragma once

#include "game/profile/store.h"

namespace game::launch {

/// Writes the auth mod and the bootstrap JAR where they are missing, and returns the bootstrap's path. A copy that
/// differs from the launcher's, or another version of the mod, is an error and stays as it is. The caller holds the
/// install lock.
Result<fs::path> install_auth_mod(const profile::Store& store);

} // namespace game::launch
