#include "platform/disk.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    if (base::uninterrupted([&] { return ::fsync(file.get()); }) != 0)
        return base::last_error();
    return {};
}

base::IoResult<std::uint64_t> mount_of(const base::Descriptor& file) {
    // A bind mount keeps the device of the file system that it shows; only the mount's own id differs.
    struct statx status {};
    if (::statx(file.get(), "", AT_EMPTY_PATH, STATX_MNT_ID, &status) != 0)
        return base::last_error();
    if ((status.stx_mask & STATX_MNT_ID) == 0)
        return std::unexpected(std::make_error_code(std::errc::not_supported));
    return status.stx_mnt_id;
}

} // namespace platform
