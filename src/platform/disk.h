#pragma once

#include "base/descriptor.h"

namespace platform {

/// Returns once the file's content is on the storage device itself.
base::IoResult<> full_flush(const base::Descriptor& file);

/// The bytes that an unprivileged user may still write to the disk that holds `folder`.
base::IoResult<std::uint64_t> free_space(const std::filesystem::path& folder);

} // namespace platform
