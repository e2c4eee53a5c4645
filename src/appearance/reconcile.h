#pragma once

#include "game/cancel.h"

namespace game::profile {
class Store;
}

namespace appearance {

/// Brings the game's list of resource packs back in line after the modpack has changed: catalog packs that the modpack
/// delivered take effect as the player chose, and the modpack's own packs go on top.
///
/// Blocks, and refreshes the catalog over the network on the way, which `cancel` ends. It takes the installation lock
/// itself, so the caller must not hold it.
game::Result<void> reconcile(const game::profile::Store& store, const game::Cancel& cancel = {});

} // namespace appearance
