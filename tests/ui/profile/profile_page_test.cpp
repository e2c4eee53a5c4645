#include "sandbox/services/profiles.h"
#include "support/accessibility/bus.h"
#include "support/skins/skins.h"
#include "support/window/sandbox_harness.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

namespace {

using namespace support;
using namespace std::chrono_literals;
using sandbox::AccountService;
using Dialog = ui::ProfileModel::Dialog;

const QString upload_tile = "Загрузить скин из PNG";
const QString previewing = "Предпросмотр. Нажмите «Сохранить», чтобы отправить скин в Tavrel.";
const QString id_field = "Постоянный Tavrel ID";
const QColor focus_ring("#b9a9ff");

class ProfilePage : public SandboxWindowTest {
protected:
    ui::ProfileModel& profile() { return launcher().profile; }
    const profile::viewer::Camera& camera() { return profile().viewer().scene().camera; }

    void open_page() {
        click("Профиль");
        ASSERT_TRUE(wait_until([&] { return profile().profile_skin_saved() && !profile().busy(); }));
        settle();
    }

    void start_on_page() {
        sign_in();
        open_page();
    }

    fs::path file(const char* name, const std::string& bytes) {
        write_file(folder / name, bytes);
        return folder / name;
    }

    void preview_red_skin() {
        drop_files("skin_viewer", {file("red.png", plain_skin(Qt::red))});
        ASSERT_TRUE(appears(previewing));
    }

    QPoint middle_of(const QString& name) { return rect_of(name).center().toPoint(); }
    QColor colour_at(QPoint point) { return window().grabWindow().pixelColor(point); }

    /// Waits until the model's chest has that hue on the screen.
    bool model_turns(QColor colour) {
        return wait_until([&] { return colour_at(middle_of("skin_viewer")).hue() == colour.hue(); });
    }

    void turn_wheel(QPoint point, int delta) {
        QWheelEvent event(point, window().mapToGlobal(point), {}, {0, delta}, {}, {}, Qt::NoScrollPhase, false);
        event.setTimestamp(wheel_time += 100);
        QGuiApplication::sendEvent(&window(), &event);
    }

    void send_key(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {}, bool repeated = false) {
        QKeyEvent event(type, key, modifiers, {}, repeated);
        QGuiApplication::sendEvent(&window(), &event);
    }

    /// The labels of the page's buttons in the tree that a screen reader walks, from the window down.
    QStringList accessible_buttons() {
        const QQuickItem& page = item("profile_page");
        QStringList labels;
        const std::function<void(QAccessibleInterface&)> walk = [&](QAccessibleInterface& node) {
            for (int index = 0; index < node.childCount(); ++index) {
                QAccessibleInterface& child = *node.child(index);
                const auto* control = qobject_cast<QQuickItem*>(child.object());
                if (child.role() == QAccessible::Button && control && page.isAncestorOf(control))
                    labels << child.text(QAccessible::Name);
                walk(child);
            }
        };
        walk(*QAccessible::queryAccessibleInterface(&window()));
        return labels;
    }

    /// The names that a screen reader finds in the window.
    QStringList heard() {
        QStringList names;
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            names = bus.names(bus.own_tree());
        });
        return names;
    }

    /// What a screen reader hears has the keyboard.
    QString heard_focus() {
        QString heard;
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            if (const QStringList focused = bus.focused(bus.own_tree()); !focused.isEmpty())
                heard = focused.back();
        });
        return heard;
    }

    /// Whether the keyboard comes to that control, as the window tells and as a screen reader hears it. Each may be
    /// told after the event that moves it, the screen reader's over the bus, and later still on a loaded machine.
    testing::AssertionResult keyboard_on(const QString& name) {
        QString heard;
        const bool arrived = wait_until(
            [&] {
                QQuickItem* control = find(name);
                if (!control || window().activeFocusItem() != control)
                    return false;
                heard = heard_focus();
                return heard == QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
            },
            30s);
        if (arrived)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the keyboard is on «" << focused().toStdString()
                                           << "», which a screen reader last heard as «" << heard.toStdString() << "»";
    }

    quint64 wheel_time = 0;
    TempDir folder;
    sandbox::ProfileService& profiles = box.add<sandbox::ProfileService>(accounts);
};

