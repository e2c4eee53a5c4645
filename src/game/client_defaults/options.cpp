#include "game/client_defaults/seed.h"

#include "base/embedded.h"
#include "game/addon_formats/settings.h"
#include "game/client_defaults/settings_file.h"
#include "game/files.h"
#include "game/profile/store.h"

#include <fmt/format.h>

#include <set>

namespace game::client_defaults {

namespace {

constexpr std::string_view version_key = "version";
constexpr std::string_view game_defaults = "client_defaults/game";
constexpr std::string_view mod_defaults = "client_defaults/mods";

/// Every file that seeding may write, below the client folder; each is written whole or not at all.
std::vector<fs::path> seeded_files() {
    const fs::path game = fs::path(profile::profile_folder) / "game";
    std::vector<fs::path> relatives;
    for (const std::string& file : base::embedded_files(game_defaults))
        relatives.push_back(game / file);
    for (const std::string& file : base::embedded_files(mod_defaults))
        relatives.push_back(game / file.substr(file.find('/') + 1));
    return relatives;
}

const files::SavedRecords seeded_records(files::RecordFolder::Client, seeded_files);

/// The keys in an "options.txt" that only the add-on manager has written to; nothing when it holds anything else.
std::optional<std::set<std::string_view>> launcher_keys(std::string_view body) {
    std::set<std::string_view> keys;
    while (!body.empty()) {
        const std::string_view line = game::addon_formats::without_ending(game::addon_formats::take_line(body));
        if (line.empty())
            continue;
        const std::string_view key = line.substr(0, line.find(':'));
        if (key == line || (key != version_key && key != game::addon_formats::resource_packs_key &&
                            key != game::addon_formats::incompatible_packs_key))
            return std::nullopt;
        keys.insert(key);
    }
    return keys;
}

Result<std::string> with_default_options(std::string text, bool has_version) {
    using Options = std::map<std::string, std::string>;
    const Options defaults = TRY(json::from_text<Options>(base::embedded("client_defaults/options.json")));
    const std::string_view ending = game::addon_formats::line_ending(text);
    if (!has_version)
        game::addon_formats::append_setting(text, version_key, ':', game::addon_formats::options_version, ending);
    for (const auto& [key, value] : defaults)
        game::addon_formats::append_setting(text, key, ':', value, ending);
    return text;
}

/// Copies the embedded files below `folder` to the same places below the game folder, where nothing stands yet.
Result<void> seed_files(const fs::path& game_dir, std::string_view folder) {
    for (const std::string& file : base::embedded_files(folder)) {
        const fs::path target = TRY(files::safe_join(game_dir, file));
        if (!TRY(files::checked_metadata(target)))
            TRY(files::atomic_bytes(target, base::embedded(fmt::format("{}/{}", folder, file))));
    }
    return {};
}

/// The file names of the mods that have defaults of their own.
std::set<std::string, std::less<>> known_mods() {
    std::set<std::string, std::less<>> names;
    for (const std::string& file : base::embedded_files(mod_defaults))
        names.insert(file.substr(0, file.find('/')));
    return names;
}

Result<void> seed_installed_mods(const fs::path& game_dir) {
    for (const std::string& name : known_mods()) {
        const fs::path mod = TRY(files::safe_join(game_dir, "mods/" + name));
        if (TRY(files::checked_metadata(mod)))
            TRY(seed_mod_config(game_dir, name));
    }
    return {};
}

} // namespace

Result<SeedOutcome> seed_options(const fs::path& game_dir) {
    const fs::path path = TRY(files::safe_join(game_dir, "options.txt"));
    const auto before = TRY(read_settings_file(path));
    const std::string bytes = before.value_or("");
    const std::string_view body = TRY(game::addon_formats::options_body(bytes));
    const auto keys = launcher_keys(body);
    if (!keys)
        return SeedOutcome::Preserved;
    const std::string text = TRY(with_default_options(bytes, keys->contains(version_key)));

    // The options go last: once they are written, no later call seeds anything.
    TRY(seed_files(game_dir, game_defaults));
    TRY(seed_installed_mods(game_dir));
    const auto current = TRY(read_settings_file(path));
    if (current != before)
        return invalid("Файл настроек уже изменился.");
    TRY(files::atomic_bytes(path, text));
    return SeedOutcome::Updated;
}

Result<void> seed_mod_config(const fs::path& game_dir, std::string_view mod_file_name) {
    if (!known_mods().contains(mod_file_name))
        return {};
    return seed_files(game_dir, fmt::format("{}/{}", mod_defaults, mod_file_name));
}

} // namespace game::client_defaults
