#include "game/java/archive.h"

#include "base/text.h"
#include "game/files.h"
#include "game/java/tar_reader.h"
#include "game/profile/inventory.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace game::java {

namespace {

using Type = TarEntry::Type;

constexpr std::size_t max_entries = 100'000;
constexpr std::uint64_t max_content_bytes = 1ULL << 31;

/// The most that an unpack leaves: nothing that group or others may change. The umask takes away more, since
/// everything is created with its mode as in any unpack by this user.
constexpr mode_t most_permissions = 0755;

/// What the runtime may still take, in entries and in bytes of content: the archive's own entries first, then those
/// that the copies of its links add.
class Room {
public:
    Result<void> take_entry() {
        if (entries_ == 0)
            return invalid("Слишком много файлов в архиве Java 21.");
        --entries_;
        return {};
    }

    Result<void> take_bytes(std::uint64_t size) {
        if (size > bytes_)
            return invalid("Слишком большой архив Java 21.");
        bytes_ -= size;
        return {};
    }

private:
    std::size_t entries_ = max_entries;
    std::uint64_t bytes_ = max_content_bytes;
};

std::string trimmed_name(const TarEntry& entry) {
    std::string_view name = entry.name;
    while (name.starts_with("./"))
        name.remove_prefix(2);
    while (name.ends_with('/'))
        name.remove_suffix(1);
    return base::text::lossy_utf8(name);
}

/// Calls `visit(entry, name, reader)` for every entry but the archive's own root folder, which takes room all the same.
Result<void> for_each_entry(const base::Descriptor& archive, const Cancel& cancel, Room& room, auto visit) {
    auto reader = TRY(TarReader::open(archive));
    while (true) {
        TRY(cancel.check());
        const auto entry = TRY(reader.next());
        if (!entry)
            return {};
        TRY(room.take_entry());
        if (const auto name = trimmed_name(*entry); !name.empty() || entry->type != Type::Folder)
            TRY(visit(*entry, name, reader));
    }
}

/// Judges by the names alone, which a chain of links can fool; `unpack_entries` is what keeps writes inside.
Result<void> validate_link(const TarEntry& link, const fs::path& name) {
    if (link.link_target.empty())
        return invalid("Отсутствует путь ссылки Java 21.");
    const auto target =
        link.type == Type::Hardlink ? fs::path(link.link_target) : name.parent_path() / link.link_target;
    const auto normal = target.lexically_normal();
    if (normal.is_absolute() || *normal.begin() == "..")
        return invalid("Ссылка Java выходит за архив.");
    if (normal == ".")
        return invalid("Недопустимая ссылка Java 21.");
    return {};
}

/// Returns the room that the archive leaves.
Result<Room> check_entries(const base::Descriptor& archive, const Cancel& cancel) {
    Room room;
    TRY(for_each_entry(archive, cancel, room,
                       [&](const TarEntry& entry, const std::string& name, auto&) -> Result<void> {
                           TRY(files::relative_path(name));
                           if (entry.type == Type::Symlink || entry.type == Type::Hardlink)
                               TRY(validate_link(entry, name));
                           if (entry.type == Type::Other)
                               return invalid("Недопустимый тип файла Java 21.");
                           return room.take_bytes(entry.size);
                       }));
    return room;
}

/// Creates the folders of `relative` below `staging` that are missing.
Result<void> create_folders_below(const fs::path& staging, const fs::path& relative) {
    fs::path folder = staging;
    for (const auto& name : relative) {
        folder /= name;
        if (!TRY(files::link_metadata(folder)))
            TRY(files::create_owned_folder(folder));
    }
    return {};
}

Result<void> unpack_file(const TarEntry& entry, TarReader& reader, const fs::path& target, const Cancel& cancel) {
    TRY(files::remove_file(target));
    const auto file =
        TRY(base::Descriptor::open(target, O_WRONLY | O_CREAT | O_EXCL, entry.permissions & most_permissions));
    std::array<char, 64 << 10> buffer;
    while (true) {
        TRY(cancel.check());
        const auto piece = TRY(reader.read(buffer));
        if (piece.empty())
            break;
        TRY(file.write_all(piece));
    }
    const std::array<timespec, 2> times{{{.tv_sec = entry.modified}, {.tv_sec = entry.modified}}};
    if (::futimens(file.get(), times.data()) != 0)
        return base::last_error();
    return {};
}

Result<void> unpack_entry(const TarEntry& entry, TarReader& reader, const fs::path& staging, const fs::path& name,
                          const Cancel& cancel) {
    if (entry.type == Type::Folder)
        return create_folders_below(staging, name);
    TRY(create_folders_below(staging, name.parent_path()));
    if (entry.type == Type::File)
        return unpack_file(entry, reader, staging / name, cancel);
    // Refused on purpose: the inventory could not tell a hard link from a file, and the two would share every change.
    if (entry.type != Type::Symlink)
        return invalid("Необычный тип файла в управляемой папке.");
    if (::symlink(entry.link_target.c_str(), (staging / name).c_str()) != 0)
        return base::last_error();
    return {};
}

/// Returns the names of the symbolic links that it made.
Result<std::vector<fs::path>> unpack_entries(const base::Descriptor& archive, const fs::path& staging,
                                             const Cancel& cancel) {
    // The first pass has judged the very same entries.
    Room room;
    std::vector<fs::path> links;
    const auto unpack = [&](const TarEntry& entry, const std::string& name, TarReader& reader) -> Result<void> {
        // This join fails on any link on the way, so the links of earlier entries are never followed.
        TRY(files::safe_join(staging, name));
        if (entry.type == Type::Symlink)
            links.emplace_back(name);
        return unpack_entry(entry, reader, staging, name, cancel);
    };
    TRY(for_each_entry(archive, cancel, room, unpack));
    return links;
}

/// The path with every link resolved, which must lie in `root` (canonical itself).
Result<fs::path> resolve_inside(const fs::path& root, const fs::path& path) {
    std::error_code error;
    auto resolved = fs::canonical(path, error);
    // A link to nothing, through a file, or in a chain too long to follow leaves nothing that could be copied.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
        error == std::errc::too_many_symbolic_link_levels)
        return invalid("Недопустимая ссылка Java 21.");
    if (error)
        return std::unexpected(error);
    if (!files::path_below(root, resolved))
        return invalid("Ссылка Java выходит за папку установки.");
    return resolved;
}

