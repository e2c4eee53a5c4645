#pragma once

#include "base/json_record.h"
#include "game/error.h"

#include <optional>

#include <sys/types.h>

/// The game's process: telling it from any other, watching it, and finding it again after the launcher has quit.
namespace game::process {

/// Names one process for its whole life. A pid alone does not, since the system reuses them.
struct ProcessIdentity {
    pid_t pid = 0;
    std::uint64_t started_seconds = 0;
    std::uint64_t started_micros = 0;

    /// Fails unless the process is running.
    static Result<ProcessIdentity> of(pid_t pid);

    bool alive() const;

    bool operator==(const ProcessIdentity&) const = default;

    static constexpr json::Record json_record{"ProcessIdentity", json::UnknownKeys::Ignore, json::ArrayForm::Accept};
    static void json_fields(auto& self, auto& field) {
        field("pid", self.pid);
        field("started_seconds", self.started_seconds);
        field("started_micros", self.started_micros);
    }
};

/// The file in the client folder `root` that exists while a game started from there may be running.
Result<fs::path> marker_path(const fs::path& root);

/// Records a running process in the marker.
Result<ProcessIdentity> write_marker(const fs::path& marker, pid_t pid);

/// The game that an earlier launcher left running in the client folder `root`. A stale or damaged marker gives none.
Result<std::optional<ProcessIdentity>> attached(const fs::path& root);

} // namespace game::process
