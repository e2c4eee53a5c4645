#pragma once

#include "appearance/outcome.h"
#include "appearance/ownership.h"

namespace appearance {

/// Writes the launcher's own resource pack into the game folder, never over another file. The caller holds the
/// installation lock.
Result<Done> install_builtin_totem_pack(const Store& store, const PackOwnership& ownership);

} // namespace appearance
