#include "base/secret.h"

#include <gtest/gtest.h>

namespace base {
namespace {

TEST(Secret, LeavesNothingInTheObjectsItWasMovedFrom) {
    const auto holds_password = [](const auto& object) {
        return std::string_view(reinterpret_cast<const char*>(&object), sizeof object).contains("assword");
    };
    std::string text = "password";
    ASSERT_TRUE(holds_password(text)) << "a short string is expected to live inside its object";
    Secret first(std::move(text));
    Secret second(std::move(first));
    second.append(" that outgrows the object");

    EXPECT_EQ(second.view(), "password that outgrows the object");
    EXPECT_FALSE(holds_password(text));
    EXPECT_FALSE(holds_password(first));
    EXPECT_FALSE(holds_password(second));
}

} // namespace
} // namespace base
