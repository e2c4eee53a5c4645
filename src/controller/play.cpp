#include "controller/play.h"

#include "controller/reconcile_appearance.h"
#include "game/client_defaults/seed.h"
#include "game/diagnostics.h"
#include "game/install/check.h"
#include "game/launch/session.h"
#include "game/pack/records.h"
#include "game/time_limit.h"

namespace game::controller {
namespace {

/// Only for the log: a client that has just been verified is never replaced on the way into the game.
Result<void> note_client_updates(const install::Manager& manager, const Cancel& cancel,
                                 const download::ProgressCallback& progress) {
    constexpr std::chrono::seconds patience(5);

    progress({.title = "Проверка обновлений клиента"});
    const auto receipt = TRY(pack::pack_receipt(manager));
    if (receipt) {
        diagnostics::record(manager, "updates.policy", json::Object{{"policy", "pinned_pack_manifest"}});
        return cancel.check();
    }

    const TimeLimit limit(cancel, patience);
    const auto update = install::check_update(manager, limit.cancel());
    TRY(cancel.check());
    if (update)
        diagnostics::record(
            manager, "updates.checked",
            json::Object{{"available_neoforge", json::to_value(*update)}, {"automatic_reinstall", false}});
    else
        diagnostics::record(manager, "updates.unavailable",
                            json::Object{{"policy", "keep_verified_client"}, {"timeout_seconds", patience.count()}});
    return {};
}

} // namespace

Result<void> play(const install::Manager& manager, auth::Account& account, int ram_gb, const Cancel& cancel,
                  const download::ProgressCallback& progress) {
    auto plan = TRY(launch::build_plan(manager, ram_gb, cancel, progress));
    TRY(note_client_updates(manager, cancel, progress));
    const auto player = TRY(launch::identify_player(manager, account, cancel, progress));
    const auto server = TRY(launch::configured_server(manager));
    TRY(reconcile_appearance(manager, cancel));
    client_defaults::seed_client_defaults(manager);
    const auto admission = TRY(launch::admit_player(account, player, server, cancel, progress));
    TRY(launch::run_game(manager, std::move(plan), account, admission, cancel, progress));
    return {};
}

} // namespace game::controller