Result<void> verify_links(const std::vector<fs::path>& links, const fs::path& staging, const Cancel& cancel) {
    const auto root = TRY(files::canonical_path(staging));
    for (const auto& link : links) {
        TRY(cancel.check());
        TRY(resolve_inside(root, staging / link));
    }
    return {};
}

/// What takes the place of a link: a copy of the file or the folder to which it resolves, flat, so that neither
/// planning nor writing it goes deeper into the stack however deep the copy is.
struct Copy {
    /// The index of the copy itself, which is in no folder of the copy.
    static constexpr std::size_t top = std::numeric_limits<std::size_t>::max();

    struct Item {
        /// With every link resolved, so that reading it follows none.
        fs::path source;
        /// The index of the folder that holds it, and its name there. A deep copy has long paths, which are not kept.
        std::size_t folder = top;
        std::string name;
        /// For a file; none for a folder.
        std::optional<mode_t> permissions;
    };

    /// Each folder before what it holds.
    std::vector<Item> items;
};

/// Plans every copy before the first is written, so that the limits hold before anything is written.
class CopyPlanner {
public:
    CopyPlanner(fs::path root, Room room, const Cancel& cancel)
        : root_(std::move(root)), room_(room), cancel_(cancel) {}

    /// `name` is where the copy goes, relative to the root: a link inside a folder that is copied is copied alike.
    Result<Copy> plan(const fs::path& source, const fs::path& name) {
        Copy copy;
        std::vector<OpenFolder> open;
        TRY(take({.source = source}, name.string(), copy, open));
        while (!open.empty()) {
            OpenFolder& folder = open.back();
            if (folder.next == folder.entries.size()) {
                open.pop_back();
                continue;
            }
            const fs::path entry = std::move(folder.entries[folder.next++]);
            auto filename = entry.filename().string();
            auto inner_name = fmt::format("{}/{}", folder.name, filename);
            const std::size_t index = folder.index;
            TRY(room_.take_entry());
            auto resolved = TRY(resolve_inside(root_, entry));
            TRY(take({.source = std::move(resolved), .folder = index, .name = std::move(filename)},
                     std::move(inner_name), copy, open));
        }
        return copy;
    }

private:
    /// A folder of the copy whose entries are still being planned.
    struct OpenFolder {
        /// Its identity on the disk.
        std::pair<dev_t, ino_t> identity;
        std::size_t index;
        /// Relative to the root.
        std::string name;
        std::vector<fs::path> entries;
        std::size_t next = 0;
    };

