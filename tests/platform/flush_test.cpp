#include "platform/flush.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <ostream>
#include <vector>

namespace platform {

void PrintTo(FlushReach reach, std::ostream* out) {
    *out << (reach == FlushReach::Medium ? "medium" : reach == FlushReach::Barrier ? "barrier" : "drive");
}

namespace {

using enum FlushReach;

struct Case {
    const char* name;
    /// What the volume answers to each reach, in turn; a reach it has no more answers for succeeds.
    std::map<FlushReach, std::vector<int>> errors;
    std::vector<FlushReach> asked;
    int result;
};

TEST(Flush, GivesWayToANearerReachOnlyWhereTheVolumeRefusesOne) {
    const Case cases[] = {
        {"the medium taken", {}, {Medium}, 0},
        {"a network volume that takes a barrier", {{Medium, {ENOTSUP}}}, {Medium, Barrier}, 0},
        {"one that takes neither", {{Medium, {EINVAL}}, {Barrier, {EOPNOTSUPP}}}, {Medium, Barrier, Drive}, 0},
        {"nor fsync",
         {{Medium, {ENOTTY}}, {Barrier, {ENOTSUP}}, {Drive, {ENOTSUP}}},
         {Medium, Barrier, Drive},
         ENOTSUP},
        {"an error of the drive is no refusal", {{Medium, {EIO}}}, {Medium}, EIO},
        {"nor is a full disk behind a barrier", {{Medium, {ENOTSUP}}, {Barrier, {ENOSPC}}}, {Medium, Barrier}, ENOSPC},
        {"a signal asks again", {{Medium, {EINTR, EINTR}}}, {Medium, Medium, Medium}, 0},
    };
    const auto file = base::Descriptor::open("/dev/null", O_WRONLY);
    ASSERT_TRUE(file);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto errors = test.errors;
        std::vector<FlushReach> asked;
        const auto flushed = flush_as_far_as_taken(*file, [&](int descriptor, FlushReach reach) {
            EXPECT_EQ(descriptor, file->get());
            asked.push_back(reach);
            auto& answers = errors[reach];
            if (answers.empty())
                return 0;
            errno = answers.front();
            answers.erase(answers.begin());
            return -1;
        });
        EXPECT_EQ(asked, test.asked);
        EXPECT_EQ(flushed ? 0 : flushed.error().value(), test.result);
    }
}

} // namespace
} // namespace platform
