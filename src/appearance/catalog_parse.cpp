#include "appearance/catalog.h"

#include "appearance/folders.h"
#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/names.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

namespace appearance::catalog {
namespace {

namespace text = base::text;

constexpr std::size_t max_items = 150;
/// An archive with no entries.
constexpr std::uint64_t smallest_archive = 22;

struct RemoteDownload : Download {
    static constexpr json::Record json_record{"Download", json::UnknownKeys::Refuse};
};

struct RemoteEntry {
    std::vector<RemoteDownload> downloads;
    std::string id;
    std::string title;
    std::string description;
    std::string source;
    std::string kind;
    bool recommended = false;
    std::string filename;
    std::string category;
    std::optional<std::string> image;

    static constexpr json::Record json_record{"RemoteEntry", json::UnknownKeys::Refuse};
    static void json_fields(auto& self, auto& field) {
        field("downloads", self.downloads, json::Presence::Defaulted);
        field("id", self.id);
        field("title", self.title);
        field("description", self.description);
        field("source", self.source);
        field("kind", self.kind);
        field("recommended", self.recommended);
        field("filename", self.filename);
        field("category", self.category);
        field("image", self.image);
    }
};

struct RemoteCatalog {
    std::uint32_t format = 0;
    std::vector<RemoteEntry> items;

