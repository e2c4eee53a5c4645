#include "sandbox/sandbox.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "sandbox/archives.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <fmt/format.h>

#include <gmock/gmock.h>

namespace sandbox {
namespace {

using namespace std::chrono_literals;

TEST(Sandbox, AnOrdinaryProgramReachesTheRoutesAndNothingElse) {
    setenv("no_proxy", "*", 1);
    support::Sandbox box;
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

TEST(Sandbox, TheVendorOfJavaServesAGivenArchiveWithItsDigestAndSize) {
    const support::TempDir state;
    const auto archive = noise("jdk", 100'000);
    support::write_file(state / "jdk.tar.gz", archive);
    // Asks the API as the launcher does, then fetches the link that it gives.
    const std::string script = R"sh(curl --silent --fail "$0"; echo
curl --silent --fail "$0" | sed 's/.*"link":"\([^"]*\)".*/\1/' | xargs curl --silent --fail --location | sha256sum)sh";
    const auto query =
        fmt::format("{}?architecture=aarch64&image_type=jdk&os=mac&vendor=eclipse", deployment::java_api_url);
    const platform::Command command{
        SANDBOX_PROGRAM, {"--java-archive", state / "jdk.tar.gz", "--state", state / "box", "sh", "-c", script, query}};
    const auto result = platform::run(command, 2min).value();
    ASSERT_EQ(result.status.code, 0) << result.errors;
    const auto sha256 = base::sha256(archive);
    EXPECT_THAT(result.output, testing::HasSubstr(fmt::format(R"("checksum":"{}")", sha256)));
    EXPECT_THAT(result.output, testing::HasSubstr(R"("size":100000)"));
    EXPECT_THAT(result.output, testing::EndsWith(sha256 + "  -\n"));

    const platform::Command zip{SANDBOX_PROGRAM, {"--java-archive", state / "jdk.zip", "true"}};
    EXPECT_EQ(platform::run(zip, 2min).value().status.code, 2);
}

} // namespace
} // namespace sandbox
