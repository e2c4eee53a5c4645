#pragma once

#include "game/ipc/channel.h"
#include "game/launch/plan.h"
#include "game/process/watch.h"

namespace game::launch {

/// Starts the JVM of a final plan for `player`, binds `channel` to it and watches it. After an error the game is dead
/// and its marker gone. The game holds `lock` as its standard input, so the client stays locked while it runs, even
/// after the launcher has quit.
Result<process::Ending> start_game(const profile::Store& store, const LaunchPlan& plan, const auth::Identity& player,
                                   const install::Lock& lock, ipc::Channel& channel, const Cancel& cancel,
                                   const download::ProgressCallback& progress);

} // namespace game::launch
