#include "platform/memory.h"

#include <malloc/malloc.h>

namespace platform {

void release_free_memory() {
    // Every zone returns what it can; a goal of 0 means as much as possible.
    ::malloc_zone_pressure_relief(nullptr, 0);
}

} // namespace platform
