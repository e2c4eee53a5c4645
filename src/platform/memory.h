#pragma once

namespace platform {

/// Hands the heap's unused pages back to the system. Memory that start-up or an installation needed only for a while
/// (the graphics driver's shader compiler leaves megabytes behind) would otherwise stay with the process while the
/// launcher waits behind its status item.
void release_free_memory();

} // namespace platform
