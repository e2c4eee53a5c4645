#pragma once

#include "game/cancel.h"
#include "game/profile/record.h"

#include <functional>
#include <span>

/// Lists of files with their sizes and digests. The hashing uses every core, but results, callbacks and the failure
/// that is reported are those of going through the list in order.
namespace game::profile {

/// Every file below `folder` but logs and leftovers of unfinished writes. A link or a special file is an error.
Result<std::vector<ManagedFile>> inventory(const fs::path& folder, const Cancel& cancel);

/// The entries for `paths`, which are relative to `base`.
Result<std::vector<ManagedFile>> describe(const fs::path& base, std::span<const std::string> paths,
                                          const Cancel& cancel);

using VerifiedFile = std::function<void(const ManagedFile&)>;

/// Fails with `Integrity`, naming the first file that is missing or changed. `on_verified` runs on the calling thread.
Result<void> verify_inventory(const fs::path& base, std::span<const ManagedFile> files, const Cancel& cancel,
                              const VerifiedFile& on_verified = {});

} // namespace game::profile