TEST_F(ProfilePage, ShowsTheAccountAndItsSavedSkinAtBothWindowSizes) {
    start_on_page();
    const sandbox::Account account = accounts.account();
    for (const std::string& text : {account.nickname, account.email, account.game_uuid, std::string("Аккаунт активен")})
        EXPECT_TRUE(appears(QString::fromStdString(text)));
    EXPECT_EQ(rect_of("skin_viewer"), QRectF(136, 193, 292, 363));
    EXPECT_EQ(rect_of(upload_tile), QRectF(484, 369, 530, 131));
    screenshot("profile");

    profiles.save_elsewhere(plain_skin(Qt::blue), "slim");
    resize(1000, 600);
    open_page();
    EXPECT_TRUE(model_turns(Qt::blue));
    EXPECT_TRUE(item("Slim").property("selected").toBool());
    EXPECT_EQ(colour_at({512, 196}), Qt::blue) << "the avatar";
    screenshot("profile_small");
}

TEST_F(ProfilePage, ADroppedSkinIsPreviewedAndThenSavedOrDiscarded) {
    profiles.save_elsewhere(plain_skin(Qt::blue));
    start_on_page();
    EXPECT_FALSE(item("Сохранить").isEnabled());

    preview_red_skin();
    EXPECT_TRUE(model_turns(Qt::red));
    click("Отменить");
    EXPECT_TRUE(model_turns(Qt::blue));

    answer_panel(file("green.png", plain_skin(Qt::green)));
    click(upload_tile);
    EXPECT_TRUE(model_turns(Qt::green));
    EXPECT_EQ(panel_title(), "Выберите PNG-скин 64×64 или 64×32");
    click("Slim");
    accounts.expire_access_tokens();
    click("Сохранить");
    EXPECT_TRUE(appears("Скин сохранён в аккаунте Tavrel."));
    EXPECT_EQ(accounts.account().skin["model"], "slim");
    EXPECT_EQ(accounts.account().skin["revision"], 2);

    box.inject(AccountService::address("/v1/profile"), sandbox::fault::Stall{});
    start();
    ASSERT_TRUE(gets_signed_in());
    click("Профиль");
    EXPECT_TRUE(appears("Скин из кэша. Обновляю данные с сервера…"));
    EXPECT_TRUE(model_turns(Qt::green));
    EXPECT_FALSE(item("Classic").isEnabled());
    EXPECT_FALSE(drag_files(upload_tile, {folder / "red.png"}));
}

TEST_F(ProfilePage, ASkinSavedWhereItsCacheCannotBeWrittenSaysWhyInFull) {
    write_file(data_dir() / "profile-cache", "a file where the cache's folder would be");
    start_on_page();
    // Taken from a file manager as a copy, so that the player's skin stays where it was.
    EXPECT_TRUE(drop_files("skin_viewer", {file("red.png", plain_skin(Qt::red))}, file_manager));
    ASSERT_TRUE(appears(previewing));
    EXPECT_TRUE(fs::exists(folder / "red.png"));
    click("Сохранить");
    const QString warning = "Скин сохранён на сервере, но локальный кэш недоступен для записи: Ошибка файлов: ";
    ASSERT_TRUE(wait_until([&] { return profile().profile_status().startsWith(warning) && !profile().busy(); }))
        << profile().profile_status().toStdString();
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        ASSERT_TRUE(appears(profile().profile_status()));
        EXPECT_FALSE(item(profile().profile_status()).property("truncated").toBool()) << size.width();
        screenshot(QString("profile_cache_unwritable_%1").arg(size.width()));
    }
}

TEST_F(ProfilePage, OnlyOnePngOnTheViewerOrTheTileIsLoaded) {
    start_on_page();
    const fs::path png = file("skin.PNG", plain_skin(Qt::red));

    drag_files("skin_viewer", {png});
    EXPECT_TRUE(appears("Отпустите файл PNG"));
    screenshot("profile_drag");
    cancel_drag();
    EXPECT_TRUE(disappears("Отпустите файл PNG"));

    drop_files("Управление аккаунтом", {png});
    EXPECT_FALSE(profile().busy());
    EXPECT_EQ(profile().profile_status(), "");

    for (const std::vector<fs::path>& files : {std::vector{png, png}, {file("skin.jpg", "")}}) {
        drag_files(upload_tile, files);
        EXPECT_FALSE(find("Отпустите PNG-файл"));
        drop_files(upload_tile, files);
        EXPECT_TRUE(appears("Перетащите один PNG-файл в профиль."));
        open_page();
    }

    drag_files(upload_tile, {png});
    EXPECT_TRUE(appears("Отпустите PNG-файл"));
    drop_files(upload_tile, {png});
    EXPECT_TRUE(appears(previewing));
}

