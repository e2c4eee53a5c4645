#pragma once

#include "appearance/model.h"
#include "game/pack/manifest.h"

namespace appearance {

/// The files of the community's modpack, which the manager leaves alone.
struct PackOwnership {
    /// By their relative path in lower case.
    using Files = std::map<std::string, game::pack::PackFile>;

    Files applied;
    Files pending;

    /// Whether the applied or the pending pack has this file.
    bool owns(game::addon_formats::Kind kind, std::string_view file_name) const;

    /// The applied pack's record of this file, or null.
    const game::pack::PackFile* applied_file(game::addon_formats::Kind kind, std::string_view file_name) const;

    /// Whether the pack owns the file and the catalog does not offer it, so that the player may not even switch it.
    bool controls(game::addon_formats::Kind kind, std::string_view file_name) const;
};

Result<PackOwnership> read_pack_ownership(const Store& store);

/// Fails for a name under which the player may neither add, replace nor remove a file.
Result<void> refuse_managed_name(const PackOwnership& ownership, game::addon_formats::Kind kind,
                                 std::string_view file_name);

} // namespace appearance
