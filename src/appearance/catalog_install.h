#pragma once

#include "appearance/outcome.h"
#include "appearance/ownership.h"
#include "game/cancel.h"

namespace appearance {

/// Downloads, verifies and places an add-on of the catalog, all of it or nothing, and never over another file. The
/// caller holds the installation lock. `cancel` ends a download; what is downloaded is installed to the end.
Result<Done> install_catalog_entry(const Store& store, const PackOwnership& ownership, std::string_view id,
                                   const game::Cancel& cancel);

} // namespace appearance
