#include "held.h"

#include "platform/child.h"
#include "support/files.h"

#include <gtest/gtest.h>

namespace crashes {
namespace {

namespace fs = std::filesystem;

platform::Child start(const support::TempDir& folder, std::vector<std::string> options = {}) {
    options.insert(options.begin(), folder.path());
    return platform::Child::spawn({.program = THREADS_PROGRAM,
                                   .arguments = std::move(options),
                                   .own_process_group = true,
                                   .kill_on_destruction = true})
        .value();
}

// The worker ends while the tracer stops the road's threads at the point: the tracer waits for what is left. Rounds go
// on until the tracer has met that.
TEST(Held, HoldsARoadWhoseOtherThreadEndsAsItGetsThere) {
    int met = 0, round = 0;
    for (; round < 50 && met == 0; ++round) {
        const support::TempDir folder;
        Held held("a file named there", [&] { return fs::exists(folder / "there"); });
        auto road = start(folder);
        held.take(road.pid());
        ASSERT_TRUE(held.reached()) << "round " << round << ": " << held.missed().value_or("the road ended");
        EXPECT_FALSE(fs::exists(folder / "here"));
        held.let_go();
        const auto status = road.wait_for(stopping).value();
        ASSERT_TRUE(status && status->success()) << "round " << round;
        met += held.ends_while_holding();
    }
    EXPECT_GT(met, 0) << "in " << round << " rounds the worker never ended as the road was held";
}

// Threads that start and end as fast as they can: the first stop and the end of one may both come before the news of
// its start, which then tells of a thread that is no more. Rounds go on until the tracer has met that.
TEST(Held, HoldsARoadWhoseThreadsEndBeforeTheNewsOfTheirStart) {
    int met = 0, round = 0;
    for (; round < 100 && met == 0; ++round) {
        const support::TempDir folder;
        Held held("a file named there", [&] { return fs::exists(folder / "there"); });
        auto road = start(folder, {"--crowd"});
        held.take(road.pid());
        ASSERT_TRUE(held.reached()) << "round " << round << ": " << held.missed().value_or("the road ended");
        held.let_go();
        const auto status = road.wait_for(stopping).value();
        ASSERT_TRUE(status && status->success()) << "round " << round;
        met += held.ends_before_their_start();
    }
    EXPECT_GT(met, 0) << "in " << round << " rounds no thread of the road ended before the news of its start";
}

TEST(Held, KillsARoadThatIsNotHeldInTimeAndSaysWhatItWaitedFor) {
    const support::TempDir folder;
    Held held(
        "a file named nowhere", [&] { return fs::exists(folder / "nowhere"); }, 1s);
    auto road = start(folder, {"--stay"});
    held.take(road.pid());
    EXPECT_FALSE(held.reached());
    EXPECT_EQ(held.missed(), "the road to reach a file named nowhere");
    const auto status = road.wait_for(stopping).value();
    ASSERT_TRUE(status);
    EXPECT_EQ(status->signal, SIGKILL);
}

} // namespace
} // namespace crashes
