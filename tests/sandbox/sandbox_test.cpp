#include "sandbox/sandbox.h"

#include "support/files.h"

#include <gmock/gmock.h>

namespace sandbox {
namespace {

using namespace std::chrono_literals;

TEST(Sandbox, AnOrdinaryProgramReachesTheRoutesAndNothingElse) {
    setenv("no_proxy", "*", 1);
    Sandbox box;
    box.serve("https://a.example/*", "general");
    box.serve("https://a.example/b/*", "narrower");
    box.serve("https://a.example/b/c d", "exact");
    const auto curl = [&](const std::string& url) {
        return platform::run({"curl", {"--silent", "--fail", url}, box.environment()}, 1min).value().output;
    };
    EXPECT_EQ(curl("https://a.example/x?token=secret"), "general");
    EXPECT_EQ(curl("https://a.example/b/c"), "narrower");
    EXPECT_EQ(curl("https://a.example/b/c%20d"), "exact");
    EXPECT_EQ(curl("https://a.example:8443/x"), "");
    EXPECT_EQ(curl("https://unknown.example/x"), "");
    EXPECT_EQ(
        support::read_file(box.state() / "requests.log"),
        "GET a.example /x\nGET a.example /b/c\nGET a.example /b/c d\nCONNECT a.example \nCONNECT unknown.example \n");
}

TEST(Sandbox, TheProgramRunsItsCommandInAHomeOfItsOwn) {
    const support::TempDir state;
    const platform::Command command{SANDBOX_PROGRAM,
                                    {"--state", state.path(), "sh", "-c", R"(echo kept > "$HOME/file"; exit 7)"}};
    const auto result = platform::run(command, 2min).value();
    EXPECT_EQ(result.status.code, 7) << result.errors;
    EXPECT_EQ(support::read_file(state / "home/file"), "kept\n");
}

} // namespace
} // namespace sandbox
