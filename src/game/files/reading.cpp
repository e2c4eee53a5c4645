#include "game/files.h"

#include "platform/disk.h"

#include <algorithm>
#include <limits>

#include <sys/stat.h>

namespace game::files {
namespace {

constexpr std::uint64_t space_reserve = 64 * mebibyte;

fs::file_type type_of(mode_t mode) {
    if (S_ISREG(mode))
        return fs::file_type::regular;
    if (S_ISDIR(mode))
        return fs::file_type::directory;
    return S_ISLNK(mode) ? fs::file_type::symlink : fs::file_type::unknown;
}

Metadata describe(const struct stat& status) {
    return {
        .type = type_of(status.st_mode), .size = static_cast<std::uint64_t>(status.st_size), .links = status.st_nlink};
}

/// Depth first, each folder in the order of `list_folder`. The folders still to finish are kept on a stack of its own,
/// not the thread's: a tree may nest about as deep as a path may go.
Result<void> collect_files(const fs::path& root, const Cancel& cancel, std::vector<fs::path>& found) {
    // The entries of each open folder that are still to visit, the next one last.
    std::vector<std::vector<fs::path>> open;
    const auto enter = [&](const fs::path& folder) -> Result<void> {
        auto entries = TRY(list_folder(folder));
        std::ranges::reverse(entries);
        open.push_back(std::move(entries));
        return {};
    };
    TRY(enter(root));
    while (!open.empty()) {
        if (open.back().empty()) {
            open.pop_back();
            continue;
        }
        fs::path entry = std::move(open.back().back());
        open.back().pop_back();
        TRY(cancel.check());
        struct stat status {};
        if (::lstat(entry.c_str(), &status) != 0)
            return base::last_error();
        if (S_ISREG(status.st_mode))
            found.push_back(std::move(entry));
        else if (S_ISDIR(status.st_mode))
            TRY(enter(entry));
        else
            return invalid("Необычный тип файла в управляемой папке.");
    }
    return {};
}

} // namespace

Result<Metadata> metadata(const fs::path& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return base::last_error();
    return describe(status);
}

Result<Metadata> metadata(const base::Descriptor& file) {
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        return base::last_error();
    return describe(status);
}

Result<std::optional<Metadata>> link_metadata(const fs::path& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        return describe(status);
    if (errno == ENOENT)
        return std::nullopt;
    return base::last_error();
}

Result<std::optional<Metadata>> checked_metadata(const fs::path& path) {
    const auto found = TRY(link_metadata(path));
    if (found && found->is_link())
        return invalid("Символьная ссылка в управляемой папке.");
    return found;
}

bool is_present(const fs::path& path) {
    return metadata(path).has_value();
}

bool is_file(const fs::path& path) {
    const auto found = metadata(path);
    return found && found->is_file();
}

bool is_folder(const fs::path& path) {
    const auto found = metadata(path);
    return found && found->is_folder();
}

Result<fs::path> canonical_path(const fs::path& path) {
    std::error_code error;
    fs::path resolved = fs::canonical(path, error);
    if (error)
        return std::unexpected(error);
    return resolved;
}

Result<std::vector<fs::path>> list_folder(const fs::path& folder) {
    std::vector<fs::path> entries;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error))
        entries.push_back(entry->path());
    if (error)
        return std::unexpected(error);
    std::ranges::sort(entries);
    return entries;
}

Result<std::vector<fs::path>> walk_files(const fs::path& root, const Cancel& cancel) {
    std::vector<fs::path> found;
    if (is_present(root))
        TRY(collect_files(root, cancel, found));
    return found;
}

Result<void> ensure_space(const fs::path& path, std::uint64_t bytes) {
    if (path.native().contains('\0'))
        return invalid("Некорректный путь установки.");
    fs::path folder = path;
    while (!is_folder(folder)) {
        if (!folder.has_relative_path())
            return invalid("Диск установки не найден.");
        folder = folder.parent_path();
    }
    const std::uint64_t available = TRY(platform::free_space(folder));
    if (const auto missing = missing_mebibytes(available, bytes))
        return fail(ErrorKind::NoSpace, "Недостаточно свободного места. Требуется ещё не менее {} МБ.", *missing);
    return {};
}

std::optional<std::uint64_t> missing_mebibytes(std::uint64_t available, std::uint64_t bytes) {
    std::uint64_t wanted = 0;
    if (__builtin_add_overflow(bytes, space_reserve, &wanted))
        wanted = std::numeric_limits<std::uint64_t>::max();
    if (available >= wanted)
        return std::nullopt;
    const std::uint64_t missing = wanted - available;
    return missing / mebibyte + (missing % mebibyte != 0 ? 1 : 0);
}

base::IoResult<base::Descriptor> open_for_reading(const fs::path& path) {
    return base::Descriptor::open(path, O_RDONLY | O_NONBLOCK);
}

Result<void> read_blocks(const base::Descriptor& file, const Cancel& cancel, const BlockSink& sink) {
    constexpr std::size_t block_size = 128 * 1024;
    const auto buffer = std::make_unique_for_overwrite<char[]>(block_size);
    while (true) {
        TRY(cancel.check());
        const std::string_view block = TRY(file.read({buffer.get(), block_size}));
        if (block.empty())
            return {};
        TRY(sink(block));
    }
}

Result<std::string> read_bytes(const fs::path& path, std::uint64_t limit, std::string_view too_large) {
    const Metadata found = TRY(metadata(path));
    if (found.size > limit)
        return invalid("{}", too_large);
    const auto file = TRY(open_for_reading(path));
    std::string bytes;
    bytes.reserve(found.size);
    TRY(read_blocks(file, Cancel(), [&](std::string_view block) -> Result<void> {
        if (block.size() > limit - bytes.size())
            return invalid("{}", too_large);
        bytes += block;
        return {};
    }));
    return bytes;
}

Result<std::string> digest(const base::Descriptor& file, base::Digest::Algorithm algorithm, const Cancel& cancel) {
    base::Digest running(algorithm);
    TRY(read_blocks(file, cancel, [&](std::string_view block) {
        running.update(block);
        return Result<void>();
    }));
    return running.finish();
}

Result<std::string> sha256(const fs::path& path, const Cancel& cancel) {
    const auto file = TRY(open_for_reading(path));
    return digest(file, base::Digest::Algorithm::Sha256, cancel);
}

} // namespace game::files
