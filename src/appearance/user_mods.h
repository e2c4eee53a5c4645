#pragma once

#include "appearance/ownership.h"

/// The mods that the player imported, "appearance-user-mods.json". The writers' callers hold the installation lock.
namespace appearance {

/// The SHA-256 of each JAR as it was imported, by its name in lower case.
using UserMods = std::map<std::string, std::string>;

/// Empty when there is no file. A JAR that `expect_user_mod` announced is among them once it lies in the mods folder
/// with the announced digest, whether or not a launcher that stopped midway recorded it. An announcement that cannot
/// be read announces nothing.
Result<UserMods> read_user_mods(const Store& store);

/// Announces, before a JAR of the player's goes into the mods folder as `file_name`, the digest that it arrives with,
/// so that it is theirs from the moment it lies there.
Result<void> expect_user_mod(const Store& store, std::string_view file_name, const std::string& sha256);

/// Gives up on what `expect_user_mod` announced, when the JAR did not go into place after all.
void abandon_expected_user_mod(const Store& store);

/// Adds the JAR that now lies at `jar`.
Result<void> record_user_mod(const Store& store, const fs::path& jar);

Result<void> forget_user_mod(const Store& store, std::string_view file_name);

/// Records for good what a launcher that stopped midway announced and did not record, or sets aside an announcement
/// that cannot be read; the sentence that tells the player so, in the second case. The caller holds the installation
/// lock.
Result<std::optional<std::string>> settle_user_mods(const Store& store);

/// Whether the player may replace or remove this JAR: it has a catalog mod's name, or it is their own import and
/// still as they imported it.
Result<bool> replaceable_user_mod(const Store& store, const PackOwnership& ownership, std::string_view file_name,
                                  const UserMods& user_mods);

} // namespace appearance
