#include "game/pack/manifest.h"

#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/names.h"
#include "game/download/downloader.h"
#include "game/files.h"
#include "game/neoforge/versions.h"
#include "game/profile/record.h"

#include <algorithm>
#include <set>

namespace game::pack {

namespace text = base::text;

namespace {

constexpr std::size_t max_identifier_size = 96;
constexpr std::size_t max_files = 20'000;
constexpr std::uint64_t max_file_size = 2048 * files::mebibyte;

constexpr std::array shared_kubejs_files{
    "kubejs/assets/kubejs/lang/en_us.json",
    "kubejs/assets/kubejs/lang/ru_ru.json",
    "kubejs/startup_scripts/tavrelholm_industrial_parts.js",
    "kubejs/startup_scripts/tavrelholm_pumpkin_chaos_food.js",
    "kubejs/assets/kubejs/textures/item/tavrelholm_diamond_insert.png",
    "kubejs/assets/kubejs/textures/item/tavrelholm_netherite_insert.png",
};

Result<void> validate_header(const Manifest& manifest) {
    if (manifest.format != 1 || !is_identifier(manifest.id) || !is_identifier(manifest.version) ||
        manifest.minecraft != profile::minecraft_version || !neoforge::is_supported(manifest.neoforge) ||
        manifest.files.size() > max_files)
        return invalid("Неподдерживаемый формат сборки или версия Minecraft/NeoForge.");
    return {};
}

/// `seen` holds the lower-cased paths of the files before this one.
Result<void> validate_path(std::string_view path, std::set<std::string>& seen) {
    TRY(files::relative_path(path));
    const std::string lower = text::lower(path);
    if (lower.contains('~'))
        return invalid("Манифест требует полные имена файлов Windows.");
    if (game::addon_formats::is_auth_mod_name(lower))
        return invalid("Tavrel Auth управляется лаунчером и не может заменяться или удаляться манифестом.");
    if (launcher_owned_config(lower))
        return invalid("Настройки Iris принадлежат игроку.");
    const bool allowed = is_pack_owned(path) || lower.starts_with("config/") || lower.starts_with("defaultconfigs/");
    if (!allowed || !seen.insert(lower).second)
        return invalid(
            "Манифест может управлять только уникальными файлами mods, config, defaultconfigs, согласованными файлами kubejs и ZIP в корне resourcepacks или shaderpacks.");
    return {};
}

Result<void> validate_rule(const PackFile& file) {
    const bool replaces = file.rule == Rule::Replace;
    if (is_mod(file.path) && (!replaces || !text::lower(file.path).ends_with(".jar")))
        return invalid("Моды должны быть JAR-файлами с правилом replace.");
    if (archive_kind(file.path) && !replaces)
        return invalid("Для архивов сборки требуется правило replace.");
    if (is_shared_kubejs(file.path) && !replaces)
        return invalid("Для общих файлов KubeJS требуется replace.");
    if (!is_pack_owned(file.path) && replaces)
        return invalid("Для настроек требуется правило backup или preserve.");
    return {};
}

Result<void> validate_content(const PackFile& file) {
    TRY(download::Checksum::sha256(file.sha256).validate());
    const std::uint64_t limit = archive_kind(file.path) ? game::addon_formats::max_archive_size : max_file_size;
    if (file.size == 0 || file.size > limit)
        return invalid("Некорректный размер файла сборки.");
    return {};
}

Result<void> validate_source(const PackFile& file) {
    if (file.url.has_value() == file.local.has_value())
        return invalid("Каждый файл должен иметь один источник: url или local.");
    if (file.local) {
        TRY(files::relative_path(*file.local));
        return {};
    }
    const auto url = base::Url::parse(*file.url);
    if (!url)
        return invalid("Некорректный адрес файла сборки.");
    if (!download::trusted_url(*url))
        return invalid("Недоверенный источник файла сборки. Используйте локальный импорт.");
    return {};
}

} // namespace

Result<void> validate(const Manifest& manifest) {
    TRY(validate_header(manifest));
    std::set<std::string> seen;
    for (const PackFile& file : manifest.files) {
        TRY(validate_path(file.path, seen));
        TRY(validate_rule(file));
        TRY(validate_content(file));
        TRY(validate_source(file));
    }
    return {};
}

Result<void> validate_owned(Manifest& manifest) {
    std::erase_if(manifest.files, [](const PackFile& file) { return launcher_owned_config(file.path); });
    return validate(manifest);
}

bool launcher_owned_config(std::string_view path) {
    return text::equal_ignoring_ascii_case(path, "config/iris.properties");
}

std::optional<game::addon_formats::Kind> archive_kind(std::string_view path) {
    const auto components = text::split(path, '/');
    if (components.size() != 2 || !components[1].ends_with(".zip") || components[1] == ".zip")
        return std::nullopt;
    for (const auto kind : {game::addon_formats::Kind::ResourcePack, game::addon_formats::Kind::ShaderPack})
        if (components[0] == game::addon_formats::folder_name(kind))
            return kind;
    return std::nullopt;
}

bool is_shared_kubejs(std::string_view path) {
    return std::ranges::count(shared_kubejs_files, path) > 0;
}

bool is_mod(std::string_view path) {
    return text::lower(path).starts_with("mods/");
}

bool is_pack_owned(std::string_view path) {
    return is_mod(path) || archive_kind(path) || is_shared_kubejs(path);
}

bool is_identifier(std::string_view text) {
    const auto allowed = [](char c) { return text::is_alnum(c) || c == '.' || c == '-' || c == '_'; };
    return !text.empty() && text.size() <= max_identifier_size && std::ranges::all_of(text, allowed);
}

} // namespace game::pack
