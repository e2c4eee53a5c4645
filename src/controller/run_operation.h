#pragma once

#include "controller/operation.h"
#include "game/auth/account.h"
#include "game/download/progress.h"
#include "game/profile/store.h"

namespace game::controller {

/// What operations work with, and what they leave for the next one.
struct Context {
    auth::Account& account;
    /// Where the modpack is published; empty for a community without one.
    std::string manifest_url;
    /// The client folder, or why there is none.
    Result<profile::Store> store = profile::Store::user();
    /// The loader's version that `Updates` found and `Update` installs.
    std::optional<std::string> available_update;
    /// The latest operation selected another client folder.
    bool root_changed = false;
    /// Why the latest check of the client's files failed, kept until a check of them passes: a pack that was fetched
    /// again says nothing of the rest of the client.
    std::optional<std::string> damage;
};

ClientInfo client_info(const profile::Store& store, const profile::GameProfile& profile);

/// Performs `operation` on the calling thread. `Play` returns only when the game has ended or the launcher is closing.
Result<Outcome> run_operation(const Operation& operation, Context& context, const Cancel& cancel,
                              const download::ProgressCallback& progress);

} // namespace game::controller
