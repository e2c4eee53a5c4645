#include "platform/disk.h"

#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    // fsync alone leaves the data in the drive's cache.
    if (base::uninterrupted([&] { return ::fcntl(file.get(), F_FULLFSYNC); }) != 0)
        return base::last_error();
    return {};
}

} // namespace platform
