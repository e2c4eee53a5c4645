#include "settings/saver.h"

#include "base/stop.h"
#include "game/files.h"

namespace settings {

using namespace std::chrono_literals;

Saver::Saver(std::filesystem::path file, Report report)
    : file_(std::move(file)), report_(std::move(report)), thread_(std::bind_front(&Saver::run, this)) {}

void Saver::save(const Settings& settings, int sequence) {
    const std::scoped_lock lock(mutex_);
    waiting_ = {settings, sequence};
    wake_.notify_one();
}

void Saver::run(const base::StopToken& stop) {
    while (const auto snapshot = next_snapshot(stop))
        report_(snapshot->sequence, game::files::write_json(file_, snapshot->settings));
}

/// Nothing only once stopped with nothing left to write.
std::optional<Saver::Snapshot> Saver::next_snapshot(const base::StopToken& stop) {
    std::unique_lock lock(mutex_);
    wake_.wait(lock, stop, [this] { return waiting_.has_value(); });
    wake_.wait_for(lock, stop, 200ms, [] { return false; });
    return std::exchange(waiting_, std::nullopt);
}

} // namespace settings
