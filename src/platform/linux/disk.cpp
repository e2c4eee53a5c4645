#include "platform/disk.h"

#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    if (base::uninterrupted([&] { return ::fsync(file.get()); }) != 0)
        return base::last_error();
    return {};
}

std::chrono::system_clock::time_point modification_time(const struct stat& status) {
    return std::chrono::system_clock::from_time_t(status.st_mtim.tv_sec) +
           std::chrono::nanoseconds(status.st_mtim.tv_nsec);
}

} // namespace platform
