#include "base/tree.h"

#include "base/try.h"

#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base {
namespace {

/// A folder on the way down: its name in the folder above, which folder it is, and its folders still to remove.
struct Level {
    std::string name;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> folders;
};

IoResult<Descriptor> open_folder(int above, const char* name) {
    const int folder =
        uninterrupted([&] { return ::openat(above, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (folder < 0)
        return last_error();
    return Descriptor(folder);
}

IoResult<Level> describe(const Descriptor& folder, std::string name) {
    struct stat status {};
    if (::fstat(folder.get(), &status) != 0)
        return last_error();
    return Level{.name = std::move(name), .device = status.st_dev, .inode = status.st_ino, .folders = {}};
}

/// Removes every entry of the folder but its folders, whose names it returns. The names are read to the end before
/// anything is removed: some file systems skip entries in a listing that changes under it.
IoResult<std::vector<std::string>> remove_files(const Descriptor& folder) {
    // The listing reads through a descriptor of its own, which it closes; the two share their position.
    const int listing = ::fcntl(folder.get(), F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return last_error();
    DIR* const stream = ::fdopendir(listing);
    if (!stream) {
        const auto failure = last_error();
        ::close(listing);
        return failure;
    }
    ::rewinddir(stream);
    std::vector<std::pair<std::string, bool>> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(stream)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        entries.emplace_back(entry->d_name, entry->d_type == DT_DIR);
        if (entry->d_type == DT_UNKNOWN) {
            struct stat status {};
            if (::fstatat(folder.get(), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                entries.back().second = S_ISDIR(status.st_mode);
        }
        errno = 0;
    }
    const int read_error = errno;
    ::closedir(stream);
    if (read_error != 0)
        return std::unexpected(std::error_code(read_error, std::generic_category()));

    std::vector<std::string> folders;
    for (auto& [name, is_folder] : entries) {
        if (is_folder)
            folders.push_back(std::move(name));
        else if (::unlinkat(folder.get(), name.c_str(), 0) != 0 && errno != ENOENT)
            return last_error();
    }
    return folders;
}

} // namespace

IoResult<> remove_tree(const std::filesystem::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0)
        return errno == ENOENT ? IoResult<>() : last_error();
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return last_error();
        return {};
    }

    // Down into the last folder still to remove at the deepest level, and back up through ".." once it is empty.
    // Nothing is kept open of the levels above but what identifies them, so that a folder moved away meanwhile is
    // noticed before anything of the folder that took its place is touched.
    Descriptor current = TRY(open_folder(AT_FDCWD, path.c_str()));
    Level top = TRY(describe(current, {}));
    top.folders = TRY(remove_files(current));
    std::vector<Level> levels;
    levels.push_back(std::move(top));
    while (true) {
        Level& level = levels.back();
        if (!level.folders.empty()) {
            std::string name = std::move(level.folders.back());
            level.folders.pop_back();
            auto below = open_folder(current.get(), name.c_str());
            if (!below && below.error() == std::errc::no_such_file_or_directory)
                continue;
            if (!below)
                return std::unexpected(below.error());
            Level next = TRY(describe(*below, std::move(name)));
            next.folders = TRY(remove_files(*below));
            levels.push_back(std::move(next));
            current = std::move(*below);
            continue;
        }
        if (levels.size() == 1)
            break;
        Descriptor above = TRY(open_folder(current.get(), ".."));
        const Level reopened = TRY(describe(above, {}));
        const Level& expected = levels[levels.size() - 2];
        if (reopened.device != expected.device || reopened.inode != expected.inode)
            return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
        if (::unlinkat(above.get(), level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            return last_error();
        levels.pop_back();
        current = std::move(above);
    }
    current.close();
    if (::rmdir(path.c_str()) != 0 && errno != ENOENT)
        return last_error();
    return {};
}

} // namespace base
