#pragma once

#include "game/cancel.h"
#include "game/download/progress.h"
#include "game/process/identity.h"
#include "platform/child.h"

namespace game::process {

/// The title of the progress report which says that the game's window is up.
inline constexpr std::string_view started_title = "Minecraft запущен";

/// The two ways in which a launch ends well.
enum class Ending {
    /// The game showed its window and later exited with status 0.
    Exited,
    /// The launcher is closing and leaves the game running.
    Detached,
};

/// Writes the marker of a game that has just been started. After an error the game is dead.
Result<ProcessIdentity> record_start(platform::Child& game, const fs::path& marker, const fs::path& log);

/// Waits for the game's window, reports `started_title`, and stays until the game ends or `cancel` is set. It never
/// kills the game. `log` is only named in errors.
Result<Ending> watch(platform::Child& game, const fs::path& log, const Cancel& cancel,
                     const download::ProgressCallback& progress,
                     std::chrono::milliseconds window_limit = std::chrono::minutes(5));

} // namespace game::process
