#include "base/deployment.h"
#include "game/files.h"
#include "game/profile/store.h"
#include "settings/load.h"
#include "support/killed.h"
#include "support/results.h"
#include "support/window/harness.h"
#include "ui/core/convert.h"

#include <QAccessible>
#include <QQmlProperty>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <csignal>

namespace {

namespace fs = std::filesystem;
using support::must;
using support::read_file;
using support::TempDir;
using support::write_file;
using Page = ui::ShellModel::Page;
using State = ui::GameModel::State;

constexpr auto play_tray = "Сворачивать в трей при запуске игры";
constexpr auto close_tray = "Сворачивать в трей при закрытии окна";
constexpr auto remember = "Сохранить этот размер при запуске";

class SettingsPage : public support::WindowTest {
protected:
    ui::ShellModel& shell() { return launcher().shell; }
    ui::SettingsModel& settings() { return launcher().settings; }
    ui::GameModel& game() { return launcher().game; }

    /// Starts the launcher, as a player who is signed in, on the settings page.
    void open() {
        start();
        shell().set_account_service_available(true);
        game().close_install_folder();
        click("Настройки");
        ASSERT_TRUE(appears("Оперативная память"));
    }

    void open_signed_out() {
        open();
        shell().set_signed_in(false);
        ASSERT_TRUE(appears("Вернуться ко входу"));
    }

    QVariant read(const QString& name, const char* property) { return QQmlProperty::read(&item(name), property); }
    bool is(const QString& name, const char* state) { return read(name, state).toBool(); }
    QString shown(const QString& name) { return read(name, "text").toString(); }
    QAccessibleInterface* accessible(const QString& name) { return QAccessible::queryAccessibleInterface(&item(name)); }

    QQuickItem& scroll() { return item("settings_scroll"); }
    void scroll_to(double y) { QMetaObject::invokeMethod(&scroll(), "scroll_to", Q_ARG(double, y)); }
    double scrolled() { return scroll().property("contentY").toDouble(); }
    double content_height() {
        settle();
        return scroll().property("contentHeight").toDouble();
    }

    bool idle() {
        return wait_until([&] { return !game().game_busy(); });
    }
    bool saved() {
        return wait_until([&] { return shown("settings_status") == "Сохранено"; });
    }

    /// Holds the background check of the modpack until the sandbox lets it go.
    void hold_poll() {
        box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
        game().poll_pack();
        ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
        ASSERT_TRUE(game().game_checking());
    }

    /// The slider's point at `x` from its left edge, on its middle line.
    QPoint on_slider(double x) {
        const QRectF slider = rect_of("ram_slider");
        return QPointF(slider.x() + x, slider.center().y()).toPoint();
    }
};

TEST_F(SettingsPage, ChoicesSurviveARestart) {
    open();
    EXPECT_EQ(shown("ram_value"), "8");
    tab_to("Оперативная память");
    press(Qt::Key_End);
    click("1440×840");
    click(play_tray);
    click(close_tray);
    EXPECT_EQ(shown("ram_value"), "16");
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1440, 840); }));
    EXPECT_TRUE(saved());

    open();
    EXPECT_EQ(window().size(), QSize(1440, 840));
    EXPECT_EQ(shown("ram_value"), "16");
    EXPECT_TRUE(is("1440×840", "selected"));
    EXPECT_FALSE(is("1200×700", "selected"));
    EXPECT_FALSE(is(play_tray, "ticked"));
    EXPECT_TRUE(is(close_tray, "ticked"));
    EXPECT_TRUE(is(remember, "ticked"));

    click(remember);
    EXPECT_FALSE(is(remember, "ticked"));
    EXPECT_TRUE(saved());
    open();
    EXPECT_EQ(window().size(), QSize(1200, 700));
    EXPECT_TRUE(is("1200×700", "selected"));
    EXPECT_FALSE(is(remember, "ticked"));
    const std::string file = read_file(data_dir() / "settings.json");
    EXPECT_THAT(file, testing::HasSubstr(R"("width": 1440)"));
    EXPECT_THAT(file, testing::HasSubstr(R"("ram_gb": 16)"));
}

