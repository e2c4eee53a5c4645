#pragma once

#include "base/descriptor.h"

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

/// Returns once the file's content is on the storage device itself.
base::IoResult<> full_flush(const base::Descriptor& file);

/// The bytes that an unprivileged user may still write to the disk that holds `folder`.
base::IoResult<std::uint64_t> free_space(const std::filesystem::path& folder);

/// Which mount the open file lies on. Two files tell apart across every mount point, one that mounts a folder of the
/// same file system included.
base::IoResult<std::uint64_t> mount_of(const base::Descriptor& file);

/// Where the system finds the open folder now, as an absolute path: a folder moved meanwhile is found at its new place.
/// None when the system cannot say, as for a path longer than it tells.
std::optional<std::string> current_path_of(const base::Descriptor& folder);

/// Tells whether a folder that it watches has been moved or renamed, whatever the length of its path: the system
/// records the move as it makes it, so that a move is told to the first question after it.
class MoveWatch {
public:
    /// None where the system offers no such watch.
    static std::optional<MoveWatch> open();

    /// Watches the open folder, or the folder at `path` without following a link, until `forget`; none when the system
    /// watches no more folders for this user.
    std::optional<int> watch(const base::Descriptor& folder);
    std::optional<int> watch(const std::filesystem::path& path);
    void forget(int watched);

    /// Whether a watched folder has been moved since the last question.
    bool moved();

private:
    explicit MoveWatch(base::Descriptor queue) : queue_(std::move(queue)) {}

    base::Descriptor queue_;
};

} // namespace platform
