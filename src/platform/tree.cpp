#include "platform/tree.h"

#include "base/descriptor.h"
#include "base/try.h"
#include "platform/disk.h"
#include "platform/file_names.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

/// Which folder a descriptor opens, and the mount that it lies on.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t mount = 0;

    bool same_folder(const Identity& other) const { return device == other.device && inode == other.inode; }
};

/// A folder on the way down: its name in the folder above, which folder it is, its folders still to remove, and the
/// watch on its moves.
struct Level {
    std::string name;
    Identity identity;
    std::vector<std::string> folders;
    std::optional<int> watched;
};

base::IoResult<Identity> identify(const base::Descriptor& folder) {
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0)
        return base::last_error();
    const std::uint64_t mount = TRY(mount_of(folder));
    return Identity{.device = status.st_dev, .inode = status.st_ino, .mount = mount};
}

std::error_code last_error_code() {
    return {errno, std::generic_category()};
}

/// Takes a tree apart from its deepest folders up, and goes on past whatever stays.
///
/// Of the folders above the one it is in, it keeps open none, only what identifies them. Before each change it makes
/// sure that the folder it is in is still where it was: as the system names its place, or, where its path is too long
/// for the system to name, as a watch on the moves of every folder on the way tells; and otherwise, and whenever that
/// differs, by finding the way down again from the top, each folder known by what identified it on the way down. A
/// folder that has gone elsewhere is then left alone, and only what is still in its place is removed. So a look costs
/// the same at any depth, but after a move, or where the system has no watch to give.
class Removal {
public:
    explicit Removal(fs::path top) : top_(std::move(top)) {}

    std::expected<void, TreeLeft> run() {
        if (const fs::path name = top_.filename(); name == "." || name == "..")
            leave(top_, TreeLeft::Reason::Refused, std::make_error_code(std::errc::invalid_argument));
        else
            remove_top();
        if (left_)
            return std::unexpected(std::move(*left_));
        return {};
    }

private:
    void remove_top() {
        struct stat status {};
        if (::lstat(top_.c_str(), &status) != 0) {
            if (errno != ENOENT)
                leave(top_, TreeLeft::Reason::Refused, last_error_code());
        } else if (!S_ISDIR(status.st_mode)) {
            remove_file(AT_FDCWD, top_.c_str(), top_);
        } else if (enter_top()) {
            take_apart();
        }
    }

    bool enter_top() {
        auto top = open_folder(AT_FDCWD, top_.c_str());
        if (!top && top.error() == std::errc::no_such_file_or_directory)
            return false;
        const auto identity = top ? identify(*top) : std::unexpected(top.error());
        if (!identity) {
            leave(top_, TreeLeft::Reason::Refused, identity.error());
            return false;
        }
        place_of_top_ = current_path_of(*top);
        levels_.push_back({.name = {}, .identity = *identity, .folders = {}, .watched = {}});
        current_ = std::move(*top);
        auto folders = remove_entries(top_);
        // Unless the top was moved away meanwhile.
        if (levels_.empty())
            return false;
        levels_.back().folders = std::move(folders);
        return true;
    }

    /// Down into the last folder still to remove at the deepest level, and back up once it is empty.
    void take_apart() {
        while (!levels_.empty()) {
            Level& level = levels_.back();
            if (!level.folders.empty()) {
                std::string name = std::move(level.folders.back());
                level.folders.pop_back();
                descend(std::move(name));
            } else if (levels_.size() > 1) {
                ascend();
            } else {
                remove_top_folder();
                levels_.clear();
            }
        }
    }

    void descend(std::string name) {
        const fs::path path = path_at(levels_.size() - 1) / name;
        if (!in_place())
            return;
        auto below = open_folder(current_.get(), name.c_str());
        if (!below) {
            // A folder that is gone already needs no removal.
            if (below.error() != std::errc::no_such_file_or_directory)
                leave(path, TreeLeft::Reason::Refused, below.error());
            return;
        }
        const auto identity = identify(*below);
        if (!identity) {
            leave(path, TreeLeft::Reason::Refused, identity.error());
        } else if (identity->mount != levels_.back().identity.mount) {
            leave(path, TreeLeft::Reason::MountPoint);
        } else {
            const Level level{.name = std::move(name), .identity = *identity, .folders = {}, .watched = watch(*below)};
            levels_.push_back(level);
            // Moved before the watch began, it is found on the first look.
            if (level.watched && !still_holds(current_.get(), level))
                watching_ = false;
            current_ = std::move(*below);
            const std::size_t depth = levels_.size();
            auto folders = remove_entries(path);
            // Unless the folder, or one above it, was moved away meanwhile.
            if (levels_.size() == depth)
                levels_.back().folders = std::move(folders);
        }
    }

