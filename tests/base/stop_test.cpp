#include "base/stop.h"

#include "base/condition.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <unistd.h>

namespace base {
namespace {

using namespace std::chrono_literals;

TEST(Stop, ARequestRunsEachCallbackOnceWhereverItWasRegistered) {
    StopSource source;
    std::vector<int> ran;
    {
        const StopCallback before(source.get_token(), [&] { ran.push_back(1); });
        std::optional<StopCallback> gone(std::in_place, source.get_token(), [&] { ran.push_back(2); });
        gone.reset();

        EXPECT_TRUE(source.request_stop());
        EXPECT_FALSE(source.request_stop());
        EXPECT_TRUE(source.get_token().stop_requested());

        // Registered after the request, it runs at once.
        const StopCallback after(source.get_token(), [&] { ran.push_back(3); });
    }
    EXPECT_EQ(ran, (std::vector{1, 3}));

    // A token of no source is never stopped and takes a callback that never runs.
    const StopToken none;
    const StopCallback never(none, [&] { ran.push_back(4); });
    EXPECT_FALSE(none.stop_possible());
    EXPECT_FALSE(none.stop_requested());
    EXPECT_EQ(ran.size(), 2U);
}

TEST(Stop, AnEmptyCallbackIsNeverCalled) {
    StopSource source;
    bool ran = false;
    const StopCallback before(source.get_token(), std::function<void()>());
    const StopCallback other(source.get_token(), [&] { ran = true; });
    EXPECT_TRUE(source.request_stop());
    EXPECT_TRUE(ran);
    const StopCallback after(source.get_token(), std::function<void()>());
}

TEST(StopDeathTest, ACallbackThatThrowsEndsTheProgram) {
    const auto throwing = [] { throw std::runtime_error("thrown by a callback"); };
    EXPECT_DEATH(
        {
            StopSource source;
            const StopCallback callback(source.get_token(), throwing);
            source.request_stop();
        },
        "thrown by a callback");
    EXPECT_DEATH(
        {
            StopSource source;
            source.request_stop();
            const StopCallback callback(source.get_token(), throwing);
        },
        "thrown by a callback");
}

TEST(Stop, ACallbackThatEndsItsOwnRegistrationWhileRunning) {
    StopSource source;
    std::optional<StopCallback> self;
    bool ran = false;
    self.emplace(source.get_token(), [&] {
        ran = true;
        self.reset();
    });
    source.request_stop();
    EXPECT_TRUE(ran);
    EXPECT_FALSE(self);
}

TEST(Stop, AnEndedRegistrationWaitsForItsCallbackRunningElsewhere) {
    StopSource source;
    std::atomic<bool> entered = false;
    std::atomic<bool> leave = false;
    std::atomic<bool> finished = false;
    auto callback = std::make_unique<StopCallback>(source.get_token(), [&] {
        entered = true;
        while (!leave)
            std::this_thread::yield();
        finished = true;
    });
    auto requester = std::async(std::launch::async, [&] { source.request_stop(); });
    ASSERT_TRUE(support::eventually([&] { return entered.load(); }));

    auto ending = std::async(std::launch::async, [&] { callback.reset(); });
    EXPECT_EQ(ending.wait_for(50ms), std::future_status::timeout);
    leave = true;
    ending.get();
    EXPECT_TRUE(finished);
    requester.get();
}

TEST(Stop, AWaitEndsOnItsConditionOnAStopOrAtItsDeadline) {
    std::mutex mutex;
    ConditionVariable condition;
    bool ready = false;

    {
        StopSource source;
        auto waiting = std::async(std::launch::async, [&] {
            std::unique_lock lock(mutex);
            return condition.wait(lock, source.get_token(), [&] { return ready; });
        });
        EXPECT_EQ(waiting.wait_for(20ms), std::future_status::timeout);
        source.request_stop();
        EXPECT_FALSE(waiting.get());
    }
    {
        auto waiting = std::async(std::launch::async, [&] {
            std::unique_lock lock(mutex);
            return condition.wait_for(lock, StopToken(), 1h, [&] { return ready; });
        });
        {
            const std::scoped_lock lock(mutex);
            ready = true;
        }
        condition.notify_all();
        EXPECT_TRUE(waiting.get());
    }
    {
        std::unique_lock lock(mutex);
        ready = false;
        EXPECT_FALSE(condition.wait_for(lock, StopToken(), 5ms, [&] { return ready; }));
        // Stopped before the wait began.
        StopSource stopped;
        stopped.request_stop();
        EXPECT_FALSE(condition.wait(lock, stopped.get_token(), [&] { return ready; }));
    }
}

/// The caller's lock of a wait, which runs `let_go` once, the first time that the wait lets it go: the moment between
/// the caller's last look at its state and the start of the wait, in which a notification must not be lost.
class LockWithAMoment {
public:
    LockWithAMoment(std::mutex& mutex, std::function<void()> let_go) : mutex_(mutex), let_go_(std::move(let_go)) {}

