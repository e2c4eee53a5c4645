#pragma once

#include "game/cancel.h"
#include "game/profile/record.h"

namespace game::java {

/// Unpacks the tar.gz of a runtime into the empty folder `staging` and returns the inventory of its files.
///
/// Every entry is judged before the first is written, nothing is ever written through a link, and an archive that
/// holds a link is refused in the end. After a failure the caller removes `staging`.
Result<std::vector<profile::ManagedFile>> extract_archive(const fs::path& archive, const fs::path& staging,
                                                          const Cancel& cancel);

} // namespace game::java
