#include "appearance/folders.h"

#include "appearance/catalog.h"
#include "base/text.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/names.h"
#include "game/files.h"
#include "game/profile/store.h"

#include <algorithm>

namespace appearance {
namespace {

bool is_listed_name(Kind kind, std::string_view name) {
    if (!base::text::is_utf8(name) || !name.ends_with(extension(kind)) || name == extension(kind))
        return false;
    return (kind == Kind::Mod ? check_file_name(name) : check_addon_file_name(kind, name)).has_value();
}

std::optional<std::string> file_name_of(std::string_view id, Kind kind) {
    if (const auto entry = catalog::find(id); entry && entry->kind == kind)
        return entry->filename;
    const std::string prefix = local_id(kind, "");
    return id.starts_with(prefix) ? std::optional(std::string(id.substr(prefix.size()))) : std::nullopt;
}

} // namespace

fs::path addon_dir(const Store& store, Kind kind) {
    return store.game_dir() / folder_name(kind);
}

bool is_managed_resource_pack(std::string_view file_name) {
    return std::ranges::any_of(managed_resource_packs, [&](auto managed) { return same_name(managed, file_name); });
}

Result<Listing> list_folder(const Store& store, Kind kind) {
    const fs::path folder = TRY(checked_path(addon_dir(store, kind)));
    Listing listing;
    if (!TRY(game::files::link_metadata(folder)))
        return listing;

    for (const auto& path : TRY(game::files::list_folder(folder))) {
        const std::string name = path.filename();
        if (!is_listed_name(kind, name))
            continue;
        const auto metadata = TRY(game::files::link_metadata(path));
        if (metadata && metadata->is_file() && !listing.emplace(base::text::lower(name), name).second)
            return invalid("В папке оформления есть ZIP с одинаковыми именами.");
    }
    return listing;
}

std::optional<std::string> find_file(const Listing& listing, std::string_view file_name) {
    const auto found = listing.find(base::text::lower(file_name));
    return found == listing.end() ? std::nullopt : std::optional(found->second);
}

std::string local_id(Kind kind, std::string_view file_name) {
    return fmt::format("{}:{}", folder_name(kind), base::text::lower(file_name));
}

std::optional<std::string> resolve_item_file(const Listing& listing, std::string_view id, Kind kind) {
    const auto name = file_name_of(id, kind);
    if (!name || (kind == Kind::ResourcePack && is_managed_resource_pack(*name)))
        return std::nullopt;
    return find_file(listing, *name);
}

Result<bool> file_matches(const fs::path& path, std::uint64_t size, std::string_view sha256) {
    const auto status = TRY(file_status(path));
    if (!status || status->size != size)
        return false;
    const std::string digest = TRY(game::files::sha256(path, {}));
    return digest == sha256;
}

Result<fs::path> backup_path(const Store& store, Kind kind, std::string_view file_name) {
    const std::string nonce = TRY(game::files::nonce());
    const fs::path folder =
        TRY(create_checked_dir(store.profile_dir() / "appearance-backups" / nonce / folder_name(kind)));
    return checked_path(folder / file_name);
}

} // namespace appearance
