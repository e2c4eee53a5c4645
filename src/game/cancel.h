#pragma once

#include "base/stop.h"
#include "game/error.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace game {

enum class CancelMode : std::uint8_t {
    Run = 0,
    /// The player stopped the operation.
    Stop = 1,
    /// The launcher is closing.
    Shutdown = 2,
};

/// The cancellation handle of one operation. Copies share one state and any thread may use them. A handle is never
/// reset: the next operation gets a fresh one.
class Cancel {
public:
    /// Cancels the work and wakes every wait. A shut-down outranks a stop, whichever comes first.
    void request(CancelMode mode) const;

    CancelMode mode() const { return state_->mode; }
    bool cancelled() const { return mode() != CancelMode::Run; }

    /// Fails with `Cancelled` once the work is cancelled.
    Result<void> check() const;

    /// Waits for `duration`, or fails as `check` does as soon as the work is cancelled.
    Result<void> sleep(std::chrono::milliseconds duration) const;

    /// For waits of other kinds, which wake themselves through a `base::StopCallback`.
    base::StopToken token() const { return state_->stop.get_token(); }

private:
    struct State {
        std::atomic<CancelMode> mode = CancelMode::Run;
        base::StopSource stop;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

} // namespace game
