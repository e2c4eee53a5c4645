#include "shell_fixture.h"

#include "platform/choose_path.h"
#include "support/results.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QScreen>
#include <xcb/xcb.h>

#include <future>

namespace {

using support::read_file;
using support::write_file;

/// Gives the desktop a tray for as long as it lives.
class Tray {
public:
    Tray() {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x_)).data->root;
        const xcb_window_t owner = xcb_generate_id(x_);
        xcb_create_window(x_, 0, owner, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, 0, 0, nullptr);
        const std::string_view name = "_NET_SYSTEM_TRAY_S0";
        auto* selection = xcb_intern_atom_reply(x_, xcb_intern_atom(x_, 0, name.size(), name.data()), nullptr);
        std::free(xcb_request_check(x_, xcb_set_selection_owner_checked(x_, owner, selection->atom, XCB_CURRENT_TIME)));
        std::free(selection);
    }
    ~Tray() { xcb_disconnect(x_); }

private:
    xcb_connection_t* x_ = xcb_connect(nullptr, nullptr);
};

class WindowRules : public ShellTest {
protected:
    std::filesystem::path file() { return data_dir() / "settings.json"; }
    bool is_minimized() { return window().windowStates().testFlag(Qt::WindowMinimized); }

    void choose_from_menu(const QString& entry) {
        for (QAction* action : launcher().status_item().menu().actions()) {
            if (action->text() == entry)
                return action->trigger();
        }
        FAIL() << "no such entry";
    }
};

TEST_F(WindowRules, OpensCentredAtTheRememberedSize) {
    start();
    EXPECT_EQ(window().geometry(), QRect(360, 250, 1200, 700));
    EXPECT_THAT(settings().window_sizes(), testing::ElementsAre("1000×600", "1200×700", "1440×840", "1600×900"));

    settings().select_window_size(2);
    settings().select_window_size(4);
    settings().set_ram_gb(99);
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1440, 840); }));
    start();
    EXPECT_EQ(window().geometry(), QRect(240, 180, 1440, 840));
    EXPECT_EQ(settings().ram_gb(), 16);

    settings().set_remember_size(false);
    start();
    EXPECT_EQ(window().size(), QSize(1200, 700));
}

TEST_F(WindowRules, SizeTooLargeForTheDisplayGivesWayButStaysInTheFile) {
    write_file(file(), R"({"window": {"width": 2560, "height": 1440}})");
    start();
    EXPECT_EQ(window().size(), QSize(1600, 900));

    settings().refresh_window_sizes({{1366, 768}});
    EXPECT_EQ(settings().window_size_index(), 1);
    EXPECT_TRUE(wait_until([&] { return window().size() == QSize(1200, 700); }));
    stop();
    EXPECT_THAT(read_file(file()), testing::HasSubstr(R"("width": 2560)"));
}

TEST_F(WindowRules, StatusFollowsEachSave) {
    start();
    settings().reset_ram_gb();
    EXPECT_EQ(settings().settings_status(), "Сохранено");

    write_file(file() / "in the way", "");
    settings().set_ram_gb(4);
    EXPECT_EQ(settings().settings_status(), "Сохранение…");
    EXPECT_TRUE(wait_until([&] { return settings().settings_status() == "Не удалось сохранить"; }));
    EXPECT_TRUE(settings().settings_status_error());

    std::filesystem::remove_all(file());
    settings().set_ram_gb(5);
    EXPECT_TRUE(wait_until([&] { return settings().settings_status() == "Сохранено"; }));
    EXPECT_THAT(read_file(file()), testing::HasSubstr(R"("ram_gb": 5)"));
}

TEST_F(WindowRules, NewerSettingsFileOutlivesAChange) {
    write_file(file(), R"({"version": 2})");
    start();
    settings().set_ram_gb(4);
    EXPECT_EQ(settings().ram_gb(), 4);
    EXPECT_EQ(settings().settings_status(), "Файл недоступен для записи");
    stop();
    EXPECT_EQ(read_file(file()), R"({"version": 2})");
}

