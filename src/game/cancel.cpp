#include "game/cancel.h"

#include "base/condition.h"

#include <condition_variable>
#include <mutex>

namespace game {

void Cancel::request(CancelMode mode) const {
    CancelMode current = state_->mode;
    while (current < mode && !state_->mode.compare_exchange_weak(current, mode)) {
    }
    if (cancelled())
        state_->stop.request_stop();
}

Result<void> Cancel::check() const {
    if (cancelled())
        return fail(ErrorKind::Cancelled, "Операция отменена. Загруженные части сохранены.");
    return {};
}

Result<void> Cancel::sleep(std::chrono::milliseconds duration) const {
    std::mutex mutex;
    std::unique_lock lock(mutex);
    base::ConditionVariable().wait_for(lock, token(), duration, [] { return false; });
    return check();
}

} // namespace game