TEST_F(ProfilePage, ThePointerOverTheModelMovesTheCameraAndElsewhereThePage) {
    start_on_page();
    resize(1000, 600);
    const QPoint middle = middle_of("skin_viewer");
    const QImage before = window().grabWindow();

    QTest::mousePress(&window(), Qt::LeftButton, {}, middle);
    for (int step = 1; step <= 5; ++step)
        QTest::mouseMove(&window(), middle + QPoint(20, -20) * step);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, middle + QPoint(100, -100));
    EXPECT_EQ(camera(), (profile::viewer::Camera{287, -25, 70}));
    EXPECT_TRUE(wait_until([&] { return window().grabWindow() != before; }));

    turn_wheel(middle, -120);
    EXPECT_NEAR(camera().distance, 83.8, 0.1);
    click("Увеличить");
    EXPECT_NEAR(camera().distance, 70, 0.1);
    EXPECT_EQ(middle_of("skin_viewer"), middle);

    ASSERT_TRUE(wait_until([&] {
        turn_wheel(middle_of("Регистрация"), -120);
        return profile().profile_page_scroll() == 66;
    }));
    click("Главная");
    open_page();
    EXPECT_EQ(middle_of("skin_viewer"), middle - QPoint(0, 66));
    EXPECT_EQ(camera().yaw, 287);

    // Another button turns nothing, but its release ends a turn of the left one.
    const QPoint view = middle_of("skin_viewer");
    QTest::mousePress(&window(), Qt::RightButton, {}, view);
    QTest::mouseMove(&window(), view + QPoint(20, 0));
    QTest::mouseRelease(&window(), Qt::RightButton, {}, view + QPoint(20, 0));
    EXPECT_EQ(camera().yaw, 287);
    QTest::mousePress(&window(), Qt::LeftButton, {}, view);
    QTest::mouseMove(&window(), view + QPoint(20, 0));
    QTest::mouseClick(&window(), Qt::RightButton, Qt::NoModifier, view + QPoint(20, 0));
    QTest::mouseMove(&window(), view + QPoint(40, 0));
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, view + QPoint(40, 0));
    EXPECT_EQ(camera().yaw, 278);
}

TEST_F(ProfilePage, WithoutOpenGlTheNoticeShowsAndSkinsCanStillBeSaved) {
    setenv("MESA_GL_VERSION_OVERRIDE", "2.1", 1);
    start_on_page();
    EXPECT_TRUE(appears("3D-просмотр требует OpenGL. Выберите видеодрайвер с OpenGL 3.3."));
    drop_files(upload_tile, {file("red.png", plain_skin(Qt::red))});
    click("Сохранить");
    EXPECT_TRUE(appears("Скин сохранён в аккаунте Tavrel."));
    screenshot("profile_without_opengl");
}

TEST_F(ProfilePage, ADriverThatRefusesTheShadersGetsItsOwnNotice) {
    setenv("MESA_GL_VERSION_OVERRIDE", "3.3", 1);
    setenv("MESA_GLSL_VERSION_OVERRIDE", "150", 1);
    start_on_page();
    EXPECT_TRUE(appears("Не удалось подготовить 3D. Проверьте драйвер видеокарты."));
}

TEST_F(ProfilePage, TheModelTurnsByItselfOnlyWhileItIsInSight) {
    start_on_page();
    profile().profile_camera("auto");
    ASSERT_TRUE(wait_until([&] { return camera().yaw > 0; }));

    window().hide();
    const float yaw = camera().yaw;
    QTest::qWait(100);
    EXPECT_EQ(camera().yaw, yaw);

    window().show();
    EXPECT_TRUE(wait_until([&] { return camera().yaw != yaw; }));
}

