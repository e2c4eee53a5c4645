#pragma once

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

    void run(const std::stop_token& stop);
    std::optional<Snapshot> next_snapshot(const std::stop_token& stop);

    std::filesystem::path file_;
    Report report_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Snapshot> waiting_;
    std::jthread thread_;
};

} // namespace settings
