#pragma once

#include "game/pack/manifest.h"
#include "game/profile/store.h"

namespace game::pack {

/// Proves that no transaction is unfinished and that every `Replace` file of the applied pack, if there is one, is
/// intact. Takes no lock.
Result<void> verify_pack(const profile::Store& store, const Cancel& cancel);

/// Whether `path` is a regular file with the size and content of `file`.
Result<bool> holds(const fs::path& path, const PackFile& file, const Cancel& cancel);

} // namespace game::pack
