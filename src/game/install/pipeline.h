#pragma once

#include "game/install/manager.h"

namespace game::install {

/// Installs, completes or repairs the client under the install lock and returns the saved profile.
///
/// The loader's version is `neoforge`, else the profile's, else the newest stable one. The new installation is built
/// beside the old one and takes its place only when it is whole. Until then the profile is `pending`; after a failure
/// it stays so, with the message in `last_error`, and the next run goes on with what was already fetched, a client
/// that was renamed into place but never recorded too.
Result<profile::GameProfile> run_install(const Manager& manager, const std::optional<std::string>& neoforge,
                                         const Cancel& cancel, const download::ProgressCallback& progress);

} // namespace game::install
