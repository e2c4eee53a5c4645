#include "settings/load.h"

#include "game/files.h"

#include <algorithm>

namespace settings {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t size_limit = 64 * 1024;

constexpr std::string_view file_name = "settings.json";
constexpr std::string_view backup_suffix = ".bak";
const game::files::SavedRecord settings_record(game::files::RecordFolder::Data, file_name);
const game::files::SavedRecord backup_record(game::files::RecordFolder::Data,
                                             std::string(file_name) + std::string(backup_suffix));

Loaded leave_untouched(std::string problem) {
    return {.saving_allowed = false, .problem = std::move(problem)};
}

Loaded back_up(const fs::path& file, std::string_view bytes, const json::Error& damage) {
    if (const auto copied = game::files::atomic_bytes(fs::path(file) += backup_suffix, bytes); !copied)
        return leave_untouched("Не удалось сохранить копию повреждённых настроек: " + copied.error().message);
    return {.problem = "Файл настроек повреждён: " + damage.message};
}

bool is_missing(const fs::path& file) {
    const auto found = game::files::link_metadata(file);
    return found && !*found;
}

} // namespace

fs::path file_in(const fs::path& data_dir) {
    return settings_record.in(data_dir);
}

Loaded load(const fs::path& file) {
    if (is_missing(file))
        return {};
    const auto bytes = game::files::read_bytes(file, size_limit, "Файл настроек слишком большой.");
    if (!bytes)
        return leave_untouched(bytes.error().message);

    const auto document = json::parse(*bytes);
    if (!document)
        return back_up(file, *bytes, document.error());
    // The version comes first: a newer file may have any shape, and is not damaged for that.
    if ((*document)["version"].as_unsigned().value_or(0) > format_version)
        return leave_untouched("Файл настроек создан более новой версией лаунчера.");

    auto settings = json::from_value<Settings>(*document);
    if (!settings)
        return back_up(file, *bytes, settings.error());
    settings->version = format_version;
    settings->ram_gb = std::clamp(settings->ram_gb, min_ram_gb, max_ram_gb);
    return {.settings = *settings};
}

} // namespace settings
