#include "platform/disk.h"

#include <limits>

#include <sys/statvfs.h>

namespace platform {

base::IoResult<std::uint64_t> free_space(const std::filesystem::path& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0)
        return base::last_error();
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(disk.f_bavail, disk.f_frsize, &bytes))
        return std::numeric_limits<std::uint64_t>::max();
    return bytes;
}

} // namespace platform
