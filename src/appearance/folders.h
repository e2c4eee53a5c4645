#pragma once

#include "appearance/model.h"

#include <map>

/// The three add-on folders of the game, and the backups of what leaves them.
namespace appearance {

fs::path addon_dir(const Store& store, game::addon_formats::Kind kind);

bool is_managed_resource_pack(std::string_view file_name);

/// The add-on files of one folder: their names as spelt on disk, by their names in lower case.
using Listing = std::map<std::string, std::string>;

/// Regular files with an acceptable name only. Two names that differ in nothing but case are an error.
Result<Listing> list_folder(const Store& store, game::addon_formats::Kind kind);

/// How `file_name` is spelt on disk, if it is there.
std::optional<std::string> find_file(const Listing& listing, std::string_view file_name);

/// The id of the item for a file that the catalog does not know.
std::string local_id(game::addon_formats::Kind kind, std::string_view file_name);

/// The listed file that an item id stands for; never one of the managed resource packs.
std::optional<std::string> resolve_item_file(const Listing& listing, std::string_view id,
                                             game::addon_formats::Kind kind);

/// Whether the file exists and has this size and this lower-case digest.
Result<bool> file_matches(const fs::path& path, std::uint64_t size, std::string_view sha256);

/// Creates a fresh backup folder in the profile and returns the place in it for this file. Backups are never deleted.
Result<fs::path> backup_path(const Store& store, game::addon_formats::Kind kind, std::string_view file_name);

/// Removes what a copy of the launcher that was killed midway left of its own writes: the hidden files that add-on
/// work writes before moving them into place, in the add-on folders, the backups and the downloads. They are known by
/// their names alone, so no file of the player's is touched; only regular files go, never a link or a folder, and
/// nothing is removed in a folder that is a link or lies beyond one. Of folders only the backups' own go, and only
/// empty, as a run killed before its backup was whole leaves them. Whoever calls this holds the install lock, so no
/// other copy is writing there. A file that cannot be removed is left. The install lock runs it as it is taken.
void remove_leftovers(const Store& store);

} // namespace appearance
