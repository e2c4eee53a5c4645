#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

/// The first path that a removal of a tree left behind, and why.
struct TreeLeft {
    enum class Reason {
        /// The system refused to remove it, for the reason in `error`.
        Refused,
        /// Another file system is mounted on it, and nothing of that one is touched.
        MountPoint,
        /// The folder was moved elsewhere while the removal was inside it; it stays wherever it went.
        Moved,
    };

    std::filesystem::path path;
    Reason reason = Reason::Refused;
    std::error_code error;

    /// In English, for messages of the tools: the path and why it stayed.
    std::string describe() const;
};

/// Removes `path` and everything below it, however deep the folders nest: it holds at most three descriptors at a
/// time and recurses on no stack. A symbolic link is removed and never followed, with a slash after it or not. Nothing
/// below a mount point inside the tree is touched. What cannot be removed stays and the rest goes; the answer names the
/// first path that stayed. A path that is already gone is no error.
std::expected<void, TreeLeft> remove_tree(const std::filesystem::path& path);

} // namespace platform