TEST_F(SettingsPage, AStartClearsWhatKilledSavesLeftInTheDataFolderAndNothingElse) {
    const fs::path data = data_dir();
    const std::function<void()> saves[] = {
        [&] { std::ignore = game::files::write_json(settings::file_in(data), settings::Settings{}); },
        [&] { std::ignore = game::profile::Store::select_location(data / "elsewhere"); },
    };
    fs::create_directories(data);
    for (const auto& save : saves)
        for (int kill = 0; kill < 2; ++kill)
            ASSERT_EQ(support::killed_before_its_rename(save), SIGSYS);
    const auto hidden = [&] { return support::names_starting(data, "."); };
    ASSERT_EQ(hidden().size(), 4U);

    const std::string nonce = "0123456789abcdef";
    write_file(data / (".game-auth.json-" + nonce + ".tmp"), "{");
    const fs::path players[] = {
        data / ".settings.json-0123456789ABCDEF.tmp",
        data / (".settings.json-" + nonce + ".tmp.bak"),
        data / ("settings.json-" + nonce + ".tmp"),
        data / (".profile.json-" + nonce + ".tmp"),
        data / ("profile-cache/.settings.json-" + nonce + ".tmp"),
    };
    for (const auto& file : players)
        write_file(file, "mine");
    fs::create_directory(data / ".settings.json-fedcba9876543210.tmp");
    fs::create_symlink(players[0], data / (".game-location.json-" + nonce + ".tmp"));

    open();
    EXPECT_THAT(hidden(), testing::UnorderedElementsAre(players[0].filename(), players[1].filename(),
                                                        players[3].filename(), ".settings.json-fedcba9876543210.tmp",
                                                        ".game-location.json-" + nonce + ".tmp"));
    for (const auto& file : players)
        EXPECT_EQ(read_file(file), "mine") << file;
}

TEST_F(SettingsPage, SliderFollowsThePointerWithoutMovingThePage) {
    open();
    // The card is 1016 wide, so the knob travels 936 pixels for 14 steps.
    for (const auto& [x, gb] : std::initializer_list<std::pair<double, int>>{{242, 6}, {241, 5}, {8, 2}, {944, 16}}) {
        QTest::mouseClick(&window(), Qt::LeftButton, {}, on_slider(x));
        EXPECT_EQ(settings().ram_gb(), gb) << x;
    }
    EXPECT_EQ(focused(), "Оперативная память");
    EXPECT_EQ(read("ram_knob", "border.width"), 1);
    EXPECT_TRUE(wait_until([&] { return read("ram_knob", "x").toDouble() == 936; }));

    QTest::mousePress(&window(), Qt::RightButton, {}, on_slider(476));
    QTest::mouseRelease(&window(), Qt::RightButton, {}, on_slider(476));
    EXPECT_EQ(settings().ram_gb(), 9);

    // A drag that leaves the slider, upwards and past both ends.
    QTest::mousePress(&window(), Qt::LeftButton, {}, on_slider(100));
    EXPECT_EQ(settings().ram_gb(), 3);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(&window(), on_slider(100 + step * 60) - QPoint(0, step * 10));
    EXPECT_EQ(settings().ram_gb(), 16);
    QTest::mouseMove(&window(), on_slider(-300));
    EXPECT_EQ(settings().ram_gb(), 2);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, on_slider(-300));
    EXPECT_EQ(scrolled(), 0);

    // The same drag on the card beside it scrolls.
    const QPoint empty = rect_of("Выделите память для Minecraft").bottomRight().toPoint() + QPoint(100, 0);
    QTest::mousePress(&window(), Qt::LeftButton, {}, empty);
    for (int step = 1; step <= 20; ++step)
        QTest::mouseMove(&window(), empty - QPoint(0, step * 10));
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, empty - QPoint(0, 200));
    EXPECT_TRUE(wait_until([&] { return scrolled() > 100; }));
    EXPECT_EQ(settings().ram_gb(), 2);
}

