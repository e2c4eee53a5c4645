#pragma once

#include "game/addon_formats/settings.h"

/// The game's lists of resource packs, in which a file appears as "file/<name>" and the last entry wins.
namespace appearance {

using PackList = std::vector<std::string>;

std::string pack_entry(std::string_view file_name);

/// The name of the file that an entry stands for; nothing for the packs of the game and of mods.
std::optional<std::string_view> entry_file(std::string_view entry);

bool entry_matches(std::string_view entry, std::string_view file_name);

/// The index of the last entry for this file.
std::optional<std::size_t> find_pack_entry(const PackList& list, std::string_view file_name);

void erase_pack_entries(PackList& list, std::string_view file_name);

/// Puts the pack on top unless it is on already. The game drops a pack made for another version unless it is also
/// listed as incompatible.
void enable_resource_pack(game::addon_formats::GameOptions& options, std::string_view file_name, bool compatible);

void disable_resource_pack(game::addon_formats::GameOptions& options, std::string_view file_name);

} // namespace appearance