TEST_F(ProfilePage, ARefusedNicknameCanBeCorrected) {
    accounts.add_account("Taken", "other@tavrelholm.example", "other-password");
    start_on_page();
    click("nickname_button");
    EXPECT_FALSE(item("Далее").isEnabled());
    type("Новый никнейм", "Taken");

    click("Главная");
    open_page();
    screenshot("profile_nickname");
    click("Далее");
    EXPECT_TRUE(appears("Новый никнейм: Taken. Постоянный Tavrel ID останется прежним."));

    box.inject(AccountService::address("/v1/profile/nickname"), sandbox::fault::Stall{}, 1);
    click("dialog_confirm");
    ASSERT_TRUE(wait_until([&] { return box.stalled() == 1; }));
    press(Qt::Key_Escape);
    box.release();
    EXPECT_TRUE(appears("Никнейм уже занят."));
    EXPECT_EQ(profile().profile_dialog(), Dialog::Nickname);
    screenshot("profile_dialog");

    press(Qt::Key_Escape);
    type("Новый никнейм", "Fresh_1");
    press(Qt::Key_Return);
    press(Qt::Key_Return);
    EXPECT_TRUE(appears("Никнейм изменён. Постоянный Tavrel ID сохранён."));
    EXPECT_TRUE(appears("Fresh_1"));
    EXPECT_FALSE(find("Новый никнейм") || find("dialog_confirm"));
    EXPECT_EQ(focused(), "Изменить") << "the keyboard left the closed editor";
    EXPECT_EQ(accounts.account().nickname, "Fresh_1");
}

TEST_F(ProfilePage, AHeldReturnOpensTheConfirmationButDoesNotConfirmIt) {
    start_on_page();
    click("nickname_button");
    type("Новый никнейм", "Fresh");
    send_key(QEvent::KeyPress, Qt::Key_Return);
    ASSERT_TRUE(appears("Изменить никнейм?"));
    send_key(QEvent::KeyRelease, Qt::Key_Return, {}, true);
    send_key(QEvent::KeyPress, Qt::Key_Return, {}, true);
    send_key(QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_FALSE(profile().busy());

    tab_to("Отмена");
    press(Qt::Key_Return);
    EXPECT_TRUE(disappears("Изменить никнейм?"));
    EXPECT_EQ(focused(), "Новый никнейм");
    click("Отмена");
    EXPECT_TRUE(appears("Player"));
    EXPECT_EQ(focused(), "Изменить") << "the keyboard left the closed editor";
    EXPECT_TRUE(box.requests(AccountService::address("/v1/profile/nickname")).empty());
}

TEST_F(ProfilePage, TheNicknameEditorOpenedFromTheKeyboardTakesItAndGivesItBack) {
    const QStringList ten_buttons = {"Увеличить", "Уменьшить", "Classic",  "Slim",     "Изменить",
                                     upload_tile, "Сохранить", "Отменить", "Изменить", "Выйти"};
    start_on_page();
    EXPECT_EQ(accessible_buttons(), ten_buttons);

    tab_to("Изменить");
    press(Qt::Key_Return);
    EXPECT_EQ(focused(), "Новый никнейм");
    type("_2");
    EXPECT_EQ(profile().nickname_editor_text(), "Player_2");
    EXPECT_THAT(accessible_buttons(), testing::Contains("Отмена"));
    screenshot("profile_nickname_keyboard");

    tab_to("Отмена");
    press(Qt::Key_Space);
    EXPECT_EQ(focused(), "Изменить");
    EXPECT_EQ(accessible_buttons(), ten_buttons);
}

TEST_F(ProfilePage, TheNicknameEditorOpenedByThePointerTakesTheKeyboardToo) {
    start_on_page();
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        const std::string at = std::to_string(size.width());
        click("nickname_button");
        EXPECT_TRUE(keyboard_on("Новый никнейм")) << at;
        type("_2");
        EXPECT_EQ(profile().nickname_editor_text(), "Player_2") << at;
        screenshot(QString("profile_nickname_pointer_%1").arg(size.width()));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears("Новый никнейм")) << at;
        EXPECT_EQ(profile().nickname_editor_text(), "Player") << at;
        EXPECT_TRUE(keyboard_on("nickname_button")) << at;
        EXPECT_TRUE(item("nickname_button").property("focus_visible").toBool()) << "Escape is a key, at " << at;

        // Closed by the pointer too, the button has the keyboard without a ring.
        click("nickname_button");
        EXPECT_TRUE(keyboard_on("Новый никнейм")) << at;
        click("Отмена");
        EXPECT_TRUE(disappears("Новый никнейм")) << at;
        EXPECT_TRUE(keyboard_on("nickname_button")) << at;
        EXPECT_FALSE(item("nickname_button").property("focus_visible").toBool()) << at;
    }
}