TEST_F(SettingsPage, SliderAnswersKeysAndAssistiveTools) {
    open();
    tab_to("Оперативная память");
    const std::tuple<Qt::Key, Qt::KeyboardModifiers, int> keys[] = {
        {Qt::Key_Right, {}, 9}, {Qt::Key_Up, {}, 10},  {Qt::Key_Left, {}, 9},
        {Qt::Key_Down, {}, 8},  {Qt::Key_End, {}, 16}, {Qt::Key_Up, {}, 16},
        {Qt::Key_Home, {}, 2},  {Qt::Key_Left, {}, 2}, {Qt::Key_Right, Qt::ShiftModifier, 3},
        {Qt::Key_A, {}, 3},
    };
    for (const auto& [key, modifiers, gb] : keys) {
        press(key, modifiers);
        EXPECT_EQ(settings().ram_gb(), gb) << key;
    }
    EXPECT_EQ(shown("ram_value"), "3");

    QAccessibleInterface* slider = accessible("Оперативная память");
    ASSERT_EQ(slider->role(), QAccessible::Slider);
    EXPECT_EQ(slider->valueInterface()->currentValue(), 3);
    EXPECT_EQ(slider->valueInterface()->minimumValue(), 2);
    EXPECT_EQ(slider->valueInterface()->maximumValue(), 16);
    slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    slider->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(settings().ram_gb(), 5);
    slider->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(slider->valueInterface()->currentValue(), 4);

    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "По умолчанию");
    EXPECT_EQ(read("ram_knob", "border.width"), 0);
    press(Qt::Key_Space);
    EXPECT_EQ(settings().ram_gb(), 8);
    EXPECT_TRUE(saved());
    // Nothing changes, so nothing is saved.
    activate_accessibly("По умолчанию");
    EXPECT_EQ(shown("settings_status"), "Сохранено");
}

TEST_F(SettingsPage, TilesOfferWhatFitsTheDisplay) {
    open();
    EXPECT_EQ(rect_of("1000×600"), QRectF(152, 489, 112, 40));
    EXPECT_EQ(rect_of("1600×900"), QRectF(536, 489, 112, 40));
    EXPECT_EQ(rect_of(remember).topLeft(), QPointF(152, 538));
    EXPECT_EQ(rect_of(remember).width(), 311);

    click("1600×900");
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1600, 900); }));
    EXPECT_TRUE(is("1600×900", "selected"));
    EXPECT_TRUE(saved());
    // The same tile again is applied again.
    click("1600×900");
    EXPECT_EQ(shown("settings_status"), "Сохранение…");

    settings().refresh_window_sizes({{1366, 768}});
    EXPECT_TRUE(disappears("1440×840"));
    EXPECT_TRUE(is("1200×700", "selected"));
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1200, 700); }));

    // At 1000 pixels six tiles fit across, so the eighth preset goes to a second row and the card grows.
    resize(1000, 600);
    settings().refresh_window_sizes({{3840, 2160}});
    EXPECT_EQ(rect_of("2880×1620").topLeft(), rect_of("1000×600").topLeft() + QPointF(128, 56));
    EXPECT_EQ(rect_of(remember).y(), rect_of("1000×600").y() + 105);
    EXPECT_TRUE(is("1200×700", "selected"));
    screenshot("settings-eight-sizes");
}

TEST_F(SettingsPage, TrayBoxesAnswerPointerKeysAndAssistiveTools) {
    open();
    EXPECT_TRUE(is(play_tray, "ticked"));
    EXPECT_FALSE(is(close_tray, "ticked"));
    hover(play_tray);
    const QRectF row = rect_of(play_tray);

    click_at((row.topRight() + QPointF(4, 10)).toPoint());
    EXPECT_TRUE(settings().minimize_to_tray_on_play());
    click_at((row.topRight() + QPointF(-4, 10)).toPoint());
    EXPECT_FALSE(settings().minimize_to_tray_on_play());
    EXPECT_FALSE(is(play_tray, "ticked"));
    EXPECT_FALSE(accessible(play_tray)->state().checked);
    EXPECT_FALSE(settings().minimize_to_tray_on_close());
    EXPECT_EQ(focused(), "main_focus");

    tab_to(close_tray);
    EXPECT_TRUE(is(close_tray, "focus_visible"));
    press(Qt::Key_Return);
    EXPECT_TRUE(settings().minimize_to_tray_on_close());
    EXPECT_TRUE(accessible(close_tray)->state().checked);
    click(close_tray);
    EXPECT_FALSE(settings().minimize_to_tray_on_close());
    EXPECT_FALSE(is(close_tray, "focus_visible"));

    activate_accessibly(play_tray);
    EXPECT_TRUE(settings().minimize_to_tray_on_play());
    EXPECT_TRUE(saved());
    EXPECT_THAT(read_file(data_dir() / "settings.json"), testing::HasSubstr(R"("minimize_to_tray_on_play": true)"));
}

