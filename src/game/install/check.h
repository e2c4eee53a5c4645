#pragma once

#include "game/install/manager.h"

namespace game::install {

/// Takes the install lock, prepares Java and rehashes every recorded file; the first damaged one is named with the
/// kind `Integrity`. The profile that is returned has an installation, and the prepared Java in `java_override`.
Result<profile::GameProfile> check_files(const Manager& manager, const Cancel& cancel,
                                         const download::ProgressCallback& progress);

/// The loader's version to reinstall with: a newer stable one, or the installed one when the publisher has changed
/// the game's version document. None when the client is current. Takes no lock and writes nothing.
Result<std::optional<std::string>> check_update(const Manager& manager, const Cancel& cancel);

} // namespace game::install
