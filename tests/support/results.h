#pragma once

#include <gmock/gmock.h>

#include <stdexcept>
#include <string>

/// Checks on a `std::expected` whose error has a `message`.
namespace support {

/// `ASSERT_TRUE(succeeded(result))` prints the error's message when there is one.
testing::AssertionResult succeeded(const auto& result) {
    if (result)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << result.error().message;
}

/// The value of a result that the test cannot go on without.
auto must(auto result) {
    if (!result)
        throw std::runtime_error(result.error().message);
    return std::move(result).value();
}

/// The error of a result that the test expects to have failed. One that succeeded has no error to read, and ends the
/// test with a message instead.
auto error_of(auto result) {
    if (result)
        throw std::runtime_error("it succeeded");
    return std::move(result).error();
}

/// The error's message, or a text that no error has.
std::string message_of(const auto& result) {
    return result ? "(succeeded)" : result.error().message;
}

/// `EXPECT_TRUE(failed(result, ErrorKind::Busy, "part of the message"))`
testing::AssertionResult failed(const auto& result, auto kind, std::string_view text = {}) {
    if (result)
        return testing::AssertionFailure() << "it succeeded";
    if (result.error().kind != kind || !result.error().message.contains(text))
        return testing::AssertionFailure()
               << "kind " << static_cast<int>(result.error().kind) << ": " << result.error().message;
    return testing::AssertionSuccess();
}

} // namespace support
