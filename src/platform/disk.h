#pragma once

#include "base/descriptor.h"

#include <optional>
#include <string>

namespace platform {

/// Returns once the file's content is on the storage device itself.
base::IoResult<> full_flush(const base::Descriptor& file);

/// The bytes that an unprivileged user may still write to the disk that holds `folder`.
base::IoResult<std::uint64_t> free_space(const std::filesystem::path& folder);

/// Which mount the open file lies on. Two files tell apart across every mount point, one that mounts a folder of the
/// same file system included.
base::IoResult<std::uint64_t> mount_of(const base::Descriptor& file);

/// Where the system finds the open folder now, as an absolute path: a folder moved meanwhile is found at its new place.
/// None when the system cannot say, as for a path longer than it tells.
std::optional<std::string> current_path_of(const base::Descriptor& folder);

} // namespace platform