TEST_F(SettingsPage, WorksByKeyboardAlone) {
    open();
    tab_to("Оперативная память");
    const char* order[] = {
        "По умолчанию",          "1000×600",    "1200×700", "1440×840", "1600×900", remember, "Открыть папку с игрой",
        "Выбрать папку клиента", "Целостность", "Обновить", play_tray,  close_tray};
    for (const char* next : order) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    EXPECT_GT(scrolled(), 0);

    tab_to("1000×600");
    EXPECT_TRUE(is("1000×600", "focus_visible"));
    press(Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1000, 600); }));
    EXPECT_TRUE(is("1000×600", "selected"));
    screenshot("settings-tile-focus");
}

class ClientSettings : public SettingsPage {
protected:
    /// Stands in for the file manager: notes the folder that it was asked to show.
    void SetUp() override {
        write_file(opener / "xdg-open", "#!/bin/sh\necho \"$1\" > \"$0.target\"\n");
        fs::permissions(opener / "xdg-open", fs::perms::owner_all);
        setenv("PATH", (opener.path().string() + ":" + getenv("PATH")).c_str(), 1);
        open();
    }

    std::string opened() {
        std::string target;
        std::ignore = wait_until([&] {
            target = fs::exists(opener / "xdg-open.target") ? read_file(opener / "xdg-open.target") : "";
            return !target.empty();
        });
        return target;
    }

    void expect_enabled(std::initializer_list<const char*> buttons, bool enabled) {
        for (const char* button : buttons) {
            EXPECT_EQ(item(button).isEnabled(), enabled) << button;
            EXPECT_EQ(accessible(button)->state().disabled, !enabled) << button;
        }
    }

    static constexpr std::initializer_list<const char*> folder_buttons = {"Открыть папку с игрой",
                                                                          "Выбрать папку клиента"};
    static constexpr std::initializer_list<const char*> client_buttons = {"Целостность", "Обновить"};

    TempDir opener;
};

TEST_F(ClientSettings, OpensAndMovesTheGameFolder) {
    const QString folder = game().game_folder();
    ASSERT_NE(folder, "");
    EXPECT_EQ(shown("game_folder"), folder);
    fs::create_directories(must(game::profile::Store::user()).game_dir());

    click("Открыть папку с игрой");
    EXPECT_EQ(opened(), must(game::profile::Store::user()).game_dir().string() + "\n");
    EXPECT_TRUE(idle());

    const TempDir other;
    answer_panel(other.path());
    click("Выбрать папку клиента");
    EXPECT_TRUE(wait_until([&] { return game().game_folder() == ui::to_qt(other.path().native()); }));
    EXPECT_EQ(panel_title(), "Выберите папку игры");
    EXPECT_TRUE(appears(ui::to_qt(other.path().native())));
    EXPECT_TRUE(idle());

    // Cancelled, or the same folder again: nothing happens.
    answer_panel(std::nullopt);
    click("Выбрать папку клиента");
    answer_panel(other.path());
    click("Выбрать папку клиента");
    settle();
    EXPECT_FALSE(game().game_busy());

    game().set_game_folder({});
    EXPECT_EQ(shown("game_folder"), "Путь к папке с игрой");
}

TEST_F(ClientSettings, ButtonsGiveWayToTheOperationsTheyWouldDisturb) {
    ASSERT_TRUE(idle());
    expect_enabled(folder_buttons, true);
    expect_enabled(client_buttons, true);

    // The background check holds the folder but lets the client's upkeep wait its turn.
    hold_poll();
    expect_enabled(folder_buttons, false);
    expect_enabled(client_buttons, true);
    activate_accessibly("Открыть папку с игрой");
    click_at(rect_of("Выбрать папку клиента").center().toPoint());
    EXPECT_FALSE(fs::exists(opener / "xdg-open.target"));
    EXPECT_FALSE(is("Выбрать папку клиента", "hovered"));

    click("Целостность");
    EXPECT_EQ(shown("client_status"), "Операция начнётся после проверки обновлений…");
    expect_enabled(client_buttons, false);
    box.release();
    EXPECT_TRUE(idle());
    // There is no client to check, which the card says without a dialog.
    EXPECT_FALSE(shell().dialog_open());
    EXPECT_EQ(shown("client_status"), "Клиент не установлен");
    EXPECT_TRUE(appears("Клиент ещё не установлен."));
    expect_enabled(client_buttons, true);

    // Any other operation holds everything, and keys and assistive tools reach nothing.
    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    click("Обновить");
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    expect_enabled(folder_buttons, false);
    expect_enabled(client_buttons, false);
    activate_accessibly("Целостность");
    EXPECT_NE(focused(), "Целостность");
    box.release();
    EXPECT_TRUE(idle());
    EXPECT_NE(game().pack_status(), "");
    EXPECT_TRUE(appears(game().pack_status()));
    expect_enabled(client_buttons, true);
    screenshot("settings-client");
}

