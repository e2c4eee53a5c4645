#include "platform/disk.h"

#include <array>
#include <string>

#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    // fsync alone leaves the data in the drive's cache.
    if (base::uninterrupted([&] { return ::fcntl(file.get(), F_FULLFSYNC); }) != 0)
        return base::last_error();
    return {};
}

base::IoResult<std::uint64_t> mount_of(const base::Descriptor& file) {
    // Each mount of macOS has a device of its own: it has no mounts that show a folder of another.
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return base::last_error();
    return static_cast<std::uint64_t>(status.st_dev);
}

std::optional<std::string> current_path_of(const base::Descriptor& folder) {
    // The system answers from its own record of the folder's name and place, which a rename keeps up to date.
    std::array<char, MAXPATHLEN> buffer{};
    if (::fcntl(folder.get(), F_GETPATH, buffer.data()) != 0 || buffer[0] != '/')
        return std::nullopt;
    return std::string(buffer.data());
}

} // namespace platform
