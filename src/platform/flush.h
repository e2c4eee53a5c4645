#pragma once

#include "base/descriptor.h"

#include <functional>

namespace platform {

/// How far a flush carries a file's content, the farthest first.
enum class FlushReach {
    /// Onto the medium itself, past the drive's own cache.
    Medium,
    /// Behind a barrier: the drive writes nothing that follows it before what precedes it.
    Barrier,
    /// To the drive, which may keep it in its cache for a while.
    Drive,
};

/// One request to the system: 0 once it has flushed `descriptor` that far, or -1 with errno set.
using FlushRequest = std::function<int(int descriptor, FlushReach reach)>;

/// Flushes `file` as far as its volume goes: a reach that the volume refuses to take, as network volumes refuse the
/// flush onto the medium, gives way to the next nearer one. Any other failure, an error of the drive say, is the
/// answer, since a nearer flush could then report success for content that never reached it.
base::IoResult<> flush_as_far_as_taken(const base::Descriptor& file, const FlushRequest& request);

} // namespace platform
