#include "game/process/identity.h"

#include "game/files.h"
#include "game/process/watch.h"
#include "platform/window_list.h"
#include "support/files.h"
#include "support/results.h"
#include "support/wait.h"
#include "support/x_server.h"

#include <fmt/format.h>

#include <xcb/xcb.h>

namespace game::process {
namespace {

using namespace std::chrono_literals;
using support::failed;
using support::must;

platform::Child sleeper(const fs::path& program = "sleep") {
    return platform::Child::spawn({.program = program, .arguments = {"600"}, .kill_on_destruction = true}).value();
}

/// A window that claims to be a process's, inside a frame such as a window manager makes.
class Window {
public:
    explicit Window(std::uint32_t pid) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        for (const auto& [id, parent] : {std::pair(frame_, root), std::pair(window_, frame_)})
            xcb_create_window(x_, 0, id, parent, 0, 0, 99, 99, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, 0, 0, nullptr);
        auto* property = xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, 11, "_NET_WM_PID"), nullptr);
        xcb_change_property(x_, XCB_PROP_MODE_REPLACE, window_, property->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        free(property);
        xcb_request_check(x_, xcb_map_window_checked(x_, window_));
    }
    ~Window() { xcb_disconnect(x_); }

    void show() { xcb_request_check(x_, xcb_map_window_checked(x_, frame_)); }

private:
    xcb_connection_t* x_ = xcb_connect(nullptr, nullptr);
    xcb_window_t frame_ = xcb_generate_id(x_);
    xcb_window_t window_ = xcb_generate_id(x_);
};

TEST(Marker, FindsTheSameProcessAndNoOther) {
    const support::TempDir root;
    const fs::path marker = must(marker_path(root.path()));
    EXPECT_EQ(must(attached(root.path())), std::nullopt);

    fs::create_symlink("/bin/sleep", root / "a) Z (b");
    auto game = sleeper(root / "a) Z (b");
    const ProcessIdentity identity = must(write_marker(marker, game.pid()));
    EXPECT_EQ(must(attached(root.path())), identity);

    const std::string text = support::read_file(marker);
    for (const std::string& damaged : {text + std::string(257 - text.size(), ' '), text.substr(1)}) {
        support::write_file(marker, damaged);
        EXPECT_EQ(must(attached(root.path())), std::nullopt);
    }
    must(files::write_json(marker, ProcessIdentity{game.pid(), identity.started_seconds, identity.started_micros + 1}));
    EXPECT_EQ(must(attached(root.path())), std::nullopt);

    fs::remove(marker);
    fs::create_symlink("elsewhere", marker);
    EXPECT_TRUE(failed(attached(root.path()), ErrorKind::Invalid));
}

TEST(ProcessIdentity, AProcessThatHasEndedHasNone) {
    auto game = sleeper();
    const auto identity = must(ProcessIdentity::of(game.pid()));
    game.kill();
    ASSERT_TRUE(support::eventually([&] { return !identity.alive(); }));
    EXPECT_TRUE(failed(ProcessIdentity::of(game.pid()), ErrorKind::Io, "больше не работает"));
    ASSERT_TRUE(game.wait());
    EXPECT_TRUE(failed(ProcessIdentity::of(game.pid()), ErrorKind::Io, "время запуска"));
    EXPECT_TRUE(failed(ProcessIdentity::of(0), ErrorKind::Io, "Недопустимый PID"));
}

TEST(Watch, AGameThatDiesBeforeItsMarkerIsAnEarlyExit) {
    const support::TempDir root;
    auto game = platform::Child::spawn({.program = "sh", .arguments = {"-c", "exit 3"}}).value();
    ASSERT_TRUE(support::eventually([&] { return !ProcessIdentity::of(game.pid()); }));
    EXPECT_TRUE(failed(record_start(game, root / "marker", "game.log"), ErrorKind::Process,
                       "Minecraft завершился до открытия окна. Код: 3. Журнал: game.log"));
}

TEST(Watch, OnlyTheGamesOwnVisibleWindowCounts) {
    const support::XServer x_server;
    auto game = sleeper();
    Window hidden(game.pid());
    Window foreign(game.pid() + 1);
    foreign.show();
    ASSERT_TRUE(platform::shows_window(game.pid() + 1));

    const auto ending = watch(
        game, "game.log", {}, [](const auto&) { ADD_FAILURE(); }, 1s);
    EXPECT_TRUE(failed(ending, ErrorKind::Process, "не появилось за 5 минут. Журнал: game.log"));
}

TEST(Watch, ReportsASteadyWindowAndThenACrash) {
    const support::XServer x_server;
    auto game = sleeper();
    Window window(game.pid());
    window.show();

    const auto shown = std::chrono::steady_clock::now();
    const auto ending = watch(game, "game.log", {}, [&](const download::Progress& report) {
        EXPECT_GE(std::chrono::steady_clock::now() - shown, 500ms);
        EXPECT_EQ(report.detail, fmt::format("PID {}", game.pid()));
        game.kill();
    });
    EXPECT_TRUE(failed(ending, ErrorKind::Process, "завершился с ошибкой. Код: неизвестно. Журнал: game.log"));
}

} // namespace
} // namespace game::process
