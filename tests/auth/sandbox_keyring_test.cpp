#include "sandbox/keyring.h"
#include "support/files.h"

#include <gmock/gmock.h>

namespace sandbox {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;

/// Asks the keyring's one collection for a property.
platform::Output property(const std::string& bus, const std::string& name) {
    return platform::run(
               {.program = "dbus-send",
                .arguments = {"--bus=" + bus, "--print-reply", "--dest=org.freedesktop.secrets",
                              "/org/freedesktop/secrets/aliases/default", "org.freedesktop.DBus.Properties.Get",
                              "string:org.freedesktop.Secret.Collection", "string:" + name}},
               60s)
        .value();
}

TEST(SandboxKeyring, ComesBackUnlockedFromItsFolderAndLeavesNothingRunning) {
    const support::TempDir folder;
    for (int run = 0; run < 2; ++run) {
        std::string bus;
        {
            const Keyring keyring(folder / "keyring");
            bus = keyring.bus_address();
            EXPECT_THAT(property(bus, "Locked").output, HasSubstr("false"));
        }
        EXPECT_FALSE(property(bus, "Locked").status.success());
        EXPECT_TRUE(std::filesystem::exists(folder / "keyring/keyrings/login.keyring"));
    }
}

} // namespace
} // namespace sandbox
