#include "base/stop.h"

#include "base/condition.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <optional>
#include <stdexcept>
#include <vector>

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
