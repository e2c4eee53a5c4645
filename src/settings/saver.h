#pragma once

#include "base/condition.h"
#include "base/stop.h"
#include "game/error.h"
#include "settings/settings.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace settings {

/// The thread that writes the settings file. Of the snapshots that arrive within 200 ms only the last is written.
class Saver {
public:
    /// Called on the saver's thread after each write.
    using Report = std::function<void(int sequence, const game::Result<>& result)>;

    /// Destruction writes a waiting snapshot at once, and waits for that.
    Saver(std::filesystem::path file, Report report);

    void save(const Settings& settings, int sequence);

private:
    struct Snapshot {
        Settings settings;
        int sequence;
    };

    void run(const base::StopToken& stop);
    std::optional<Snapshot> next_snapshot(const base::StopToken& stop);

    std::filesystem::path file_;
    Report report_;
    std::mutex mutex_;
    base::ConditionVariable wake_;
    std::optional<Snapshot> waiting_;
    base::Thread thread_;
};

} // namespace settings
