#pragma once

#include "game/install/manager.h"

/// A pack reaches the game folder in two moves: it is queued, and the queued pack is applied. Applying only ever
/// rolls forward: whatever stops it, the next `apply_pending` finishes the same transaction.
///
/// Each of these takes the install lock itself.
namespace game::pack {

/// Queues the pack that a manifest file describes. It must be the profile's first pack or a version of the applied one.
Result<void> queue_pack(const profile::Store& store, const fs::path& manifest_file);

/// Queues the applied pack again. Does nothing when there is none or a pack is already queued.
Result<void> queue_pack_repair(const profile::Store& store);

/// Installs the client that the queued pack needs, fills the pack cache and writes the game folder.
/// Call it only when `has_pending_pack`.
Result<void> apply_pending(const install::Manager& manager, const Cancel& cancel,
                           const download::ProgressCallback& progress);

} // namespace game::pack
