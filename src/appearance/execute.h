#pragma once

#include "appearance/manifest.h"
#include "appearance/outcome.h"
#include "appearance/selection.h"
#include "base/descriptor.h"

/// Every change that the add-ons page can ask for.
namespace appearance {

struct ApplySelection {
    std::vector<std::string> ids;
    game::addon_formats::Kind kind;
    SelectionAction action;
};

struct ImportZip {
    fs::path path;
    game::addon_formats::Kind kind;
    bool replace = false;
};

/// A file that the player fetched by hand for an entry of the catalog.
struct ImportForEntry {
    std::string id;
    fs::path path;
    bool replace = false;
};

struct InstallEntry {
    std::string id;
};

struct SetResourcePack {
    std::string id;
    bool enabled;
};

/// Without an id, shaders are turned off.
struct SelectShader {
    std::optional<std::string> id;
};

/// Removes a shader pack.
struct RemoveAddon {
    std::string id;
};

using Request = std::variant<ApplySelection, ImportZip, ImportForEntry, InstallEntry, SetResourcePack, SelectShader,
                             RemoveAddon, ResetResourcePacks, MoveResourcePack>;

/// Runs a request under the installation lock, failing with `Busy` when that is taken. Even a failure may have changed
/// the folders: the add-ons of a selection that were done stay done. `cancel` ends downloads and nothing else.
Outcome execute(const Store& store, const Request& request, const game::Cancel& cancel = {});

/// The installation lock, once it is certain that no folder of the layout is a link.
Result<base::Descriptor> take_install_lock(const Store& store);

/// The game folder now in force, which must be `expected` when a request was made with a certain one in view.
Result<Store> resolve_store(const std::optional<fs::path>& expected);

} // namespace appearance