    static constexpr json::Record json_record{"RemoteCatalog", json::UnknownKeys::Refuse};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("items", self.items);
    }
};

bool is_id(std::string_view id) {
    return !id.empty() && id.size() <= 80 &&
           std::ranges::all_of(id, [](char c) { return (c >= 'a' && c <= 'z') || text::is_digit(c) || c == '-'; });
}

bool has_listable_file_name(const RemoteEntry& item) {
    const std::string_view ending =
        extension(item.kind == "mod" ? game::addon_formats::Kind::Mod : game::addon_formats::Kind::ResourcePack);
    return item.filename.size() <= 160 && item.filename.size() > ending.size() && item.filename.ends_with(ending) &&
           game::addon_formats::check_file_name(item.filename);
}

bool is_well_formed(const RemoteEntry& item) {
    return is_id(item.id) && !item.title.empty() && item.title.size() <= 120 && item.description.size() <= 400 &&
           has_listable_file_name(item);
}

Result<game::addon_formats::Kind> read_kind(const RemoteEntry& item) {
    if (item.kind == "resource")
        return game::addon_formats::Kind::ResourcePack;
    if (item.kind == "shader")
        return game::addon_formats::Kind::ShaderPack;
    if (item.kind != "mod")
        return invalid("Неизвестный тип каталога");
    if (game::addon_formats::is_auth_mod_name(item.filename))
        return invalid("Tavrel Auth нельзя добавлять в каталог");
    return game::addon_formats::Kind::Mod;
}

Result<void> refuse_reserved(const RemoteEntry& item, game::addon_formats::Kind kind) {
    if (item.id == "required-copperline-coins")
        return invalid("Обязательный ZIP не отображается в каталоге");
    if (text::equal_ignoring_ascii_case(item.filename, managed_resource_packs.front()))
        return invalid("Обязательный ZIP нельзя переопределять");
    if (item.id == totem_id && (item.filename != totem_file_name || kind != game::addon_formats::Kind::ResourcePack))
        return invalid("Тотем Korvash нельзя переопределять");
    return {};
}

Result<Tags> read_tags(const RemoteEntry& item, game::addon_formats::Kind kind) {
    const Tags tags{item.recommended, item.category == "animations", item.category == "optimization",
                    item.category == "vr"};
    const bool suits_any = item.category == "textures" || tags.animations || tags.optimization;
    const bool suits_mods = tags.vr || item.category == "other";
    if (!suits_any && !(suits_mods && kind == game::addon_formats::Kind::Mod))
        return invalid("Неизвестная категория");
    return tags;
}

Result<base::Url> resolve(std::string_view reference, const base::Url& address) {
    auto url = address.join(reference);
    if (!url)
        return invalid("invalid URL");
    return std::move(*url);
}

bool is_on_catalog_server(const base::Url& url, const base::Url& address) {
    return is_trusted_https(url) && url.same_origin(address);
}

Result<std::string> read_image(std::string_view reference, const base::Url& address) {
    const base::Url url = TRY(resolve(reference, address));
    if (!is_on_catalog_server(url, address))
        return invalid("Изображение должно находиться на сервере каталога");
    return url.text();
}

bool is_well_formed(const Download& file, game::addon_formats::Kind kind) {
    return game::addon_formats::check_addon_file_name(kind, file.filename) &&
           !(kind == game::addon_formats::Kind::ResourcePack && is_managed_resource_pack(file.filename)) &&
           file.size >= smallest_archive && file.size <= game::addon_formats::max_archive_size &&
           text::is_hex(file.sha256, 64) && file.sha256 == text::ascii_lower(file.sha256) &&
           !text::trim(file.license).empty() && file.license.size() <= 256;
}

/// "/files/<digest>/<plain name>": the address names the content, so it cannot be pointed at anything else.
bool is_content_path(std::string_view path, const Download& file, game::addon_formats::Kind kind) {
    const std::string folder = fmt::format("/files/{}/", file.sha256);
    if (!path.starts_with(folder))
        return false;
    const std::string_view name = path.substr(folder.size());
    return name.size() <= 128 && name.ends_with(extension(kind)) &&
           std::ranges::all_of(name, [](char c) { return text::is_alnum(c) || std::string_view("+-._").contains(c); });
}

Result<std::vector<Download>> read_downloads(const RemoteEntry& item, game::addon_formats::Kind kind,
                                             const base::Url& address) {
    if (item.downloads.size() > (kind == game::addon_formats::Kind::Mod ? max_downloads : 1))
        return invalid("Слишком много файлов дополнения");
    const bool has_primary = std::ranges::count(item.downloads, item.filename, &Download::filename) > 0;
    if (!item.downloads.empty() && (!has_primary || item.id == totem_id))
        return invalid("Не найден основной файл дополнения");

    std::vector<Download> downloads;
    std::set<std::string> names;
    for (const Download& file : item.downloads) {
        if (!is_well_formed(file, kind) || !names.insert(text::ascii_lower(file.filename)).second)
            return invalid("Некорректный файл дополнения");
        const base::Url url = TRY(resolve(file.url, address));
        if (!is_on_catalog_server(url, address) || url.query() || !is_content_path(url.path(), file, kind))
            return invalid("Недоверенный URL дополнения");
        downloads.emplace_back(file).url = url.text();
    }
    return downloads;
}

Result<Entry> read_entry(const RemoteEntry& item, const base::Url& address) {
    Entry entry{.id = item.id,
                .title = item.title,
                .description = item.description,
                .source = item.source,
                .filename = item.filename};
    entry.kind = TRY(read_kind(item));
    TRY(refuse_reserved(item, entry.kind));
    if (!item.source.empty() && !is_trusted_https(item.source))
        return invalid("Некорректная ссылка на автора");
    entry.tags = TRY(read_tags(item, entry.kind));
    if (item.image)
        entry.image = TRY(read_image(*item.image, address));
    entry.downloads = TRY(read_downloads(item, entry.kind, address));
    return entry;
}

} // namespace

bool is_trusted_https(const base::Url& url) {
    return url.scheme() == "https" && !url.port() && !url.has_credentials() && !url.fragment();
}

bool is_trusted_https(std::string_view text) {
    const auto url = base::Url::parse(text);
    return url && is_trusted_https(*url);
}

Result<std::vector<Entry>> parse(std::string_view bytes, const base::Url& address) {
    if (bytes.size() > max_document_size)
        return invalid("Слишком большой каталог");
    const auto document = json::from_text<RemoteCatalog>(bytes);
    if (!document)
        return invalid("{}", document.error().message);
    if (document->format != 1 || document->items.size() > max_items)
        return invalid("Некорректная версия или размер каталога");

    std::vector<Entry> entries;
    std::set<std::string> ids;
    std::set<std::pair<std::string, std::string>> files;
    for (const auto& item : document->items) {
        if (!is_well_formed(item) || !ids.insert(item.id).second ||
            !files.emplace(item.kind, text::lower(item.filename)).second)
            return invalid("Некорректный ID или имя файла в каталоге");
        Entry entry = TRY(read_entry(item, address));
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace appearance::catalog
