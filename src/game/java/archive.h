#pragma once

#include "base/descriptor.h"
#include "game/cancel.h"
#include "game/profile/record.h"

namespace game::java {

/// Unpacks the tar.gz of a runtime, open as `archive`, into the empty folder `staging` and returns the inventory of
/// its files.
///
/// Every entry is judged before the first is written, and nothing is ever written through a link. Both readings go
/// through `archive` alone, so what is unpacked is what was judged, whatever becomes of the file's path meanwhile. A
/// symbolic link that stays inside is replaced by a copy of what it points at, so that the runtime holds only files
/// and folders, none of which group or others may change. After a failure the caller removes `staging`.
Result<std::vector<profile::ManagedFile>> extract_archive(const base::Descriptor& archive, const fs::path& staging,
                                                          const Cancel& cancel);

} // namespace game::java
