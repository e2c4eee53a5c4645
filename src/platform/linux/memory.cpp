#include "platform/memory.h"

#include <malloc.h>

namespace platform {

void release_free_memory() {
    // Gives back free pages inside every arena, not only those at the top of the main heap.
    ::malloc_trim(0);
}

} // namespace platform
