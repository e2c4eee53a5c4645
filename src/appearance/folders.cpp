#include "appearance/folders.h"

#include "appearance/catalog.h"
#include "base/text.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/names.h"
#include "game/files.h"
#include "game/profile/store.h"

#include <fmt/format.h>

#include <algorithm>

namespace appearance {
namespace {

bool is_listed_name(game::addon_formats::Kind kind, std::string_view name) {
    if (!base::text::is_utf8(name) || !name.ends_with(extension(kind)) || name == extension(kind))
        return false;
    return (kind == game::addon_formats::Kind::Mod ? game::addon_formats::check_file_name(name)
                                                   : game::addon_formats::check_addon_file_name(kind, name))
        .has_value();
}

constexpr game::addon_formats::Kind kinds[] = {game::addon_formats::Kind::ResourcePack,
                                               game::addon_formats::Kind::ShaderPack, game::addon_formats::Kind::Mod};

/// The entries of a folder that is neither a link nor beyond one; none when it is missing or cannot be read.
std::vector<fs::path> entries_of(const fs::path& folder) {
    const auto checked = game::addon_formats::checked_path(folder);
    if (!checked)
        return {};
    return game::files::list_folder(*checked).value_or(std::vector<fs::path>());
}

bool is_plain_file(const fs::path& path) {
    const auto metadata = game::files::link_metadata(path);
    return metadata && *metadata && (*metadata)->is_file();
}

void remove_temporary_files(const fs::path& folder, std::initializer_list<std::string_view> prefixes) {
    for (const fs::path& entry : entries_of(folder)) {
        const std::string name = entry.filename();
        const bool ours = std::ranges::any_of(
            prefixes, [&](std::string_view prefix) { return game::files::is_temporary_name(name, prefix); });
        if (ours && is_plain_file(entry))
            std::ignore = game::files::remove_file(entry);
    }
}

/// Removes a folder that holds nothing; a link, a file and a folder that holds anything stay.
void remove_if_empty(const fs::path& folder) {
    if (const auto checked = game::addon_formats::checked_path(folder))
        std::ignore = game::files::remove_empty_folder(*checked);
}

/// A backup folder is named by a nonce, and holds a folder for each kind that it backs up. A run killed before its
/// copy was whole leaves them empty, and an empty one backs up nothing.
void remove_unfinished_backups(const fs::path& backups) {
    for (const fs::path& backup : entries_of(backups)) {
        if (!game::files::is_nonce(backup.filename().string()))
            continue;
        for (const game::addon_formats::Kind kind : kinds) {
            remove_temporary_files(backup / game::addon_formats::folder_name(kind), {game::files::copy_prefix});
            remove_if_empty(backup / game::addon_formats::folder_name(kind));
        }
        remove_if_empty(backup);
    }
}

std::optional<std::string> file_name_of(std::string_view id, game::addon_formats::Kind kind) {
    if (const auto entry = catalog::find(id); entry && entry->kind == kind)
        return entry->filename;
    const std::string prefix = local_id(kind, "");
    return id.starts_with(prefix) ? std::optional(std::string(id.substr(prefix.size()))) : std::nullopt;
}

} // namespace

fs::path addon_dir(const Store& store, game::addon_formats::Kind kind) {
    return store.game_dir() / game::addon_formats::folder_name(kind);
}

bool is_managed_resource_pack(std::string_view file_name) {
    return std::ranges::any_of(managed_resource_packs,
                               [&](auto managed) { return game::addon_formats::same_name(managed, file_name); });
}

Result<Listing> list_folder(const Store& store, game::addon_formats::Kind kind) {
    const fs::path folder = TRY(game::addon_formats::checked_path(addon_dir(store, kind)));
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

std::string local_id(game::addon_formats::Kind kind, std::string_view file_name) {
    return fmt::format("{}:{}", game::addon_formats::folder_name(kind), base::text::lower(file_name));
}

std::optional<std::string> resolve_item_file(const Listing& listing, std::string_view id,
                                             game::addon_formats::Kind kind) {
    const auto name = file_name_of(id, kind);
    if (!name || (kind == game::addon_formats::Kind::ResourcePack && is_managed_resource_pack(*name)))
        return std::nullopt;
    return find_file(listing, *name);
}

Result<bool> file_matches(const fs::path& path, std::uint64_t size, std::string_view sha256) {
    const auto status = TRY(game::addon_formats::file_status(path));
    if (!status || status->size != size)
        return false;
    const std::string digest = TRY(game::files::sha256(path, {}));
    return digest == sha256;
}

Result<fs::path> backup_path(const Store& store, game::addon_formats::Kind kind, std::string_view file_name) {
    const std::string nonce = TRY(game::files::nonce());
    const fs::path folder = TRY(game::addon_formats::create_checked_dir(
        store.profile_dir() / "appearance-backups" / nonce / game::addon_formats::folder_name(kind)));
    return game::addon_formats::checked_path(folder / file_name);
}

void remove_leftovers(const Store& store) {
    // A file goes into place by a move from its folder's staging file, or by a copy from a backup.
    for (const game::addon_formats::Kind kind : kinds)
        remove_temporary_files(addon_dir(store, kind), {game::addon_formats::staging_prefix, game::files::copy_prefix});
    remove_unfinished_backups(store.profile_dir() / "appearance-backups");
    remove_temporary_files(store.cache_dir() / "appearance-downloads", {game::addon_formats::staging_prefix});
}

namespace {

// Whoever takes the install lock clears them, since add-on work holds it for all of its writes.
const game::files::UnfinishedWrites addon_writes(game::files::RecordFolder::Client,
                                                 [](const fs::path& root) { remove_leftovers(Store(root)); });

} // namespace

} // namespace appearance
