#include "platform/disk.h"

#include <array>
#include <cstring>
#include <string>

#include <sys/inotify.h>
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

std::optional<MoveWatch> MoveWatch::open() {
    base::Descriptor queue(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (!queue)
        return std::nullopt;
    return MoveWatch(std::move(queue));
}

std::optional<int> MoveWatch::watch(const base::Descriptor& folder) {
    // The descriptor's link in /proc leads to the folder itself, however long its path.
    return watch("/proc/self/fd/" + std::to_string(folder.get()));
}

std::optional<int> MoveWatch::watch(const std::filesystem::path& path) {
    const bool through_descriptor = path.native().starts_with("/proc/self/fd/");
    const int watched = ::inotify_add_watch(queue_.get(), path.c_str(),
                                            IN_MOVE_SELF | IN_ONLYDIR | (through_descriptor ? 0 : IN_DONT_FOLLOW));
    if (watched < 0)
        return std::nullopt;
    return watched;
}

void MoveWatch::forget(int watched) {
    // A folder that has been removed is forgotten already.
    ::inotify_rm_watch(queue_.get(), watched);
}

bool MoveWatch::moved() {
    bool moved = false;
    alignas(inotify_event) std::array<char, 4096> events{};
    ssize_t length = 0;
    while ((length = base::uninterrupted([&] { return ::read(queue_.get(), events.data(), events.size()); })) > 0) {
        for (ssize_t at = 0; at < length;) {
            inotify_event event{};
            std::memcpy(&event, events.data() + at, sizeof(event));
            // A queue that overflowed has lost what it would have told.
            moved = moved || (event.mask & (IN_MOVE_SELF | IN_Q_OVERFLOW)) != 0;
            at += static_cast<ssize_t>(sizeof(event) + event.len);
        }
    }
    return moved;
}

} // namespace platform
