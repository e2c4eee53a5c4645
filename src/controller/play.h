#pragma once

#include "game/auth/account.h"
#include "game/download/progress.h"
#include "game/install/manager.h"

namespace game::controller {

/// Starts the installed client as the signed-in player and stays until the game ends or the launcher closes.
Result<void> play(const install::Manager& manager, auth::Account& account, int ram_gb, const Cancel& cancel,
                  const download::ProgressCallback& progress);

} // namespace game::controller
