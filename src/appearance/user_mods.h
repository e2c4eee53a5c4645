#pragma once

#include "appearance/ownership.h"

/// The mods that the player imported, "appearance-user-mods.json". The writers' callers hold the installation lock.
namespace appearance {

/// The SHA-256 of each JAR as it was imported, by its name in lower case.
using UserMods = std::map<std::string, std::string>;

/// Empty when there is no file.
Result<UserMods> read_user_mods(const Store& store);

/// Adds the JAR that now lies at `jar`.
Result<void> record_user_mod(const Store& store, const fs::path& jar);

Result<void> forget_user_mod(const Store& store, std::string_view file_name);

/// Whether the player may replace or remove this JAR: it has a catalog mod's name, or it is their own import and
/// still as they imported it.
Result<bool> replaceable_user_mod(const Store& store, const PackOwnership& ownership, std::string_view file_name,
                                  const UserMods& user_mods);

} // namespace appearance
