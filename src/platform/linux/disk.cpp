#include "platform/disk.h"

#include <array>
#include <string>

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

std::optional<std::string> current_path_of(const base::Descriptor& folder) {
    // The link of the descriptor in /proc names the folder's place as the kernel knows it now, up to a page long.
    std::array<char, 4096> buffer{};
    const std::string link = "/proc/self/fd/" + std::to_string(folder.get());
    const ssize_t length = ::readlink(link.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size() || buffer[0] != '/')
        return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

} // namespace platform
