#pragma once

#include "base/stop.h"
#include "game/cancel.h"

#include <functional>
#include <thread>

namespace game {

/// Bounds a piece of cancellable work: `cancel()` is set when the time is up, or as soon as `parent` is.
///
///     const TimeLimit limit(cancel, 5s);
///     const auto update = check_update(manager, limit.cancel());
///     TRY(cancel.check());
class TimeLimit {
public:
    TimeLimit(const Cancel& parent, std::chrono::milliseconds duration);
    ~TimeLimit() { cancel_.request(CancelMode::Stop); }

    const Cancel& cancel() const { return cancel_; }

private:
    Cancel cancel_;
    base::StopCallback follow_parent_;
    base::Thread timer_;
};

} // namespace game
