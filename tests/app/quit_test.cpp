#include "base/json.h"
#include "sandbox/keyring.h"
#include "sandbox/sandbox.h"
#include "sandbox/services/all.h"
#include "support/accessibility/bus.h"
#include "support/files.h"
#include "support/results.h"
#include "support/sandbox.h"
#include "support/wait.h"
#include "support/x_server.h"

#include <QCoreApplication>

#include <csignal>
#include <optional>

namespace {

using namespace support;

/// The shipped launcher in a process of its own, in the sandbox, on a display and a session bus of its own.
class Quitting : public testing::Test {
protected:
    Quitting() {
        sandbox::add_all_services(box);
        box.set_variable("DBUS_SESSION_BUS_ADDRESS", keyring.bus_address());
    }

    platform::Child start(const fs::path& home) const {
        auto environment = box.environment();
        environment["HOME"] = home;
        // Opens on the main view, with no account to sign in to.
        environment["TAVREL_AUTH_URL"] = "";
        environment["QT_QPA_PLATFORM"] = "xcb";
        // Qt describes its windows on the accessibility bus only when asked; a screen reader's desktop asks.
        environment["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1";
        environment.erase("TAVREL_GAME_ROOT");
#if defined(__SANITIZE_ADDRESS__)
        // The GL driver is unloaded at exit with what it holds, which LeakSanitizer then reports from an unknown
        // module, and fails the exit. The window tests find the leaks of the launcher's own code, in process.
        environment["ASAN_OPTIONS"] = "detect_leaks=0";
#endif
        return platform::Child::spawn({.program = LAUNCHER_PROGRAM,
                                       .environment = environment,
                                       .output = platform::Stdio::null(),
                                       .kill_on_destruction = true})
            .value();
    }

    int argc_ = 1;
    char name_[10] = "quit_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication application_{argc_, argv_};
    XServer x_server;
    support::Sandbox box;
    sandbox::Keyring keyring{{}};
};

TEST_F(Quitting, ARequestOfTheSystemShutsDownInOrderAndKeepsTheLastSetting) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        const TempDir home;
        auto launcher = start(home.path());
        AccessibilityBus bus(keyring.bus_address());

        std::optional<Node> window;
        ASSERT_TRUE(eventually([&] { return (window = bus.application(launcher.pid())).has_value(); }));
        std::optional<Control> control;
        ASSERT_TRUE(eventually([&] { return (control = bus.control(*window, "Настройки", "Press")).has_value(); }));
        bus.act(*control);
        ASSERT_TRUE(
            eventually([&] { return (control = bus.control(*window, "Оперативная память", "Increase")).has_value(); }));
        bus.act(*control);
        // Well within the time that the saver waits for more changes before it writes.
        launcher.kill(signal);

        const auto ended = launcher.wait().value();
        EXPECT_EQ(ended.code, 0) << ended.text();
        const auto settings =
            must(json::parse(read_file(home / "Library/Application Support/TavrelLauncher/settings.json")));
        EXPECT_EQ(settings["ram_gb"], 9);
    }
}

} // namespace
