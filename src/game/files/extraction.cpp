#include "game/files.h"

#include "base/text.h"
#include "game/zip.h"

namespace game::files {
namespace {

constexpr std::size_t max_entries = 100'000;

Result<std::uint64_t> unpacked_size(const ZipReader& reader, std::uint64_t limit) {
    if (reader.entries().size() > max_entries)
        return invalid("Слишком много файлов в архиве.");
    std::uint64_t total = 0;
    for (const auto& entry : reader.entries()) {
        if (entry.size > limit - total)
            return invalid("Слишком большой распакованный архив.");
        total += entry.size;
    }
    return total;
}

Result<void> extract_entry(const ZipReader& reader, const ZipEntry& entry, const fs::path& target,
                           const Cancel& cancel) {
    TRY(create_folders(target.parent_path()));
    const std::string unique = TRY(nonce());
    TempFile file = TRY(TempFile::create(fs::path(target).replace_extension(unique + ".tmp")));
    TRY(reader.stream(entry, [&](std::string_view piece) -> Result<void> {
        TRY(cancel.check());
        return file.write(piece);
    }));
    return file.commit(target);
}

} // namespace

Result<std::vector<fs::path>> extract_zip(const fs::path& archive, const fs::path& destination, const Cancel& cancel,
                                          std::uint64_t limit, Extract what) {
    const ZipReader reader = TRY(ZipReader::open(archive));
    const std::uint64_t total = TRY(unpacked_size(reader, limit));
    TRY(ensure_space(destination, total));

    std::vector<fs::path> written;
    for (const auto& entry : reader.entries()) {
        TRY(cancel.check());
        if (entry.is_folder())
            continue;
        if (entry.is_link())
            return invalid("Ссылка в архиве.");
        if (what == Extract::NativeLibraries && !base::text::ascii_lower(entry.name).ends_with(".dylib"))
            continue;
        fs::path target = TRY(safe_join(destination, entry.name));
        TRY(extract_entry(reader, entry, target, cancel));
        written.push_back(std::move(target));
    }
    return written;
}

} // namespace game::files
