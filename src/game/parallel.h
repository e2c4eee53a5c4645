#pragma once

#include "game/cancel.h"

#include <functional>

namespace game {

/// Runs `work(index)` for every index below `count` on all cores. The calling thread takes the outcomes in order: it
/// calls `done(index)` after each success and stops everything at the first failure.
Result<void> in_parallel(
    std::size_t count, const Cancel& cancel, const std::function<Result<void>(std::size_t)>& work,
    const std::function<void(std::size_t)>& done = [](std::size_t) {});

} // namespace game
