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
        const StopCallback wake(stop, [this] { notify_all(); });
        while (!ready()) {
            const bool stopped = block(lock, [this, &stop](auto& inner) {
                if (stop.stop_requested())
                    return false;
                condition_.wait(inner);
                return true;
            });
            if (!stopped)
                return ready();
        }
        return true;
    }

    /// Waits until `ready` holds, a stop is requested or `deadline` passes; returns `ready()`.
    template <class Lock, class Clock, class Duration, class Predicate>
    bool wait_until(Lock& lock, const StopToken& stop, const std::chrono::time_point<Clock, Duration>& deadline,
                    Predicate ready) {
        const StopCallback wake(stop, [this] { notify_all(); });
        while (!ready()) {
            const bool waiting = block(lock, [this, &stop, &deadline](auto& inner) {
                return !stop.stop_requested() && condition_.wait_until(inner, deadline) == std::cv_status::no_timeout;
            });
            if (!waiting)
                return ready();
        }
        return true;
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
    // Holding the inner mutex from before `lock` is let go until the wait begins, so that a notification sent after
    // the caller's last look at its state cannot be lost; let go again before `lock` is taken back, so that a
    // notifier holding `lock` never waits for it.
    template <class Lock, class Block>
    bool block(Lock& lock, Block&& wait) {
        std::unique_lock inner(mutex_);
        lock.unlock();
        const bool result = wait(inner);
        inner.unlock();
        lock.lock();
        return result;
    }

    std::mutex mutex_;
    std::condition_variable condition_;
};

} // namespace base
