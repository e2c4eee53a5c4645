#pragma once

#include "base/stop.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace base {

/// A condition variable whose waits also end when a stop is requested.
class ConditionVariable {
public:
    void notify_one() {
        const std::lock_guard inner(mutex_);
        condition_.notify_one();
    }
    void notify_all() {
        const std::lock_guard inner(mutex_);
        condition_.notify_all();
    }

    template <class Lock, class Predicate>
    void wait(Lock& lock, Predicate ready) {
        wait(lock, StopToken(), std::move(ready));
    }

    /// Waits until `ready` holds or a stop is requested of `stop`; returns `ready()`.
    template <class Lock, class Predicate>
    bool wait(Lock& lock, const StopToken& stop, Predicate ready) {
        return wait_while_not(lock, stop, ready, [this](auto& inner) {
            condition_.wait(inner);
            return true;
        });
    }

    /// Waits until `ready` holds, a stop is requested or `deadline` passes; returns `ready()`.
    template <class Lock, class Clock, class Duration, class Predicate>
    bool wait_until(Lock& lock, const StopToken& stop, const std::chrono::time_point<Clock, Duration>& deadline,
                    Predicate ready) {
        return wait_while_not(lock, stop, ready, [this, &deadline](auto& inner) {
            return condition_.wait_until(inner, deadline) == std::cv_status::no_timeout;
        });
    }

    template <class Lock, class Rep, class Period, class Predicate>
    bool wait_for(Lock& lock, const StopToken& stop, const std::chrono::duration<Rep, Period>& duration,
                  Predicate ready) {
        return wait_until(lock, stop, std::chrono::steady_clock::now() + duration, std::move(ready));
    }

    template <class Lock, class Rep, class Period, class Predicate>
    bool wait_for(Lock& lock, const std::chrono::duration<Rep, Period>& duration, Predicate ready) {
        return wait_for(lock, StopToken(), duration, std::move(ready));
    }

private:
    /// Sleeps with `sleep` for as long as `ready` does not hold, no stop is requested and `sleep`, which is given the
    /// inner lock, answers that it may sleep again; returns `ready()`.
    template <class Lock, class Predicate, class Sleep>
    bool wait_while_not(Lock& lock, const StopToken& stop, Predicate& ready, Sleep sleep) {
        const StopCallback wake(stop, [this] { notify_all(); });
        while (!ready()) {
            const bool may_sleep_again =
                sleep_unlocked(lock, [&stop, &sleep](auto& inner) { return !stop.stop_requested() && sleep(inner); });
            if (!may_sleep_again)
                return ready();
        }
        return true;
    }

    // Holding the inner mutex from before `lock` is let go until the wait begins, so that a notification sent after
    // the caller's last look at its state cannot be lost; let go again before `lock` is taken back, so that a
    // notifier holding `lock` never waits for it.
    template <class Lock, class Sleep>
    bool sleep_unlocked(Lock& lock, Sleep&& sleep) {
        std::unique_lock inner(mutex_);
        lock.unlock();
        const bool result = sleep(inner);
        inner.unlock();
        lock.lock();
        return result;
    }

    std::mutex mutex_;
    std::condition_variable condition_;
};

} // namespace base
