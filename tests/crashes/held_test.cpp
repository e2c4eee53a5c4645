#include "held.h"

#include "platform/child.h"
#include "support/files.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

/// Holds the road at its point and lets it go to its end, round after round, until `met` finds in a round what the
/// test looks for: a road that may or may not show it in one round shows it within a few.
testing::AssertionResult holds_until(const std::vector<std::string>& options,
                                     const std::function<bool(const Held&)>& met) {
    constexpr int rounds = 50;
    for (int round = 0; round < rounds; ++round) {
        const support::TempDir folder;
        Held held("a file named there", [&] { return fs::exists(folder / "there"); });
        auto road = start(folder, options);
        held.take(road.pid());
        if (!held.reached())
            return testing::AssertionFailure() << "round " << round << ": " << held.missed().value_or("the road ended");
        if (fs::exists(folder / "here"))
            return testing::AssertionFailure() << "round " << round << ": the road ran past its point";
        held.let_go();
        const auto status = road.wait_for(stopping).value();
        if (!status || !status->success())
            return testing::AssertionFailure()
                   << "round " << round << ": the road ended with " << (status ? status->text() : "no end in time");
        if (met(held))
            return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "no round of " << rounds << " showed it";
}

// Workers end while the tracer stops the road's threads at the point: the tracer waits for what is left.
TEST(Held, HoldsARoadWhoseOtherThreadEndsAsItGetsThere) {
    EXPECT_TRUE(holds_until({}, [](const Held& held) { return held.ends_while_holding() > 0; }));
}

// Threads that start and end as fast as they can: the first stop and the end of one may both come before the news of
// its start, which then tells of a thread that is no more.
TEST(Held, HoldsARoadWhoseThreadsEndBeforeTheNewsOfTheirStart) {
    EXPECT_TRUE(holds_until({"--crowd"}, [](const Held& held) { return held.ends_before_their_start() > 0; }));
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
