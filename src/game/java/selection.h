#pragma once

#include "game/java/runtime.h"

/// Which Java the launcher uses. Finding none is an answer, not an error.
namespace game::java {

/// The first suitable runtime of the system: its own choice, then `JAVA_HOME`, then `PATH`.
Result<std::optional<Runtime>> discover(const Cancel& cancel);

/// The first that works of: the saved choice, the managed runtime, the installation's runtime, the system's.
Result<std::optional<Runtime>> locate(const profile::Store& store, const profile::GameProfile& profile,
                                      const Cancel& cancel);

enum class Search {
    /// In the order of `locate`.
    SavedFirst,
    /// A runtime of the system wins, and ends the player's preference for another.
    SystemFirst,
};

/// Finds a runtime and saves it in the profile. The caller holds the install lock.
Result<std::optional<Runtime>> find(const profile::Store& store, Search search, const Cancel& cancel);

/// Makes `runtime` the profile's `java_override` and logs the selection.
Result<void> persist(const profile::Store& store, const Runtime& runtime);

void log_selection(const profile::Store& store, const Runtime& runtime);

} // namespace game::java
