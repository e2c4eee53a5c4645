#include "game/addon_formats/settings.h"

#include "base/text.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/properties.h"
#include "game/profile/store.h"

#include <fmt/format.h>

#include <map>

namespace game::addon_formats {

namespace files = game::files;
using base::text::byte_order_mark;
using game::invalid;
using game::Result;

namespace {

constexpr std::uint64_t max_file_size = 4 * files::mebibyte;

// The game's options and the shader mod's settings, which the add-on manager and the client defaults both write.
const files::SavedRecord options_record(files::RecordFolder::Client,
                                        fs::path(game::profile::profile_folder) / "game/options.txt");
const files::SavedRecord shader_settings_record(files::RecordFolder::Client, fs::path(game::profile::profile_folder) /
                                                                                 "game/config/iris.properties");

constexpr std::string_view enable_shaders_key = "enableShaders";
constexpr std::string_view shader_pack_key = "shaderPack";

using Names = std::vector<std::string>;

/// The new JSON of each list that changed, by its key.
using Changes = std::map<std::string_view, std::string>;

Changes changed_lists(const GameOptions& options) {
    Changes changes;
    if (options.resource_packs != options.read_resource_packs)
        changes[resource_packs_key] = json::compact(json::to_value(options.resource_packs));
    if (options.incompatible_resource_packs != options.read_incompatible_resource_packs)
        changes[incompatible_packs_key] = json::compact(json::to_value(options.incompatible_resource_packs));
    return changes;
}

/// Puts each change on the first line with its key, drops the later ones, and appends the changes that found none.
Result<std::string> edit_options(std::string_view bytes, const Changes& changes) {
    std::string_view rest = TRY(options_body(bytes));
    std::string text(bytes.substr(0, bytes.size() - rest.size()));
    Changes unwritten = changes;
    while (!rest.empty()) {
        const std::string_view line = take_line(rest);
        const std::string_view content = without_ending(line);
        const std::string_view key = content.substr(0, content.find(':'));
        if (!changes.contains(key))
            text += line;
        else if (unwritten.erase(key) > 0)
            text += fmt::format("{}:{}{}", key, changes.at(key), line.substr(content.size()));
    }
    for (const auto& [key, value] : unwritten)
        append_setting(text, key, ':', value, line_ending(bytes));
    return text;
}

std::string edit_iris(std::string_view bytes, const std::optional<std::string>& shader_pack) {
    std::string text;
    append_setting(text, enable_shaders_key, '=', shader_pack ? "true" : "false", line_ending(bytes));
    append_setting(text, shader_pack_key, '=', escape_property(shader_pack.value_or("")), line_ending(bytes));
    while (!bytes.empty()) {
        const LogicalLine line = next_logical_line(bytes);
        const std::string key = parse_property_line(line.text).key;
        if (key != enable_shaders_key && key != shader_pack_key)
            text += line.bytes;
    }
    return text;
}

Result<void> write_checked(const fs::path& path, std::string_view bytes) {
    const fs::path checked = TRY(checked_path(path));
    return files::atomic_bytes(checked, bytes);
}

} // namespace

Result<GameOptions> read_options(const fs::path& game_dir) {
    GameOptions options{.path = game_dir / "options.txt"};
    options.read_bytes = TRY(read_capped(options.path));
    const std::string bytes = options.read_bytes.value_or("");
    std::string_view rest = TRY(options_body(bytes));
    while (!rest.empty()) {
        const std::string_view line = without_ending(take_line(rest));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos)
            continue;
        if (line.substr(0, colon) == resource_packs_key)
            options.resource_packs = TRY(json::from_text<Names>(line.substr(colon + 1)));
        else if (line.substr(0, colon) == incompatible_packs_key)
            options.incompatible_resource_packs = TRY(json::from_text<Names>(line.substr(colon + 1)));
    }
    options.read_resource_packs = options.resource_packs;
    options.read_incompatible_resource_packs = options.incompatible_resource_packs;
    return options;
}