    void ascend() {
        const fs::path path = path_at(levels_.size() - 1);
        const Level level = std::move(levels_.back());
        levels_.pop_back();
        forget(level);

        auto above = open_folder(current_.get(), "..");
        const auto identity = above ? identify(*above) : std::unexpected(above.error());
        if (identity && identity->same_folder(levels_.back().identity)) {
            current_ = std::move(*above);
        } else {
            const bool moved = identity.has_value();
            if (moved)
                leave(path, TreeLeft::Reason::Moved);
            above = base::Descriptor();
            current_.close();
            const std::size_t depth = levels_.size();
            // What was moved away stays wherever it went.
            if (!find_the_way_back() || moved || levels_.size() != depth)
                return;
        }
        if (!in_place())
            return;
        if (!still_holds(current_.get(), level))
            leave(path, TreeLeft::Reason::Moved);
        else if (::unlinkat(current_.get(), level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            leave(path, TreeLeft::Reason::Refused, last_error_code());
    }

    /// The top is removed from the folder that holds it now, and only while that folder holds the top itself.
    void remove_top_folder() {
        if (!in_place())
            return;
        current_.close();
        const fs::path parent = top_.has_parent_path() ? top_.parent_path() : fs::path(".");
        auto holder = open_folder(AT_FDCWD, parent.c_str());
        const Level& top = levels_.front();
        if (!holder) {
            leave(top_, TreeLeft::Reason::Refused, holder.error());
        } else if (const std::string name = top_.filename(); !still_holds(holder->get(), {name, top.identity, {}})) {
            leave(top_, TreeLeft::Reason::Moved);
        } else if (::unlinkat(holder->get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            leave(top_, TreeLeft::Reason::Refused, last_error_code());
        }
    }

    /// Whether `folder` still has the folder of `level` under its name.
    static bool still_holds(int folder, const Level& level) {
        struct stat status {};
        return ::fstatat(folder, level.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
               status.st_dev == level.identity.device && status.st_ino == level.identity.inode;
    }

    /// Whether the deepest level is still where it was on the way down. When it is not, the first folder on the way
    /// that was moved away is named, and the removal goes on in the one above it, or ends with the top.
    bool in_place() {
        if (place_of_top_) {
            if (const auto place = current_path_of(current_)) {
                if (*place == expected_place())
                    return true;
            } else if (!tried_watching_) {
                return start_watching();
            } else if (watching_ && !moves_->moved()) {
                return true;
            }
        }
        const std::size_t depth = levels_.size();
        current_.close();
        return find_the_way_back() && levels_.size() == depth;
    }

    /// Opens the deepest level again from the top, folder by folder. The levels below a folder that is no longer
    /// where it was are given up; false when that is the top itself.
    bool find_the_way_back() {
        auto folder = open_folder(AT_FDCWD, top_.c_str());
        for (std::size_t depth = 0; depth < levels_.size(); ++depth) {
            if (depth > 0)
                folder = open_folder(current_.get(), levels_[depth].name.c_str());
            const auto identity = folder ? identify(*folder) : std::unexpected(folder.error());
            if (!identity && identity.error() != std::errc::no_such_file_or_directory) {
                leave(path_at(depth), TreeLeft::Reason::Refused, identity.error());
            } else if (!identity || !identity->same_folder(levels_[depth].identity)) {
                leave(path_at(depth), TreeLeft::Reason::Moved);
            } else {
                if (watching_ && !levels_[depth].watched)
                    levels_[depth].watched = watch(*folder);
                current_ = std::move(*folder);
                continue;
            }
            std::for_each(levels_.begin() + static_cast<std::ptrdiff_t>(depth), levels_.end(),
                          [this](const Level& given_up) { forget(given_up); });
            levels_.resize(depth);
            return depth > 0;
        }
        return true;
    }

    /// Removes every entry of the deepest level, at `path`, but its folders, whose names it returns. It stops as soon
    /// as the level is no longer in its place.
    std::vector<std::string> remove_entries(const fs::path& path) {
        auto entries = list_entries(current_);
        if (!entries) {
            leave(path, TreeLeft::Reason::Refused, entries.error());
            return {};
        }
        std::vector<std::string> folders;
        for (auto& [name, is_folder] : *entries) {
            if (is_folder) {
                folders.push_back(std::move(name));
            } else {
                if (!in_place())
                    return {};
                remove_file(current_.get(), name.c_str(), path / name);
            }
        }
        return folders;
    }

    /// A link among them: it is not followed.
    void remove_file(int folder, const char* name, const fs::path& path) {
        if (::unlinkat(folder, name, 0) != 0 && errno != ENOENT)
            leave(path, TreeLeft::Reason::Refused, last_error_code());
    }

    /// Where the deepest level was on the way down, as the system would name it.
    std::string expected_place() const {
        std::string expected = *place_of_top_;
        for (std::size_t level = 1; level < levels_.size(); ++level)
            (expected += '/') += levels_[level].name;
        return expected;
    }

    /// Watches the moves of every folder on the way from the root of the system to the deepest level, once its path
    /// has grown too long for the system to name, and looks whether it is still in its place as `in_place` does. The
    /// way down is found twice: the second time under the watch, so that a folder moved before its watch began is found
    /// too. Without a watch, every later look finds the way down again.
    bool start_watching() {
        tried_watching_ = true;
        moves_ = MoveWatch::open();
        watching_ = moves_.has_value();
        for (fs::path above = fs::path(*place_of_top_).parent_path(); watching_; above = above.parent_path()) {
            watching_ = moves_->watch(above).has_value();
            if (above == above.parent_path())
                break;
        }
        const std::size_t depth = levels_.size();
        current_.close();
        const bool found = find_the_way_back() && levels_.size() == depth;
        if (!found || !watching_)
            return found;
        std::ignore = moves_->moved();
        current_.close();
        return find_the_way_back() && levels_.size() == depth;
    }

    std::optional<int> watch(const base::Descriptor& folder) {
        if (!watching_)
            return std::nullopt;
        auto watched = moves_->watch(folder);
        watching_ = watched.has_value();
        return watched;
    }

    void forget(const Level& level) {
        if (level.watched)
            moves_->forget(*level.watched);
    }

    fs::path path_at(std::size_t depth) const {
        fs::path path = top_;
        for (std::size_t level = 1; level <= depth; ++level)
            path /= levels_[level].name;
        return path;
    }

    void leave(fs::path path, TreeLeft::Reason reason, std::error_code error = {}) {
        if (!left_)
            left_ = TreeLeft{.path = std::move(path), .reason = reason, .error = error};
    }

    fs::path top_;
    /// Where the system found the top as the removal began.
    std::optional<std::string> place_of_top_;
    std::vector<Level> levels_;
    /// Whether every folder from the root of the system down to the deepest level is watched, since the removal went
    /// too deep for the system to name where it is.
    bool watching_ = false;
    bool tried_watching_ = false;
    std::optional<MoveWatch> moves_;
    base::Descriptor current_;
    std::optional<TreeLeft> left_;
};

/// The slashes at the end of a path would have the system follow the link that the path names.
fs::path without_final_slashes(const fs::path& path) {
    std::string text = path.native();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

} // namespace

base::IoResult<base::Descriptor> open_folder(int above, const char* name) {
    const int folder =
        base::uninterrupted([&] { return ::openat(above, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (folder < 0)
        return base::last_error();
    return base::Descriptor(folder);
}

base::IoResult<std::vector<FolderEntry>> list_entries(const base::Descriptor& folder) {
    // The listing reads through a descriptor of its own, which it closes; the two share their position.
    const int listing = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return base::last_error();
    DIR* const stream = ::fdopendir(listing);
    if (!stream) {
        const auto failure = base::last_error();
        ::close(listing);
        return failure;
    }
    ::rewinddir(stream);
    std::vector<FolderEntry> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            bool is_folder = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat status {};
                is_folder = ::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                            S_ISDIR(status.st_mode);
            }
            entries.push_back({entry->d_name, is_folder});
        }
        errno = 0;
    }
    const int read_error = errno;
    ::closedir(stream);
    if (read_error != 0)
        return std::unexpected(std::error_code(read_error, std::generic_category()));
    return entries;
}

std::string TreeLeft::describe() const {
    switch (reason) {
    case Reason::MountPoint:
        return fmt::format("{}: another file system is mounted there", path.string());
    case Reason::Moved:
        return fmt::format("{}: moved elsewhere during the removal", path.string());
    case Reason::Refused:
        break;
    }
    return fmt::format("{}: {}", path.string(), error_text(error));
}

std::expected<void, TreeLeft> remove_tree(const std::filesystem::path& path) {
    return Removal(without_final_slashes(path)).run();
}

} // namespace platform
