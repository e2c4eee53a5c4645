#pragma once

#include "game/download/downloader.h"

#include <map>
#include <mutex>

namespace game::download {

/// The counters of one batch, which its downloads share. Changes are reported at most five times a second.
class Statistics {
public:
    Statistics(const std::vector<Job>& jobs, std::string title, ProgressCallback progress);

    /// Reports now, however recent the last report is.
    void report();

    /// The partial file of `target` is `length` bytes long, `received` of which have just come from the network.
    void advance(const fs::path& target, std::uint64_t length, std::uint64_t received);

    void done(const fs::path& target, std::uint64_t size);

private:
    using Clock = std::chrono::steady_clock;

    void emit_if_due();
    void emit();

    const std::optional<std::uint64_t> total_bytes_;
    const std::uint64_t total_files_;
    const std::string title_;
    const ProgressCallback progress_;
    const Clock::time_point started_ = Clock::now();

    std::mutex mutex_;
    Clock::time_point last_report_;
    std::map<fs::path, std::uint64_t> in_flight_;
    std::uint64_t completed_bytes_ = 0;
    std::uint64_t done_files_ = 0;
    std::uint64_t network_bytes_ = 0;
};

} // namespace game::download