TEST_F(ProfilePage, EscapeClosesTheNicknameEditorWhereverOnThePageTheKeyboardIsAndAfterAnotherPage) {
    start_on_page();
    // The upload tile comes after the editor's «Отмена»; it is no part of the editor, which Escape closes all the same.
    click("nickname_button");
    ASSERT_TRUE(keyboard_on("Новый никнейм"));
    tab_to(upload_tile);
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Новый никнейм"));
    EXPECT_TRUE(keyboard_on(upload_tile)) << "the keyboard stays where the player had put it";

    click("nickname_button");
    ASSERT_TRUE(keyboard_on("Новый никнейм"));
    type("_2");
    click("Главная");
    ASSERT_TRUE(disappears("Новый никнейм"));
    click("Профиль");
    EXPECT_TRUE(keyboard_on("Новый никнейм")) << "the editor left open takes the keyboard again";
    EXPECT_EQ(profile().nickname_editor_text(), "Player_2");
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        screenshot(QString("profile_editor_back_%1").arg(size.width()));
    }
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Новый никнейм"));
    EXPECT_TRUE(keyboard_on("nickname_button"));
    EXPECT_TRUE(item("nickname_button").property("focus_visible").toBool()) << "Escape is a key";
}

TEST_F(ProfilePage, EscapeAnswersEachQuestionAsItsCancelAndGivesTheKeyboardBack) {
    start_on_page();

    // The nickname editor, opened from the keyboard and then by the pointer.
    tab_to("Изменить");
    press(Qt::Key_Return);
    type("_2");
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Новый никнейм"));
    EXPECT_EQ(profile().nickname_editor_text(), "Player");
    EXPECT_TRUE(keyboard_on("nickname_button"));
    click("nickname_button");
    type("Новый никнейм", "Fresh");
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Новый никнейм"));
    EXPECT_TRUE(keyboard_on("nickname_button"));

    // Each confirmation, opened by the pointer and then from the keyboard that its answer left on the opener.
    click("nickname_button");
    type("Новый никнейм", "Fresh");
    for (const auto& [opener, title] : {std::pair<QString, QString>{"nickname_button", "Изменить никнейм?"},
                                        {"Выйти", "Выйти из аккаунта?"},
                                        {"password_link", "Изменить пароль?"}}) {
        click(opener);
        ASSERT_TRUE(appears(title));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears(title));
        EXPECT_TRUE(keyboard_on(opener)) << title.toStdString();
        EXPECT_FALSE(item(opener).property("focus_visible").toBool()) << "a click shows no ring";
        press(Qt::Key_Return);
        ASSERT_TRUE(appears(title));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears(title));
        EXPECT_TRUE(keyboard_on(opener)) << title.toStdString();
        EXPECT_TRUE(item(opener).property("focus_visible").toBool());
    }
    EXPECT_TRUE(profile().nickname_editor_open()) << "the question's «Отмена» leaves the editor";
    EXPECT_EQ(accounts.session_count(), 1U);
    screenshot("profile_question_answered");
    resize(1000, 600);
    screenshot("profile_question_answered_small");

    // A question that no control of the page put leaves the keyboard on the page's first control.
    click("Главная");
    window().close();
    ASSERT_TRUE(appears("Закрыть лаунчер?"));
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Закрыть лаунчер?"));
    EXPECT_FALSE(has_quit());
    EXPECT_TRUE(keyboard_on("Увеличить"));
}

