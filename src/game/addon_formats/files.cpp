#include "game/addon_formats/files.h"

#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/files.h"

#include <algorithm>

namespace game::addon_formats {

namespace files = game::files;
using game::invalid;
using game::Result;

namespace {

std::unexpected<game::Error> not_a_regular_file() {
    return invalid("Требуется обычный файл без ссылки.");
}

Result<fs::path> absolute_without_dots(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    if (error)
        return std::unexpected(error);
    fs::path plain;
    for (const fs::path& component : absolute)
        if (!component.empty() && component != ".")
            plain /= component;
    return plain;
}

} // namespace

Result<fs::path> checked_path(const fs::path& path) {
    if (std::any_of(path.begin(), path.end(), [](const fs::path& component) { return component == ".."; }))
        return invalid("Путь содержит переход в родительскую папку.");
    fs::path absolute = TRY(absolute_without_dots(path));

    fs::path prefix;
    for (const fs::path& component : absolute) {
        prefix /= component;
        const auto metadata = TRY(files::link_metadata(prefix));
        if (!metadata)
            break;
        if (metadata->is_link())
            return invalid("Ссылки и точки повторной обработки для оформления не поддерживаются.");
    }
    return absolute;
}

Result<std::optional<FileStatus>> file_status(const fs::path& path) {
    const fs::path checked = TRY(checked_path(path));
    const auto metadata = TRY(files::link_metadata(checked));
    if (!metadata)
        return std::nullopt;
    if (!metadata->is_file())
        return not_a_regular_file();
    return FileStatus{metadata->size};
}

Result<base::Descriptor> open_checked_file(const fs::path& path) {
    const fs::path checked = TRY(checked_path(path));
    // Without O_NONBLOCK, opening a named pipe would wait for a writer before it could be refused.
    base::Descriptor file = TRY(base::Descriptor::open(checked, O_RDONLY | O_NOFOLLOW | O_NONBLOCK));
    const files::Metadata metadata = TRY(files::metadata(file));
    if (!metadata.is_file())
        return not_a_regular_file();
    return file;
}

Result<fs::path> create_checked_dir(const fs::path& path) {
    const fs::path checked = TRY(checked_path(path));
    TRY(files::create_folders(checked));
    return checked_path(checked);
}

Result<std::optional<std::string>> find_existing_name(const fs::path& folder, std::string_view name) {
    std::optional<std::string> found;
    const auto metadata = TRY(files::link_metadata(folder));
    if (!metadata)
        return found;
    const auto entries = TRY(files::list_folder(folder));
    for (const fs::path& entry : entries) {
        std::string entry_name = entry.filename();
        if (!base::text::is_utf8(entry_name) || !same_name(entry_name, name))
            continue;
        if (found)
            return invalid("В папке назначения есть несколько ZIP с таким именем.");
        found = std::move(entry_name);
    }
    return found;
}

Result<void> move_into_place(const fs::path& source, const fs::path& destination) {
    const fs::path from = TRY(checked_path(source));
    const fs::path to = TRY(checked_path(destination));
    TRY(files::rename_no_replace(from, to));
    return {};
}

Result<StagingFile> StagingFile::create(const fs::path& folder) {
    const std::string nonce = TRY(files::nonce());
    fs::path path = TRY(checked_path(folder / files::temporary_name(staging_prefix, nonce)));
    files::TempFile file = TRY(files::TempFile::create(std::move(path)));
    return StagingFile(std::move(file));
}

Result<StagingFile> StagingFile::with_bytes(const fs::path& folder, std::string_view bytes) {
    StagingFile staging = TRY(create(folder));
    TRY(staging.write(bytes));
    TRY(staging.finish());
    return staging;
}

} // namespace game::addon_formats
