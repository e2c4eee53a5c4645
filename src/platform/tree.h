#pragma once

#include "base/descriptor.h"

#include <expected>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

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

/// An entry of a folder but "." and "..".
struct FolderEntry {
    std::string name;
    bool is_folder = false;
};

/// The folder `name` in the folder `above` (or AT_FDCWD), never through a link, even as its last component.
base::IoResult<base::Descriptor> open_folder(int above, const char* name);

/// The entries of an open folder, read to the end before the caller changes anything: some file systems skip entries
/// in a listing that changes under it.
base::IoResult<std::vector<FolderEntry>> list_entries(const base::Descriptor& folder);

/// Removes `path` and everything below it, however deep the folders nest: it holds at most three descriptors at a
/// time and recurses on no stack. A symbolic link is removed and never followed, with a slash after it or not. Nothing
/// below a mount point inside the tree is touched. What cannot be removed stays and the rest goes; the answer names the
/// first path that stayed. A path that is already gone is no error. A folder that is moved away while the removal is
/// inside it, the top included, is touched no further: it stays whole wherever it went, but for what had gone before
/// the move, and the answer names it. Before each change it looks whether it is still where it was; past the length of
/// path that the system names, a watch of moves, one of the three descriptors, lets that look cost the same at any
/// depth.
std::expected<void, TreeLeft> remove_tree(const std::filesystem::path& path);

} // namespace platform
