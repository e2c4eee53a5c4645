#include "platform/disk.h"

#include "platform/flush.h"

#include <array>
#include <string>

#include <sys/param.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

base::IoResult<> full_flush(const base::Descriptor& file) {
    // fsync alone leaves the data in the drive's cache, which F_FULLFSYNC empties. Network volumes and some drives
    // refuse that; a barrier then at least keeps the rename that follows from reaching the medium before the content.
    return flush_as_far_as_taken(file, [](int descriptor, FlushReach reach) {
        switch (reach) {
        case FlushReach::Medium:
            return ::fcntl(descriptor, F_FULLFSYNC);
        case FlushReach::Barrier:
            return ::fcntl(descriptor, F_BARRIERFSYNC);
        case FlushReach::Drive:
            break;
        }
        return ::fsync(descriptor);
    });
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

std::optional<MoveWatch> MoveWatch::open() {
    // A watch of kqueue holds a descriptor of each folder, and an application has 256 of them.
    return std::nullopt;
}

std::optional<int> MoveWatch::watch(const base::Descriptor&) {
    return std::nullopt;
}

std::optional<int> MoveWatch::watch(const std::filesystem::path&) {
    return std::nullopt;
}

void MoveWatch::forget(int) {}

bool MoveWatch::moved() {
    return true;
}

} // namespace platform
