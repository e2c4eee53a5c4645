#pragma once

#include "game/addon_formats/kind.h"
#include "game/error.h"

#include <array>
#include <optional>
#include <vector>

namespace game::profile {
class Store;
}

/// The add-on manager: the resource packs, shader packs and mods that a player adds to the modpack.
namespace appearance {

namespace fs = std::filesystem;

using game::ErrorKind;
using game::fail;
using game::invalid;
using game::Result;
using game::profile::Store;

/// The modpack's own resource packs, lowest priority first. They are never listed, imported, replaced or removed.
inline constexpr std::array<std::string_view, 2> managed_resource_packs{"Copperline_Coin_Pack.zip",
                                                                        "Tavrelholm_Client_Fixes_P02.zip"};

/// The pack that is carried inside the launcher; the catalog lists it without a download.
inline constexpr std::string_view totem_id = "totem-korvash";
inline constexpr std::string_view totem_file_name = "Totem_Korvash.zip";

constexpr std::string_view extension(game::addon_formats::Kind kind) {
    return kind == game::addon_formats::Kind::Mod ? ".jar" : ".zip";
}

/// What the catalog says about an add-on for the sake of the filters.
struct Tags {
    bool recommended = false;
    bool animations = false;
    bool optimization = false;
    bool vr = false;
};

/// One add-on of the list: from the catalog, from the game folder, or both.
struct Item {
    /// The catalog's id, or for a file that the catalog does not know "<folder>:<file name in lower case>".
    std::string id;
    std::string title;
    std::string description;
    /// The link to the author's page; may be empty.
    std::string source;
    /// As it is spelt on disk, when the file exists.
    std::string file_name;
    /// The address of its picture.
    std::optional<std::string> image;
    Tags tags;
    bool installed = false;
    /// Whether the game uses it.
    bool enabled = false;
    bool removable = false;
    bool installable = false;
    game::addon_formats::Kind kind = game::addon_formats::Kind::ResourcePack;
};

struct Snapshot {
    /// In display order.
    std::vector<Item> items;
    /// Remarks that did not stop the list from being made.
    std::vector<std::string> notes;
};

} // namespace appearance
