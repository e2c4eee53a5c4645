#pragma once

#include "game/error.h"

#include <filesystem>
#include <string_view>

/// What the launcher does to a client folder when the player asks for it, one request at a time. The tests set a
/// folder up with it in their own process, and run it in `tavrel-road` to kill it midway.
namespace crashes {

namespace fs = std::filesystem;

/// Runs one request on the client folder `root`, in the environment of this process, and returns what the window
/// would say. A request is "boot" (the launcher starts), "install", "updates" (the player looks for a new pack),
/// "play" (the player starts the game, and closes it once its window is up), "replace-pack=PATH" or
/// "replace-mod=PATH" (the player drops a file on the add-ons page and agrees to replace the one of that name),
/// "install-addon=ID" or "remove-mod=ID" (the player installs or removes an add-on of the catalog), "settings" (the
/// player changes the memory for the game) or "skin" (a new skin is confirmed and kept in the data folder). It fails
/// unless the request was carried out to its end.
game::Result<std::string> take_step(const fs::path& root, std::string_view step);

} // namespace crashes
