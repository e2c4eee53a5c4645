#pragma once

#include "appearance/catalog.h"
#include "appearance/ownership.h"

#include <set>
#include <variant>

/// The one place where resource packs are switched and ordered.
namespace appearance {

/// "appearance.json": what the player wants of the catalog's resource packs, by catalog id.
struct Manifest {
    /// The packs that have been put into effect once, after which the game's own list is the truth.
    std::set<std::string> introduced;
    /// On or off, also for a pack that is not installed yet.
    std::map<std::string, bool> resource;

    bool operator==(const Manifest&) const = default;
};

/// Empty when there is no file.
Result<Manifest> read_manifest(const Store& store);

struct SetResourcePacks {
    std::vector<std::string> ids;
    bool enabled;
};

/// Swaps an active pack with the nearest one that may be moved; up is towards a higher priority.
struct MoveResourcePack {
    std::string id;
    bool up;
};

/// Turns every catalog pack off.
struct ResetResourcePacks {};

/// Introduces the catalog packs that the modpack has delivered.
struct Reconcile {};

/// Introduces a catalog pack that has just been installed.
struct IntroducePack {
    catalog::Entry entry;
    bool compatible;
};

using ManifestChange = std::variant<SetResourcePacks, MoveResourcePack, ResetResourcePacks, Reconcile, IntroducePack>;

/// Makes the change in "options.txt" and "appearance.json", in both or in neither, and puts the intact managed packs
/// on top. The caller holds the installation lock.
Result<void> apply_manifest(const Store& store, const PackOwnership& ownership, const ManifestChange& change);

} // namespace appearance
