#include "shell_fixture.h"

#include "base/deployment.h"

#include <QElapsedTimer>
#include <QtTest/qtestmouse.h>

namespace {

using testing::ElementsAre;

using Chrome = ShellTest;

TEST(Notice, CountsTheFilesThatItTurnsAway) {
    const std::pair<int, const char*> told[] = {
        {1, "Файл не принят: сначала закройте окно, затем перетащите его ещё раз."},
        {2, "2 файла не приняты: сначала закройте окно, затем перетащите их ещё раз."},
        {5, "5 файлов не приняты: сначала закройте окно, затем перетащите их ещё раз."},
        {11, "11 файлов не приняты: сначала закройте окно, затем перетащите их ещё раз."},
        {14, "14 файлов не приняты: сначала закройте окно, затем перетащите их ещё раз."},
        {21, "21 файл не принят: сначала закройте окно, затем перетащите их ещё раз."},
        {104, "104 файла не приняты: сначала закройте окно, затем перетащите их ещё раз."},
        {111, "111 файлов не приняты: сначала закройте окно, затем перетащите их ещё раз."},
    };
    for (const auto& [files, text] : told)
        EXPECT_EQ(ui::ShellModel::refused_drop(files, "закройте окно"), text) << files;
}

TEST_F(Chrome, RailOpensEachPageAndAsksItToRefresh) {
    start_signed_in();
    std::vector<Page> refreshed;
    const QObject scope;
    QObject::connect(&shell(), &ui::ShellModel::navigated, &scope, [&](Page page) { refreshed.push_back(page); });

    const std::tuple<const char*, Page, int> buttons[] = {{"Настройки", Page::Settings, 132},
                                                          {"Дополнения", Page::Appearance, 184},
                                                          {"Новости", Page::News, 236},
                                                          {"Профиль", Page::Profile, 640},
                                                          {"Главная", Page::Home, 80}};
    for (const auto& [name, page, y] : buttons) {
        EXPECT_EQ(rect_of(name), QRectF(20, y, 40, 40)) << name;
        click(name);
        EXPECT_EQ(shell().current_page(), page) << name;
        EXPECT_TRUE(item(name).property("selected").toBool()) << name;
    }
    click("Главная");
    shell().navigate(Page(5));
    EXPECT_THAT(refreshed,
                ElementsAre(Page::Settings, Page::Appearance, Page::News, Page::Profile, Page::Home, Page::Home));

    EXPECT_EQ(rect_of("page_area"), QRectF(80, 48, 1096, 628));
    hover("Дополнения");
    screenshot("chrome-1200x700");
    resize(1000, 600);
    EXPECT_EQ(rect_of("page_area"), QRectF(80, 48, 896, 528));
    EXPECT_EQ(rect_of("Профиль").y(), 540);
}

TEST_F(Chrome, RailTooltipsShowAboveTheSocialLinks) {
    start_signed_in();
    for (const auto& [width, height] : {std::pair(1200, 700), std::pair(1000, 600)}) {
        resize(width, height);
        hover("Главная");
        // The top of the tooltip, where the first link's icon lies.
        const QImage picture = screenshot(QString("rail-tooltip-%1x%2").arg(width).arg(height));
        EXPECT_EQ(picture.pixelColor(115, 87).name(), "#35353a") << width;
    }
}

TEST_F(Chrome, BeforeSignInOnlyTheSettingsCanBeReached) {
    start_signed_out();
    EXPECT_FALSE(find("Главная") || find("Настройки") || find("Дополнения") || find("Новости"));

    shell().open_settings();
    click("Настройки");
    EXPECT_TRUE(item("settings_page").property("active").toBool());
    EXPECT_FALSE(item("auth_flow").property("active").toBool());

    click("Вернуться ко входу");
    EXPECT_FALSE(find("Настройки"));
    EXPECT_TRUE(item("auth_flow").property("active").toBool());
}

TEST_F(Chrome, ProfileIsRefusedWithoutTheAccountService) {
    start_signed_in();
    shell().set_account_service_available(false);
    click("Профиль");
    EXPECT_TRUE(appears("Вход недоступен"));
    EXPECT_EQ(shell().current_page(), Page::Home);
}

TEST_F(Chrome, WorksByKeyboardAlone) {
    start_signed_in();
    tab_to("Главная");
    for (const char* next : {"Настройки", "Дополнения", "Новости", "Профиль"}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    tab_to("Новости");
    press(Qt::Key_Space);
    EXPECT_EQ(shell().current_page(), Page::News);
    tab_to("Закрыть");
    press(Qt::Key_Return);
    EXPECT_TRUE(has_quit());
}

TEST_F(Chrome, DialogClosesInEveryWayAndReturnsTheFocus) {
    start_signed_in();
    const std::function<void()> ways[] = {
        [&] { press(Qt::Key_Return); }, [&] { press(Qt::Key_Escape); },          [&] { click("Понятно"); },
        [&] { click("Новости"); },      [&] { activate_accessibly("Понятно"); },
    };
    for (const auto& close : ways) {
        shell().open_dialog("Заголовок", "Текст");
        EXPECT_EQ(focused(), "Понятно");
        click("Текст");
        ASSERT_TRUE(shell().dialog_open());
        close();
        EXPECT_TRUE(disappears("Понятно"));
        EXPECT_EQ(focused(), "main_focus");
    }
    EXPECT_EQ(shell().current_page(), Page::Home);
}

TEST_F(Chrome, DialogWaitsForSignInAndKeepsTheKeyboard) {
    start_signed_out();
    shell().open_dialog("Не удалось запустить игру",
                        "Файл «<b>client.jar</b>» повреждён. Проверьте целостность клиента.");
    EXPECT_FALSE(find("Понятно"));

    shell().set_signed_in(true);
    shell().focus_main();
    EXPECT_EQ(rect_of("Понятно"), QRectF(792, 455, 140, 44));
    EXPECT_FALSE(item("Понятно").property("focus_visible").toBool());
    for (const auto modifier : {Qt::NoModifier, Qt::ShiftModifier}) {
        press(Qt::Key_Tab, modifier);
        EXPECT_EQ(focused(), "Понятно");
    }
    EXPECT_TRUE(item("Понятно").property("focus_visible").toBool());
    resize(1000, 600);
    screenshot("notice-dialog");
}

TEST_F(Chrome, OpensOnlyHttpsLinksAndReportsTheRest) {
    start_signed_in();
    for (const char* link : {"http://a.example/", "file:///etc/passwd", "https://user@a.example/", "-x", ""}) {
        shell().open_link(link);
        EXPECT_TRUE(appears("Не удалось открыть ссылку в браузере.")) << link;
        click("OK");
        EXPECT_TRUE(disappears("OK"));
    }
    shell().open_document("privacy");
    EXPECT_TRUE(appears("Неизвестный документ или некорректный HTTPS-адрес"));
    screenshot("notice-bar");

    shell().open_link("HTTPS://a.example/news?id=1");
    shell().open_document("terms");
    EXPECT_THAT(opened_links(), ElementsAre("https://a.example/news?id=1", deployment::terms_url.data()));
}

TEST_F(Chrome, MovesAndResizesItselfWhenTheSystemWillNot) {
    start_signed_in();
    const QRect start = window().geometry();
    const auto drag = [&](QPoint from, QPoint shift) {
        window().setGeometry(start);
        EXPECT_TRUE(wait_until([&] { return window().contentItem()->size() == QSizeF(start.size()); }));
        QTest::mousePress(&window(), Qt::LeftButton, {}, from);
        const QPoint end = window().mapToGlobal(from + shift);
        QTest::mouseMove(&window(), from + shift);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, window().mapFromGlobal(end));
    };
    const std::tuple<QPoint, QPoint, QRect> cases[] = {
        {{600, 20}, {30, 40}, start.translated(30, 40)},
        {{2, 300}, {-30, 40}, start.adjusted(-30, 0, 0, 0)},
        {{1197, 300}, {30, 40}, start.adjusted(0, 0, 30, 0)},
        {{600, 2}, {30, 40}, start.adjusted(0, 40, 0, 0)},
        {{600, 697}, {30, 40}, start.adjusted(0, 0, 0, 40)},
        {{2, 2}, {500, 500}, start.adjusted(200, 100, 0, 0)},
        {{1197, 2}, {30, 40}, start.adjusted(0, 40, 30, 0)},
        {{2, 697}, {30, 40}, start.adjusted(30, 0, 0, 40)},
        {{1197, 697}, {-500, -500}, start.adjusted(0, 0, -200, -100)},
    };
    for (const auto& [from, shift, expected] : cases) {
        drag(from, shift);
        ASSERT_TRUE(wait_until([&] { return window().geometry() == expected; })) << from.x() << "," << from.y();
    }
}

TEST_F(Chrome, CornersAreSquareOnlyWhileMaximised) {
    start_signed_out();
    EXPECT_EQ(window().grabWindow().pixelColor(2, 2).alpha(), 0);
    click("Развернуть или восстановить");
    EXPECT_TRUE(shell().window_maximized());
    EXPECT_EQ(window().grabWindow().pixelColor(2, 2).alpha(), 255);
    QTest::mouseDClick(&window(), Qt::LeftButton, {}, {600, 20});
    EXPECT_FALSE(shell().window_maximized());
}

TEST_F(Chrome, IdleWindowStopsDrawing) {
    start_signed_in();
    QElapsedTimer since_frame;
    since_frame.start();
    const QObject scope;
    QObject::connect(&window(), &QQuickWindow::afterAnimating, &scope, [&] { since_frame.restart(); });
    EXPECT_TRUE(wait_until([&] { return since_frame.hasExpired(1500); }));
}

} // namespace
