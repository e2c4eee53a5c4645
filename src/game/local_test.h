#pragma once

#include "game/error.h"

namespace game::local_test {

/// Fails when the environment asks for a developer test mode, of which this launcher has none.
Result<void> resolve();

} // namespace game::local_test
