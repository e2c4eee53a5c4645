#include "game/download/statistics.h"

#include "base/text.h"

#include <algorithm>

namespace game::download {
namespace {

constexpr std::chrono::milliseconds report_interval(200);

/// Keeps the first figure for the speed from being absurd.
constexpr double least_seconds = 0.1;

std::optional<std::uint64_t> total_size(const std::vector<Job>& jobs) {
    std::uint64_t total = 0;
    for (const auto& job : jobs)
        if (!job.size || __builtin_add_overflow(total, *job.size, &total))
            return std::nullopt;
    return total;
}

} // namespace

Statistics::Statistics(const std::vector<Job>& jobs, std::string title, ProgressCallback progress)
    : total_bytes_(total_size(jobs)), total_files_(jobs.size()), title_(std::move(title)),
      progress_(std::move(progress)) {}

void Statistics::report() {
    const std::scoped_lock lock(mutex_);
    emit();
}

void Statistics::advance(const fs::path& target, std::uint64_t length, std::uint64_t received) {
    const std::scoped_lock lock(mutex_);
    in_flight_[target] = length;
    network_bytes_ += received;
    emit_if_due();
}

void Statistics::done(const fs::path& target, std::uint64_t size) {
    const std::scoped_lock lock(mutex_);
    in_flight_.erase(target);
    completed_bytes_ += size;
    ++done_files_;
    emit_if_due();
}

void Statistics::emit_if_due() {
    if (Clock::now() - last_report_ >= report_interval)
        emit();
}

void Statistics::emit() {
    last_report_ = Clock::now();
    const double seconds = std::max(least_seconds, std::chrono::duration<double>(last_report_ - started_).count());
    Progress report{.total_bytes = total_bytes_,
                    .title = title_,
                    .done_bytes = completed_bytes_,
                    .done_files = done_files_,
                    .total_files = total_files_,
                    .bytes_per_second = static_cast<double>(network_bytes_) / seconds};
    for (const auto& [target, length] : in_flight_)
        report.done_bytes += length;
    if (!in_flight_.empty())
        report.detail = base::text::lossy_utf8(in_flight_.begin()->first.filename().native());
    if (progress_)
        progress_(std::move(report));
}

} // namespace game::download
