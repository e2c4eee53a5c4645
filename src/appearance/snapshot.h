#pragma once

#include "appearance/model.h"

namespace appearance {

struct PackOwnership;

/// Merges the current catalog with what the game folder holds: active resource packs first, the highest priority on
/// top, then the other resource packs, then shaders and mods. Takes no lock and changes nothing.
Result<Snapshot> snapshot(const Store& store);

/// The same for a caller that has read the ownership already.
Result<Snapshot> snapshot_with_manifest(const Store& store, const PackOwnership& ownership);

} // namespace appearance
