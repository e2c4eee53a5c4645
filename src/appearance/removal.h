#pragma once

#include "appearance/outcome.h"
#include "appearance/ownership.h"

namespace appearance::remote_addons {

/// Takes an add-on out of the game; a catalog mod takes with it the libraries that only it needed. Nothing is deleted:
/// the files move to the profile's backups, and move back if a later step fails. The caller holds the installation
/// lock.
Result<Done> remove(const Store& store, const PackOwnership& ownership, game::addon_formats::Kind kind,
                    const std::string& id);

} // namespace appearance::remote_addons
