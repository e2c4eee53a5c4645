#pragma once

#include "game/auth/config.h"
#include "game/auth/identity.h"
#include "game/launch/plan.h"
#include "game/process/watch.h"

/// Starting the game. Play takes these steps, each of which reports its own progress and diagnostics:
///
///     auto plan = TRY(build_plan(manager, ram_gb, cancel, progress));
///     const auto player = TRY(identify_player(manager, account, cancel, progress));
///     const auto server = TRY(configured_server(manager));
///     const auto admission = TRY(admit_player(account, player, server, cancel, progress));
///     return run_game(manager, std::move(plan), account, admission, cancel, progress);
namespace game::launch {

/// A player whom the account service lets onto a server.
struct Admission {
    auth::Identity player;
    auth::Config server;
};

/// Asks the account service who is signed in.
Result<auth::Identity> identify_player(const profile::Store& store, auth::Account& account, const Cancel& cancel,
                                       const download::ProgressCallback& progress);

Result<auth::Config> configured_server(const profile::Store& store);

/// Refuses the developer test modes, then asks for a permit.
Result<Admission> admit_player(auth::Account& account, const auth::Identity& player, const auth::Config& server,
                               const Cancel& cancel, const download::ProgressCallback& progress);

/// Takes the install lock, puts the auth mod in place, opens the game's channel, starts the game and stays with it.
/// `process::started_title` is reported when its window is up. A stop kills the game; a shut-down leaves it running.
Result<process::Ending> run_game(const profile::Store& store, LaunchPlan plan, auth::Account& account,
                                 const Admission& admission, const Cancel& cancel,
                                 const download::ProgressCallback& progress);

} // namespace game::launch
