#pragma once

#include "game/download/downloader.h"
#include "game/java/runtime.h"

namespace game::java {

/// The runtime to use, saved in the profile: the one that `locate` finds, else the managed one, restored from its
/// cached package or downloaded from the vendor. The caller holds the install lock.
Result<Runtime> install_managed(const profile::Store& store, const download::Downloader& downloader,
                                const Cancel& cancel, const download::ProgressCallback& progress);

} // namespace game::java
