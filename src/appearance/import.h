#pragma once

#include "appearance/catalog.h"
#include "appearance/outcome.h"
#include "appearance/ownership.h"

namespace appearance {

struct Import {
    fs::path source;
    game::addon_formats::Kind kind;
    /// Whether the player has agreed that a file of the same name be replaced.
    bool replace = false;
    /// The catalog entry that this is the file of. It then gets the entry's file name.
    std::optional<catalog::Entry> entry;
};

/// Checks an archive and copies it into the game folder. A file that it replaces is saved in the profile first, and
/// after a failure the folder holds what it held before. The caller holds the installation lock.
Outcome import_zip(const Store& store, const PackOwnership& ownership, const Import& import);

} // namespace appearance
