#pragma once

#include "game/download/progress.h"
#include "game/pack/records.h"

namespace game::pack {

/// Puts the queued pack into the game folder from the pack cache and commits it. The caller holds the install lock.
///
/// Whatever would cost the player a file is refused before anything is written, and every file that is overwritten or
/// removed is first copied to "backups/<transaction>". A run that stops at any point leaves the pending record, and
/// the next run skips what is done.
Result<void> apply_pack(const profile::Store& store, const Pending& pending, const std::optional<Receipt>& previous,
                        const Cancel& cancel, const download::ProgressCallback& progress);

} // namespace game::pack
