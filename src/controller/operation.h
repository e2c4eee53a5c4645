#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace game::controller {

/// What the main button offers. The numbers appear in the diagnostics log.
enum class State {
    NotInstalled = 1,
    Working,
    Ready,
    Failed,
    Paused,
    UpdateAvailable,
    Running,
};

/// One piece of game work, run to its end before the next begins.
struct Operation {
    enum class Kind {
        /// Finds out how things stand, once at start-up.
        Boot,
        /// Looks for a new modpack in the background.
        PackPoll,
        Install,
        /// The first installation, into `folder`.
        InstallAt,
        Verify,
        Repair,
        /// Looks for updates at the player's request.
        Updates,
        Update,
        Play,
        /// Moves to the client in `folder`, with `java` if the player named one.
        Apply,
        FindJava,
        GameFolder,
        Logs,
        Clean,
    };

    Kind kind;
    std::filesystem::path folder;
    std::optional<std::filesystem::path> java;
    /// The game's heap, for `Play`.
    int ram_gb = 0;

    /// For the diagnostics log.
    std::string_view name() const;
};

/// The state with its status line.
struct Standing {
    State state = State::NotInstalled;
    std::string status;

    bool operator==(const Standing&) const = default;
};

/// The client folder and its Java, as the settings show them.
struct ClientInfo {
    std::string folder;
    std::string java_path;
};

/// What a successful operation has to say.
struct Outcome {
    /// None when the operation leaves the standing as it found it.
    std::optional<Standing> standing;
    std::string message;
    std::string pack_status;
    /// Present when the profile was read again.
    std::optional<ClientInfo> client;
};

} // namespace game::controller
