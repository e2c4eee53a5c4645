#include "appearance/source_file.h"

#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

namespace appearance {

Result<std::string> source_name(const fs::path& path, game::addon_formats::Kind kind) {
    std::string name = path.filename();
    if (name.empty() || name == "." || name == ".." || !base::text::is_utf8(name))
        return invalid("Выберите локальный ZIP-файл.");
    TRY(game::addon_formats::check_addon_file_name(kind, name));
    return name;
}

Result<SourceFile> SourceFile::open(const fs::path& path) {
    base::Descriptor file = TRY(game::addon_formats::open_checked_file(path));
    const auto metadata = TRY(game::files::metadata(file));
    TRY(check_source_size(metadata.size));
    return SourceFile{std::move(file), metadata.size};
}

Result<void> check_source_size(std::uint64_t size) {
    if (size > game::addon_formats::max_archive_size)
        return invalid("ZIP должен занимать до 256 МБ.");
    return {};
}

Result<SourceCopy> copy_to_staging(const SourceFile& source, const fs::path& folder) {
    const fs::path checked = TRY(game::addon_formats::create_checked_dir(folder));
    TRY(game::files::ensure_space(checked, source.size));
    game::addon_formats::StagingFile staging = TRY(game::addon_formats::StagingFile::create(checked));

    std::vector<char> buffer(256 << 10);
    std::uint64_t size = 0;
    while (size <= game::addon_formats::max_archive_size) {
        const std::string_view piece = TRY(source.file.read(buffer));
        if (piece.empty())
            break;
        TRY(staging.write(piece));
        size += piece.size();
    }
    TRY(staging.finish());
    return SourceCopy{std::move(staging), size};
}

Result<StagedZip> StagedZip::keep(const game::addon_formats::StagingFile& file, std::string_view name) {
    auto folder = TRY(game::files::TempFolder::create(file.path().parent_path(), ""));
    fs::path path = folder.path() / name;
    TRY(game::addon_formats::move_into_place(file.path(), path));
    return StagedZip{std::move(folder), std::move(path)};
}

Result<StagedZip> stage_import(const Store& store, const fs::path& path, game::addon_formats::Kind kind) {
    const std::string name = TRY(source_name(path, kind));
    const SourceFile source = TRY(SourceFile::open(path));
    const SourceCopy copy = TRY(copy_to_staging(source, store.cache_dir() / "appearance-imports"));
    if (copy.size != source.size)
        return invalid("ZIP изменился во время копирования. Перетащите его ещё раз.");
    return StagedZip::keep(copy.staging, name);
}

} // namespace appearance
