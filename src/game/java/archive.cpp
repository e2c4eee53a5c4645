#include "game/java/archive.h"

#include "base/text.h"
#include "game/files.h"
#include "game/java/tar_reader.h"
#include "game/profile/inventory.h"

#include <array>

#include <sys/stat.h>
#include <unistd.h>

namespace game::java {

namespace {

using Type = TarEntry::Type;

constexpr std::size_t max_entries = 100'000;
constexpr std::uint64_t max_content_bytes = 1ULL << 31;

std::string trimmed_name(const TarEntry& entry) {
    std::string_view name = entry.name;
    while (name.starts_with("./"))
        name.remove_prefix(2);
    while (name.ends_with('/'))
        name.remove_suffix(1);
    return base::text::lossy_utf8(name);
}

/// Calls `visit(entry, name, reader)` for every entry but the archive's own root folder.
Result<void> for_each_entry(const fs::path& archive, const Cancel& cancel, auto visit) {
    auto reader = TRY(TarReader::open(archive));
    for (std::size_t count = 0;; ++count) {
        TRY(cancel.check());
        const auto entry = TRY(reader.next());
        if (!entry)
            return {};
        if (count == max_entries)
            return invalid("Слишком много файлов в архиве Java 21.");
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

Result<void> check_entries(const fs::path& archive, const Cancel& cancel) {
    std::uint64_t room = max_content_bytes;
    return for_each_entry(archive, cancel, [&](const TarEntry& entry, const std::string& name, auto&) -> Result<void> {
        TRY(files::relative_path(name));
        if (entry.type == Type::Symlink || entry.type == Type::Hardlink)
            TRY(validate_link(entry, name));
        if (entry.type == Type::Other)
            return invalid("Недопустимый тип файла Java 21.");
        if (entry.size > room)
            return invalid("Слишком большой архив Java 21.");
        room -= entry.size;
        return {};
    });
}

Result<void> unpack_file(const TarEntry& entry, TarReader& reader, const fs::path& target, const Cancel& cancel) {
    TRY(files::remove_file(target));
    const auto file = TRY(base::Descriptor::open(target, O_WRONLY | O_CREAT | O_EXCL, 0600));
    std::array<char, 64 << 10> buffer;
    while (true) {
        TRY(cancel.check());
        const auto piece = TRY(reader.read(buffer));
        if (piece.empty())
            break;
        TRY(file.write_all(piece));
    }
    const std::array<timespec, 2> times{{{.tv_sec = entry.modified}, {.tv_sec = entry.modified}}};
    if (::fchmod(file.get(), entry.permissions) != 0 || ::futimens(file.get(), times.data()) != 0)
        return base::last_error();
    return {};
}

Result<void> unpack_entry(const TarEntry& entry, TarReader& reader, const fs::path& target, const Cancel& cancel) {
    if (entry.type == Type::Folder)
        return files::create_folders(target);
    TRY(files::create_folders(target.parent_path()));
    if (entry.type == Type::File)
        return unpack_file(entry, reader, target, cancel);
    // The inventory refuses symbolic links, but it could not tell a hard link from a file.
    if (entry.type != Type::Symlink)
        return invalid("Необычный тип файла в управляемой папке.");
    if (::symlink(entry.link_target.c_str(), target.c_str()) != 0)
        return base::last_error();
    return {};
}

/// Returns the symbolic links that it made.
Result<std::vector<fs::path>> unpack_entries(const fs::path& archive, const fs::path& staging, const Cancel& cancel) {
    std::vector<fs::path> links;
    const auto unpack = [&](const TarEntry& entry, const std::string& name, TarReader& reader) -> Result<void> {
        // This join fails on any link on the way, so the links of earlier entries are never followed.
        const auto target = TRY(files::safe_join(staging, name));
        if (entry.type == Type::Symlink)
            links.push_back(target);
        return unpack_entry(entry, reader, target, cancel);
    };
    TRY(for_each_entry(archive, cancel, unpack));
    return links;
}

Result<void> verify_links(const std::vector<fs::path>& links, const fs::path& staging, const Cancel& cancel) {
    const auto root = TRY(files::canonical_path(staging));
    for (const auto& link : links) {
        TRY(cancel.check());
        const auto target = TRY(files::canonical_path(link));
        if (!files::path_below(root, target))
            return invalid("Ссылка Java выходит за папку установки.");
    }
    return {};
}

} // namespace

Result<std::vector<profile::ManagedFile>> extract_archive(const fs::path& archive, const fs::path& staging,
                                                          const Cancel& cancel) {
    TRY(check_entries(archive, cancel));
    const auto links = TRY(unpack_entries(archive, staging, cancel));
    TRY(verify_links(links, staging, cancel));
    return profile::inventory(staging, cancel);
}

} // namespace game::java
