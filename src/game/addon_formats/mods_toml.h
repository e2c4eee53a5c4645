#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game::addon_formats {

/// What the add-on check asks of a mod's "mods.toml" or "neoforge.mods.toml".
struct ModsToml {
    /// The `modId` of each table in the document's `mods`, with its escapes decoded as the game reads them.
    std::vector<std::string> mod_ids;
    /// Whether `mods` is a list of tables that each name a mod, in either form that TOML has for one: an array of
    /// tables, or an inline array as the wrappers of data packs write it.
    bool lists_mods = false;
};

/// Nothing when the document does not parse, which includes one nested deeper than any mod's metadata goes. Any
/// document ends in an answer, on a thread's stack as small as 512 KiB.
std::optional<ModsToml> read_mods_toml(std::string_view document);

} // namespace game::addon_formats