TEST_F(WindowRules, HidesToTheTrayAndComesBack) {
    start();
    const Tray tray;
    start_signed_out();

    shell().hide_to_tray();
    EXPECT_FALSE(window().isVisible());
    Q_EMIT launcher().status_item().icon().activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(window().isVisible());

    settings().set_minimize_to_tray_on_play(false);
    shell().hide_to_tray();
    EXPECT_TRUE(window().isVisible());

    settings().set_minimize_to_tray_on_close(true);
    click("Закрыть");
    EXPECT_FALSE(window().isVisible());
    choose_from_menu("Настройки");
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(shell().settings_over_auth());

    EXPECT_FALSE(has_quit());
    choose_from_menu("Выйти из лаунчера");
    EXPECT_TRUE(has_quit());
}

TEST_F(WindowRules, WithoutATrayHidingMinimises) {
    start();
    shell().hide_to_tray();
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(is_minimized());
    shell().show_window();
    EXPECT_FALSE(is_minimized());
}

TEST_F(WindowRules, UnsavedChangesHoldEveryWayOfClosing) {
    start_signed_in();
    shell().set_close_guard([] { return true; });
    const std::function<void()> ways[] = {
        [&] { click("Закрыть"); },
        [&] { window().close(); },
        [&] { choose_from_menu("Выйти из лаунчера"); },
        [&] {
            QEvent quit(QEvent::Quit);
            QCoreApplication::sendEvent(qApp, &quit);
        },
    };
    for (const auto& close : ways) {
        shell().navigate(Page::Home);
        close();
        EXPECT_EQ(shell().current_page(), Page::Profile);
        EXPECT_TRUE(window().isVisible());
        EXPECT_FALSE(has_quit());
    }
    shell().close_confirmed();
    EXPECT_TRUE(has_quit());
}

TEST_F(WindowRules, PanelReturnsTheChoiceOnTheMainThreadOnly) {
    using platform::Choose;
    start();
    const support::TempDir folder;
    write_file(folder / "скин.png", "");

    answer_panel(folder / "скин.png");
    EXPECT_EQ(platform::choose_path("Файл", Choose::File).value(), folder / "скин.png");
    answer_panel(folder.path());
    EXPECT_EQ(platform::choose_path("Папка", Choose::Folder).value(), folder.path());
    EXPECT_EQ(panel_title(), "Папка");
    answer_panel(std::nullopt);
    EXPECT_EQ(platform::choose_path("Папка", Choose::Folder).value(), std::nullopt);

    auto elsewhere = std::async(std::launch::async, platform::choose_path, "Файл", Choose::File);
    EXPECT_EQ(support::error_of(elsewhere.get()), "Диалог доступен только в главном окне.");
}

TEST_F(WindowRules, PanelsSpeakRussian) {
    // Where the panels open: files of 325 and 1500 bytes and a folder, last changed on a day of December.
    const std::filesystem::path home = std::getenv("HOME");
    write_file(home / "notes.txt", std::string(325, 'a'));
    write_file(home / "diary.txt", std::string(1500, 'a'));
    std::filesystem::create_directory(home / "packs");
    const std::chrono::sys_seconds changed(
        std::chrono::seconds(QDateTime(QDate(2026, 12, 29), QTime(8, 9, 38)).toSecsSinceEpoch()));
    for (const char* name : {"notes.txt", "diary.txt", "packs"})
        std::filesystem::last_write_time(home / name, std::chrono::file_clock::from_sys(changed));
    start_signed_in();
    const auto nothing_latin = testing::Each(
        testing::Truly([](const QString& text) { return !text.contains(QRegularExpression("[A-Za-z]")); }));

    shell().navigate(Page::Settings);
    answer_panel(std::nullopt);
    click("Выбрать папку клиента");
    ASSERT_EQ(panel_title(), "Выберите папку игры");
    save_picture(panel_picture(), "panel_folder");
    EXPECT_THAT(panel_texts(), nothing_latin);
    EXPECT_THAT(panel_texts(), testing::IsSupersetOf({"Выбрать", "Отмена"}));

    shell().navigate(Page::Appearance);
    answer_panel(std::nullopt);
    click("Загрузить текстурпак");
    ASSERT_EQ(panel_title(), "Выберите ZIP");
    save_picture(panel_picture(), "panel_file");
    EXPECT_THAT(panel_texts(), nothing_latin);
    EXPECT_THAT(panel_texts(), testing::IsSupersetOf({"Открыть", "Отмена", "Папка", "Диск", "325 байт", "1,46 кБ"}));
    EXPECT_THAT(panel_texts(),
                testing::Contains(testing::Truly([](const QString& text) { return text.startsWith("29.12.2026"); })));
}

} // namespace
