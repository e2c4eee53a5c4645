#pragma once

#include "game/profile/store.h"

namespace game::controller {

/// Lets the add-on manager catch up with a modpack that brings resource packs. Takes the install lock.
Result<void> reconcile_appearance(const profile::Store& store, const Cancel& cancel);

} // namespace game::controller