TEST_F(ProfilePage, EachDialogShowsOnlyAnErrorOfItsOwnAction) {
    const QString refused = "Разрешены латинские буквы, цифры и _.";
    start_on_page();
    click("nickname_button");
    type("Новый никнейм", "Bad name");
    press(Qt::Key_Return);
    click("dialog_confirm");
    EXPECT_TRUE(wait_until([&] { return find("dialog_error") && item("dialog_error").property("text") == refused; }));
    screenshot("profile_dialog_error");
    click("dialog_cancel");
    ASSERT_EQ(profile().profile_status(), refused);

    const std::pair<QString, std::function<void()>> others[] = {
        {"Выйти из аккаунта?", [&] { click("Выйти"); }},
        {"Изменить пароль?", [&] { click("password_link"); }},
        {"Закрыть лаунчер?", [&] { window().close(); }},
    };
    for (const auto& [title, open] : others) {
        open();
        ASSERT_TRUE(appears(title));
        EXPECT_FALSE(find("dialog_error")) << title.toStdString();
        click("dialog_cancel");
    }

    click("nickname_button");
    click("dialog_confirm");
    EXPECT_TRUE(appears("dialog_error")) << "a second refusal is shown again";
}

TEST_F(ProfilePage, ACyrillicNicknameIsToldToChangeItsLetters) {
    const QString refused = "Разрешены латинские буквы, цифры и _.";
    start_on_page();
    click("nickname_button");
    type("Новый никнейм", "Ночной_Страж");
    press(Qt::Key_Return);
    click("dialog_confirm");
    ASSERT_TRUE(wait_until([&] { return find("dialog_error") && item("dialog_error").property("text") == refused; }));
    EXPECT_THAT(heard(), testing::Not(testing::Contains("Введите никнейм: от 3 до 16 символов.")));
    EXPECT_TRUE(box.requests(AccountService::address("/v1/profile/nickname")).empty());
    screenshot("profile_nickname_cyrillic");
    resize(1000, 600);
    screenshot("profile_nickname_cyrillic_small");
}

TEST_F(ProfilePage, CancellingTheEditorTakesItsRefusalAwayAndNothingElse) {
    const QString refused = "Разрешены латинские буквы, цифры и _.";
    const QString not_one_png = "Перетащите один PNG-файл в профиль.";
    const auto refuse_nickname = [&] {
        click("nickname_button");
        type("Новый никнейм", "Bad name");
        press(Qt::Key_Return);
        click("dialog_confirm");
        ASSERT_TRUE(wait_until([&] { return find("dialog_error"); }));
        click("dialog_cancel");
        ASSERT_TRUE(appears(refused));
    };
    start_on_page();
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        refuse_nickname();
        EXPECT_THAT(heard(), testing::Contains(refused));
        screenshot(QString("profile_nickname_refused_%1").arg(size.width()));
        click("Отмена");
        EXPECT_TRUE(disappears(refused));
        EXPECT_THAT(heard(), testing::Not(testing::Contains(refused)));
        EXPECT_EQ(profile().profile_status(), "");
        screenshot(QString("profile_nickname_cancelled_%1").arg(size.width()));
    }

    // A later error is not the editor's to take away.
    refuse_nickname();
    drop_files("skin_viewer", {file("a.png", plain_skin(Qt::red)), file("b.png", plain_skin(Qt::blue))});
    ASSERT_TRUE(appears(not_one_png));
    click("Отмена");
    EXPECT_THAT(heard(), testing::Contains(not_one_png));
}

TEST_F(ProfilePage, TheIdCanBeCopiedButNeverChanged) {
    start_on_page();
    const QString id = QString::fromStdString(accounts.account().id);
    tab_to(id_field);
    for (const char16_t letter : {u'Ф', u'С', u'Ч', u'М'})
        send_key(QEvent::KeyPress, letter, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), id);

    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(&item(id_field));
    field->setText(QAccessible::Value, "forged");
    EXPECT_EQ(item(id_field).property("text").toString(), id);
    EXPECT_TRUE(field->state().readOnly);
}

TEST_F(ProfilePage, TheIdFieldShowsThatItHasTheKeyboard) {
    start_on_page();
    for (const QSize size : {QSize(1000, 600), QSize(1200, 700), QSize(1920, 1080)}) {
        resize(size.width(), size.height());
        const std::string at = std::to_string(size.width());
        const QRect around = rect_of(id_field).adjusted(-8, -3, 8, 3).toRect();
        const QImage before = window().grabWindow().copy(around);
        const QPoint ring_edge(around.left() + 2, around.center().y());
        tab_to(id_field);
        // The mark fades in; the row beside it stays as it was.
        EXPECT_TRUE(wait_until([&] { return colour_at(ring_edge) == focus_ring; })) << at;
        EXPECT_NE(window().grabWindow().copy(around), before) << at;
        screenshot(QString("profile_id_focused_%1").arg(size.width()));
        click("Classic");
        EXPECT_TRUE(wait_until([&] { return window().grabWindow().copy(around) == before; })) << at;
    }
}