    /// Adds `item`, whose name relative to the root is `name`, to the copy, and opens it when it is a folder.
    Result<void> take(Copy::Item item, std::string name, Copy& copy, std::vector<OpenFolder>& open) {
        TRY(cancel_.check());
        // The runtime's files are checked later by these names, as those of an archive are.
        TRY(files::relative_path(name));
        struct stat status {};
        if (::lstat(item.source.c_str(), &status) != 0)
            return base::last_error();
        if (S_ISREG(status.st_mode)) {
            TRY(room_.take_bytes(static_cast<std::uint64_t>(status.st_size)));
            item.permissions = static_cast<mode_t>(status.st_mode & most_permissions);
            copy.items.push_back(std::move(item));
            return {};
        }
        if (!S_ISDIR(status.st_mode))
            return invalid("Необычный тип файла в управляемой папке.");
        // A folder met again inside its own copy would make the copy endless.
        const std::pair identity{status.st_dev, status.st_ino};
        if (std::ranges::find(open, identity, &OpenFolder::identity) != open.end())
            return invalid("Недопустимая ссылка Java 21.");
        auto entries = TRY(files::list_folder(item.source));
        copy.items.push_back(std::move(item));
        open.push_back({.identity = identity,
                        .index = copy.items.size() - 1,
                        .name = std::move(name),
                        .entries = std::move(entries)});
        return {};
    }

    fs::path root_;
    Room room_;
    const Cancel& cancel_;
};

/// Writes `copy` to `destination`, which must not exist.
Result<void> write_copy(const Copy& copy, const fs::path& destination, const Cancel& cancel) {
    // The folders from the top of the copy down to the one that the next item goes into, by index.
    std::vector<std::pair<std::size_t, fs::path>> folders;
    for (std::size_t index = 0; index < copy.items.size(); ++index) {
        const auto& item = copy.items[index];
        while (!folders.empty() && folders.back().first != item.folder)
            folders.pop_back();
        const fs::path target = folders.empty() ? destination : folders.back().second / item.name;
        if (!item.permissions) {
            TRY(files::create_owned_folder(target));
            folders.emplace_back(index, target);
            continue;
        }
        const auto input = TRY(files::open_for_reading(item.source));
        const auto output = TRY(base::Descriptor::open(target, O_WRONLY | O_CREAT | O_EXCL, *item.permissions));
        TRY(files::read_blocks(input, cancel, [&](std::string_view block) -> Result<void> {
            TRY(output.write_all(block));
            return {};
        }));
    }
    return {};
}

/// Writes the copy beside the link and then moves it into the link's place, so that it is never written through.
Result<void> replace_link(const fs::path& link, const Copy& copy, const Cancel& cancel) {
    const auto copied =
        link.parent_path() /
        fmt::format(".{}-{}.copy", base::text::lossy_utf8(link.filename().native()), TRY(files::nonce()));
    TRY(write_copy(copy, copied, cancel));
    TRY(files::remove_file(link));
    return files::rename_over(copied, link);
}

/// Leaves the runtime with only files and folders, which its inventory and every later check cover.
Result<void> replace_links(const std::vector<fs::path>& links, const fs::path& staging, Room room,
                           const Cancel& cancel) {
    const auto root = TRY(files::canonical_path(staging));
    CopyPlanner planner(root, room, cancel);
    std::vector<std::pair<fs::path, Copy>> copies;
    for (const auto& name : links) {
        const auto link = staging / name;
        // A later entry of the same name may have taken the link's place.
        if (const auto found = TRY(files::link_metadata(link)); !found || !found->is_link())
            continue;
        auto copy = TRY(planner.plan(TRY(resolve_inside(root, link)), name));
        copies.emplace_back(link, std::move(copy));
    }
    for (const auto& [link, copy] : copies)
        TRY(replace_link(link, copy, cancel));
    return {};
}

} // namespace

Result<std::vector<profile::ManagedFile>> extract_archive(const base::Descriptor& archive, const fs::path& staging,
                                                          const Cancel& cancel) {
    const Room room = TRY(check_entries(archive, cancel));
    const auto links = TRY(unpack_entries(archive, staging, cancel));
    TRY(verify_links(links, staging, cancel));
    TRY(replace_links(links, staging, room, cancel));
    return profile::inventory(staging, cancel);
}

} // namespace game::java
