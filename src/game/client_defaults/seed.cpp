#include "game/client_defaults/seed.h"

#include "game/auth/config.h"
#include "game/diagnostics.h"
#include "game/install/manager.h"

namespace game::client_defaults {

namespace {

std::string_view log_state(const Result<SeedOutcome>& outcome) {
    if (!outcome)
        return "unavailable_or_invalid";
    return *outcome == SeedOutcome::Updated ? "updated" : "preserved";
}

} // namespace

void seed_client_defaults(const profile::Store& store) {
    const Result<install::Lock> lock = install::lock(store);
    if (!lock) {
        diagnostics::record(store, "client_defaults.skipped", json::Object{{"reason", name(lock.error().kind)}});
        return;
    }
    const std::string_view options = log_state(seed_options(store.game_dir()));
    const Result<auth::Config> config = auth::Config::load();
    const std::string_view servers =
        config ? log_state(seed_server_list(store.game_dir(), *config)) : "server_not_configured";
    diagnostics::record(store, "client_defaults.checked", json::Object{{"options", options}, {"servers", servers}});
}

} // namespace game::client_defaults