TEST_F(ClientSettings, UpdateButtonInstallsAnUpdateThatWasFound) {
    ASSERT_TRUE(idle());
    game().set_game_state(State::UpdateAvailable);
    click("Обновить");
    EXPECT_TRUE(idle());
    // Looking for updates would have left the state as it was; installing settles it anew.
    EXPECT_EQ(game().game_state(), State::NotInstalled);
}

TEST_F(ClientSettings, BusyRules) {
    ASSERT_TRUE(idle());
    struct Case {
        bool signed_in, busy, checking, appearance;
        State state;
        bool client_busy, folder_busy;
    };
    const Case cases[] = {
        {true, false, false, false, State::Ready, false, false},
        {true, true, true, false, State::Ready, false, true},
        {true, true, false, false, State::Working, true, true},
        {true, false, false, true, State::Ready, true, true},
        {true, true, true, false, State::Running, true, true},
        {true, false, false, false, State::Running, true, false},
        {false, false, false, false, State::Ready, true, true},
    };
    for (const auto& rule : cases) {
        shell().set_signed_in(rule.signed_in);
        game().set_game_busy(rule.busy);
        game().set_game_checking(rule.checking);
        game().set_appearance_busy(rule.appearance);
        game().set_game_state(rule.state);
        EXPECT_EQ(game().client_busy(), rule.client_busy) << &rule - cases;
        EXPECT_EQ(game().folder_busy(), rule.folder_busy) << &rule - cases;
    }
}

TEST_F(SettingsPage, ReachedWhileSignedOutAndLeftAgain) {
    open_signed_out();
    EXPECT_FALSE(find("Оперативная память"));
    for (QAction* action : launcher().status_item().menu().actions()) {
        if (action->text() == "Настройки")
            action->trigger();
    }
    EXPECT_TRUE(appears("Оперативная память"));
    EXPECT_TRUE(shell().settings_over_auth());
    EXPECT_FALSE(find("Путь к папке с игрой"));
    EXPECT_FALSE(item("auth_flow").property("active").toBool());
    EXPECT_EQ(content_height(), 221 + 189 + 172 + 2 * 24 + 40);
    QTest::mouseMove(&window(), {600, 20});
    screenshot("settings-signed-out-1200x700");
    resize(1000, 600);
    screenshot("settings-signed-out-1000x600");

    // Signing in and out while the page is open brings the client's cards and takes them away.
    shell().set_signed_in(true);
    EXPECT_TRUE(appears("Путь к папке с игрой"));
    EXPECT_EQ(content_height(), 221 + 189 + 379 + 172 + 3 * 24 + 40);
    EXPECT_EQ(rect_of("Игровой клиент").y() - rect_of("Путь к папке с игрой").y(), 188);
    shell().set_signed_in(false);
    EXPECT_TRUE(disappears("Путь к папке с игрой"));

    click("Вернуться ко входу");
    EXPECT_TRUE(disappears("Оперативная память"));
    EXPECT_TRUE(item("auth_flow").property("active").toBool());
}

TEST_F(SettingsPage, OpensAfreshEachTime) {
    open();
    scroll_to(300);
    tab_to("1000×600");
    click("Главная");
    EXPECT_TRUE(disappears("Оперативная память"));
    click("Настройки");
    EXPECT_TRUE(appears("Оперативная память"));
    EXPECT_EQ(scrolled(), 0);
    EXPECT_FALSE(is("1000×600", "focus_visible"));
    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), "Оперативная память");
    QTest::mouseMove(&window(), {600, 20});
    scroll_to(content_height());
    screenshot("settings-bottom-1200x700");
    resize(1000, 600);
    scroll_to(content_height());
    screenshot("settings-bottom-1000x600");
}

} // namespace
