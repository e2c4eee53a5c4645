#pragma once

#include "game/distribution/source.h"
#include "game/install/manager.h"

namespace game::distribution {

struct SyncOptions {
    /// Without it, a profile that has no client yet only learns which pack it will get.
    bool allow_install = false;
    /// Without it, an answer that the source gave within the last minute is used again.
    bool force_check = false;
};

/// Brings the profile's pack in step with the one published at `source`, and returns the status for the player.
/// When the source is unreachable, an applied pack that is intact will do. Takes the install lock itself.
Result<std::string> sync(const install::Manager& manager, const Source& source, SyncOptions options,
                         const Cancel& cancel, const download::ProgressCallback& progress);

} // namespace game::distribution
