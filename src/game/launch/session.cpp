#include "game/launch/session.h"

#include "game/diagnostics.h"
#include "game/launch/auth_mod.h"
#include "game/launch/start.h"
#include "game/local_test.h"

namespace game::launch {

Result<auth::Identity> identify_player(const profile::Store& store, auth::Account& account, const Cancel& cancel,
                                       const download::ProgressCallback& progress) {
    progress({.title = "Проверка сессии Tavrel"});
    auto player = TRY(auth::request_identity(account, cancel));
    diagnostics::record(
        store, "tavrel.identity.ready",
        json::Object{{"user_id", player.user_id}, {"game_uuid", player.game_uuid}, {"nickname", player.nickname}});
    return player;
}

Result<auth::Config> configured_server(const profile::Store& store) {
    auto server = TRY(auth::Config::load());
    diagnostics::record(store, "tavrel.server.configured",
                        json::Object{{"server_id", server.server_id}, {"address", server.address}});
    return server;
}

Result<Admission> admit_player(auth::Account& account, const auth::Identity& player, const auth::Config& server,
                               const Cancel& cancel, const download::ProgressCallback& progress) {
    TRY(local_test::resolve());
    progress({.title = "Получение разрешения Tavrel Game Auth"});
    auto permit = TRY(auth::request_permit(account, player, server.server_id, cancel));
    return Admission{std::move(permit.identity), server};
}

Result<process::Ending> run_game(const profile::Store& store, LaunchPlan plan, auth::Account& account,
                                 const Admission& admission, const Cancel& cancel,
                                 const download::ProgressCallback& progress) {
    const auto& [player, server] = admission;
    const install::Lock lock = TRY(install::lock(store));
    const fs::path bootstrap = TRY(install_auth_mod(store));
    const auto channel = TRY(ipc::Channel::open(account, player, server, cancel));
    TRY(route_through_bootstrap(plan, store, bootstrap, server.address));
    TRY(write_plan(store, plan));
    diagnostics::record(
        store, "tavrel.launch.authorized",
        json::Object{{"server", server.address}, {"game_uuid", player.game_uuid}, {"official_credentials", false}});
    return start_game(store, plan, player, lock, *channel, cancel, progress);
}

} // namespace game::launch
