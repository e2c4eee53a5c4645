#pragma once

#include "game/install/manager.h"

namespace game::install {

/// Takes the install lock, prepares Java and rehashes every recorded file; the first damaged one is named with the
/// kind `Integrity`. The profile that is returned has an installation, and the prepared Java in `java_override`.
Result<profile::GameProfile> check_files(const Manager& manager, const Cancel& cancel,
                                         const download::ProgressCallback& progress);

/// Rehashes every recorded file of `installation`, its assets and the applied pack, on all cores; the first damaged
/// one in list order is named with the kind `Integrity`. The caller holds the install lock.
Result<void> verify_files(const Manager& manager, const profile::Installation& installation, const Cancel& cancel,
                          const download::ProgressCallback& progress);

/// The loader's version to reinstall with: a newer stable one, or the installed one when the publisher has changed
/// the game's version document. None when the client is current. Takes no lock and writes nothing.
Result<std::optional<std::string>> check_update(const Manager& manager, const Cancel& cancel);

} // namespace game::install
