#include "platform/disk.h"

#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    // fsync alone leaves the data in the drive's cache.
    if (base::uninterrupted([&] { return ::fcntl(file.get(), F_FULLFSYNC); }) != 0)
        return base::last_error();
    return {};
}

std::chrono::system_clock::time_point modification_time(const struct stat& status) {
    return std::chrono::system_clock::from_time_t(status.st_mtimespec.tv_sec) +
           std::chrono::microseconds(status.st_mtimespec.tv_nsec / 1000);
}

} // namespace platform