TEST_F(ProfilePage, TheIdShowsItsStartOnceAPressElsewhereHasTakenTheKeyboardFromIt) {
    start_on_page();
    const QString id = QString::fromStdString(accounts.account().id);
    const auto shows_start = [&] {
        QQuickItem& field = item(id_field);
        QRectF first;
        QMetaObject::invokeMethod(&field, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, 0));
        // The input draws nothing without the keyboard, and the row shows the ID in its place.
        return first.x() == 0 && find(id) != nullptr;
    };
    const std::pair<const char*, std::function<void()>> elsewhere[] = {
        {"the page", [&] { click_at(rect_of("profile_page").topLeft().toPoint() + QPoint(400, 40)); }},
        {"a button", [&] { click("Slim"); }},
    };
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        for (const auto& [place, press_there] : elsewhere) {
            const std::string at = std::string(place) + " at " + std::to_string(size.width());
            click(id_field);
            press(Qt::Key_End);
            ASSERT_EQ(focused(), id_field);
            press_there();
            EXPECT_NE(focused(), id_field) << at;
            EXPECT_TRUE(shows_start()) << at;
            screenshot(QString("profile_id_left_%1").arg(size.width()));
        }
    }
}

TEST_F(ProfilePage, ClosingAsksFirstWhileSomethingIsUnsaved) {
    start_on_page();
    click("nickname_button");
    type("Новый никнейм", "Fresh");
    click("Главная");
    window().close();
    EXPECT_TRUE(appears("Закрыть лаунчер?"));
    click("dialog_cancel");
    click("Отмена");

    preview_red_skin();
    window().close();
    EXPECT_TRUE(appears("Закрыть лаунчер?"));
    EXPECT_FALSE(has_quit());
    click("dialog_confirm");
    EXPECT_TRUE(has_quit());
}

TEST_F(ProfilePage, ThePasswordChangeOpensRecoveryWhereClosingAsksNothing) {
    start_on_page();
    preview_red_skin();
    click("password_link");
    click("Продолжить");
    EXPECT_TRUE(appears("Изменение пароля подтверждается кодом из письма. После смены все сессии будут завершены."));
    window().close();
    EXPECT_TRUE(has_quit());
}

TEST_F(ProfilePage, AQuestionAnsweredFromTheKeyboardLeavesItOnTheScreenThatFollows) {
    start_on_page();
    tab_to("Выйти");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Выйти из аккаунта?"));
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    EXPECT_TRUE(keyboard_on("Логин (email)"));
    screenshot("profile_signed_out_by_keyboard");
    resize(1000, 600);
    screenshot("profile_signed_out_by_keyboard_small");
    resize(1200, 700);

    sign_in();
    open_page();
    // The link's name is the nickname button's too, and it comes just before «Выйти».
    tab_to("Выйти");
    press(Qt::Key_Tab, Qt::ShiftModifier);
    press(Qt::Key_Space);
    ASSERT_TRUE(appears("Изменить пароль?"));
    press(Qt::Key_Return);
    ASSERT_TRUE(appears("Восстановление доступа"));
    EXPECT_TRUE(keyboard_on("Email"));
}

TEST_F(ProfilePage, SigningOutLeavesNothingOfTheEdit) {
    start_on_page();
    preview_red_skin();
    click("Увеличить");
    click("Выйти");
    EXPECT_TRUE(appears("Сессия будет завершена. Несохранённые изменения профиля будут отменены."));
    click("dialog_confirm");
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    EXPECT_EQ(accounts.session_count(), 0);

    sign_in();
    open_page();
    EXPECT_FALSE(profile().profile_skin_pending());
    EXPECT_EQ(profile().profile_dialog(), Dialog::None);
    EXPECT_EQ(camera(), profile::viewer::Camera{});
}

} // namespace