    void lock() { mutex_.lock(); }
    void unlock() {
        mutex_.unlock();
        if (let_go_)
            std::exchange(let_go_, nullptr)();
    }

private:
    std::mutex& mutex_;
    std::function<void()> let_go_;
};

/// Whether the thread `id` of this process sleeps in the system, as one that waits for a lock does.
bool asleep(pid_t id) {
    std::ifstream stat("/proc/self/task/" + std::to_string(id) + "/stat");
    std::string line;
    std::getline(stat, line);
    const auto state = line.rfind(") ");
    return state != std::string::npos && state + 2 < line.size() && (line[state + 2] == 'S' || line[state + 2] == 'D');
}

TEST(Stop, AWaitMissesNoNotificationSentTheMomentItLetsTheCallersLockGo) {
    for (const auto& [one, with_deadline] : {std::pair(true, false), {false, false}, {true, true}, {false, true}}) {
        std::mutex mutex;
        ConditionVariable condition;
        bool ready = false;
        std::atomic<pid_t> notifier_id = 0;
        std::atomic<bool> notifying = false, notified = false;
        std::thread notifier;
        // In that moment another thread changes the state and notifies. A wait that keeps notifications out until it
        // has begun holds it up, asleep in its notification, until the wait begins; with any other it is done, and
        // the notification lost. The moment lasts until one or the other is seen.
        const auto notify = [&] {
            notifier = std::thread([&] {
                notifier_id = ::gettid();
                {
                    const std::scoped_lock changing(mutex);
                    ready = true;
                }
                notifying = true;
                one ? condition.notify_one() : condition.notify_all();
                notified = true;
            });
            EXPECT_TRUE(support::eventually([&] { return notified || (notifying && asleep(notifier_id)); }));
        };
        StopSource give_up;
        auto waiting = std::async(std::launch::async, [&] {
            LockWithAMoment lock(mutex, notify);
            lock.lock();
            const auto is_ready = [&] { return ready; };
            const bool woken = with_deadline ? condition.wait_for(lock, give_up.get_token(), 1h, is_ready)
                                             : condition.wait(lock, give_up.get_token(), is_ready);
            lock.unlock();
            return woken;
        });
        // Only a lost notification waits this long.
        const bool woken = waiting.wait_for(60s) == std::future_status::ready;
        give_up.request_stop();
        EXPECT_TRUE(waiting.get());
        notifier.join();
        ASSERT_TRUE(woken) << "the notification was lost (" << (one ? "one" : "all")
                           << (with_deadline ? ", with a deadline)" : ")");
    }
}

TEST(Stop, AWaiterWokenWhileItsNotifierHoldsTheCallersLockNeverHoldsTheNotifierUp) {
    // A notifier that holds the caller's lock notifies again and again. A waiter that took that lock back before it let
    // its own go would wait for the notifier while the notifier waited for it. The two run on threads that are let go,
    // on what they share, so that a test that finds them stuck fails and ends.
    struct Probe {
        std::mutex mutex;
        ConditionVariable condition;
        bool waiting = false;
        bool ready = false;
        std::promise<void> done;
    };
    for (int round = 0; round < 20; ++round) {
        const auto probe = std::make_shared<Probe>();
        auto done = probe->done.get_future();
        std::thread([probe] {
            std::unique_lock lock(probe->mutex);
            probe->condition.wait(lock, [&] { return std::exchange(probe->waiting, true) && probe->ready; });
            probe->done.set_value();
        }).detach();
        std::thread([probe, round] {
            std::unique_lock holding(probe->mutex);
            // Once the waiter has looked, it is asleep whenever this holds the lock.
            while (!probe->waiting) {
                holding.unlock();
                std::this_thread::yield();
                holding.lock();
            }
            probe->ready = true;
            for (int notification = 0; notification < 100; ++notification) {
                round % 2 == 0 ? probe->condition.notify_one() : probe->condition.notify_all();
                std::this_thread::yield();
            }
        }).detach();
        // Only a waiter and a notifier stuck on each other take this long.
        ASSERT_EQ(done.wait_for(60s), std::future_status::ready) << "stuck in round " << round;
    }
}

TEST(Stop, AThreadIsAskedToStopAndJoinedWhenItIsLetGo) {
    std::atomic<bool> saw_stop = false;
    {
        const Thread thread([&](const StopToken& stop) {
            while (!stop.stop_requested())
                std::this_thread::yield();
            saw_stop = true;
        });
    }
    EXPECT_TRUE(saw_stop);

    // Assigning a thread first stops and joins the one that was there.
    std::atomic<int> ended = 0;
    auto until_stopped = [&](const StopToken& stop) {
        std::mutex mutex;
        std::unique_lock lock(mutex);
        ConditionVariable().wait(lock, stop, [] { return false; });
        ++ended;
    };
    Thread thread(until_stopped);
    thread = Thread(until_stopped);
    EXPECT_EQ(ended, 1);
    thread = Thread([&] { ++ended; });
    thread.join();
    EXPECT_EQ(ended, 3);
}

} // namespace
} // namespace base