Result<bool> write_options(const GameOptions& options) {
    const Changes changes = changed_lists(options);
    if (changes.empty())
        return false;
    const std::string before = options.read_bytes.value_or(fmt::format("version:{}\n", options_version));
    const std::string text = TRY(edit_options(before, changes));

    const auto current = TRY(read_capped(options.path));
    if (current != options.read_bytes)
        return invalid("Настройки Minecraft изменились. Повторите действие.");
    TRY(write_checked(options.path, text));
    return true;
}

Result<void> restore_options(const GameOptions& options) {
    if (options.read_bytes)
        return write_checked(options.path, *options.read_bytes);
    const fs::path checked = TRY(checked_path(options.path));
    return files::remove_file(checked);
}

Result<IrisSettings> read_iris(const fs::path& game_dir) {
    IrisSettings settings{.path = game_dir / "config/iris.properties"};
    settings.read_bytes = TRY(read_capped(settings.path));
    const std::string bytes = settings.read_bytes.value_or("");
    for (std::string_view rest = bytes; !rest.empty();) {
        Property property = parse_property_line(next_logical_line(rest).text);
        if (property.key == enable_shaders_key)
            settings.shaders_enabled = property.value != "false";
        else if (property.key == shader_pack_key)
            settings.shader_pack = std::move(property.value);
    }
    if (settings.shader_pack == "" || settings.shader_pack == "(internal)")
        settings.shader_pack.reset();
    return settings;
}

Result<void> write_iris(const IrisSettings& settings, const std::optional<std::string>& shader_pack) {
    if (settings.shaders_enabled == shader_pack.has_value() && settings.shader_pack == shader_pack)
        return {};
    const std::string text = edit_iris(settings.read_bytes.value_or(""), shader_pack);

    const auto current = TRY(read_capped(settings.path));
    if (current != settings.read_bytes)
        return invalid("Настройки Iris изменились. Повторите действие.");
    TRY(create_parent_dir(settings.path));
    return write_checked(settings.path, text);
}

Result<std::optional<std::string>> read_capped(const fs::path& path) {
    const auto status = TRY(file_status(path));
    if (!status)
        return std::nullopt;
    return TRY(files::read_bytes(path, max_file_size,
                                 fmt::format("Слишком большой файл {}: больше 4 МБ.", path.filename().string())));
}

Result<void> create_parent_dir(const fs::path& path) {
    if (!path.has_parent_path() || !path.has_filename())
        return invalid("У файла нет родительской папки.");
    TRY(create_checked_dir(path.parent_path()));
    return {};
}

std::string_view line_ending(std::string_view text) {
    const std::string_view line = take_line(text);
    if (line.ends_with("\r\n"))
        return "\r\n";
    return line.ends_with('\r') ? "\r" : "\n";
}

void append_setting(std::string& text, std::string_view key, char separator, std::string_view value,
                    std::string_view ending) {
    if (!text.empty() && !text.ends_with('\n') && !text.ends_with('\r'))
        text += ending;
    text += fmt::format("{}{}{}{}", key, separator, value, ending);
}

std::string_view take_line(std::string_view& text) {
    const std::size_t content = without_ending(text).size();
    const std::string_view line = text.substr(0, content + (text.substr(content).starts_with("\r\n") ? 2 : 1));
    text.remove_prefix(line.size());
    return line;
}

std::string_view without_ending(std::string_view line) {
    return line.substr(0, line.find_first_of("\r\n"));
}

Result<std::string_view> options_body(std::string_view bytes) {
    if (!base::text::is_utf8(bytes))
        return invalid("Файл options.txt должен быть в UTF-8.");
    while (bytes.starts_with(byte_order_mark))
        bytes.remove_prefix(byte_order_mark.size());
    return bytes;
}

} // namespace game::addon_formats
