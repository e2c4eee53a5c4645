#include "shell_fixture.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

namespace {

/// Lays a sample of widgets over the launcher's window.
class Widgets : public ShellTest {
protected:
    void show(const QByteArray& children) {
        start_signed_in();
        QQmlComponent component(qmlEngine(&window()));
        component.setData("import QtQuick\nimport Tavrel\n"
                          "Card { id: sample; x: 80; y: 48; width: 800; height: 500; color: Theme.panel\n"
                          "property var result: 0\n" +
                              children + "}",
                          QUrl("qrc:/Sample.qml"));
        sample_ = qobject_cast<QQuickItem*>(
            component.createWithInitialProperties({{"parent", QVariant::fromValue(window().contentItem())}}));
        if (!sample_)
            throw std::runtime_error(component.errorString().toStdString());
        sample_->setParent(&window());
    }

    QVariant result() { return sample_->property("result"); }
    void set_result(const QVariant& value) { sample_->setProperty("result", value); }
    bool is(const QString& name, const char* state) { return item(name).property(state).toBool(); }

private:
    QQuickItem* sample_ = nullptr;
};

constexpr auto two_buttons = R"(
    ShadowButton { x: 20; y: 20; text: "Один"; onClicked: sample.result += 1 }
    SecondaryButton { x: 150; y: 20; text: "Десять"; onClicked: sample.result += 10 })";

TEST_F(Widgets, ButtonActsOnceOnTheReleaseOfAKeyThatItSawPressed) {
    show(two_buttons);
    tab_to("Один");
    QTest::keyPress(&window(), Qt::Key_Return);
    for (const bool press : {false, true, false, true})
        QTest::simulateEvent(&window(), press, Qt::Key_Return, {}, "\r", true);
    EXPECT_TRUE(is("Один", "pressed"));
    EXPECT_EQ(result(), 0);
    QTest::keyRelease(&window(), Qt::Key_Return);
    EXPECT_EQ(result(), 1);

    QTest::keyPress(&window(), Qt::Key_Space);
    press(Qt::Key_Tab);
    QTest::keyRelease(&window(), Qt::Key_Space);
    EXPECT_FALSE(is("Один", "pressed"));
    EXPECT_EQ(result(), 1);
}

TEST_F(Widgets, RingIsForTheKeyboardOnly) {
    show(two_buttons);
    click("Десять");
    EXPECT_EQ(focused(), "main_focus");

    tab_to("Один");
    EXPECT_TRUE(is("Один", "focus_visible"));
    click("Один");
    EXPECT_FALSE(is("Один", "focus_visible"));
    press(Qt::Key_A);
    EXPECT_TRUE(is("Один", "focus_visible"));
    EXPECT_EQ(result(), 11);
}

TEST_F(Widgets, DisabledButtonAndRightClickDoNothing) {
    show(two_buttons);
    item("Один").setEnabled(false);
    click_at(rect_of("Один").center().toPoint());
    activate_accessibly("Один");
    EXPECT_FALSE(is("Один", "hovered"));
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(&item("Один"))->state().disabled);
    QTest::mouseClick(&window(), Qt::RightButton, {}, rect_of("Десять").center().toPoint());
    EXPECT_EQ(result(), 0);
}

constexpr auto field = R"(
    TextField { label: "Пароль"; text: sample.result || ""; onEdited: text => sample.result = text; objectName: "field" })";

TEST_F(Widgets, FieldFollowsItsOwnerAfterTyping) {
    show(field);
    type("Пароль", "ёжик");
    EXPECT_EQ(result(), "ёжик");
    set_result("");
    EXPECT_EQ(item("Пароль").property("text"), "");

    item("field").setProperty("message", "Ошибка");
    EXPECT_EQ(rect_of("field").height(), 86);
}

TEST_F(Widgets, FieldTakesTheFocusFromTheMarginBeforeItsTextOnly) {
    show(field);
    const QRectF box = rect_of("field");
    click_at(QPointF(box.right() - 8, box.top() + 28).toPoint());
    EXPECT_NE(focused(), "Пароль");
    click_at(QPointF(box.left() + 8, box.top() + 28).toPoint());
    EXPECT_EQ(focused(), "Пароль");
}

TEST_F(Widgets, FieldKnowsTheShortcutsOfARussianLayout) {
    show(R"(
        TextField { label: "Поиск" }
        TextField { y: 100; label: "Пароль"; shortcuts_take_shift: true })");
    const auto shortcut = [&](char16_t letter, Qt::KeyboardModifiers extra = {}) {
        QTest::sendKeyEvent(QTest::Click, &window(), Qt::Key(letter), QString(), Qt::ControlModifier | extra);
    };
    struct Case {
        QString field;
        Qt::KeyboardModifier taken, refused;
    };
    for (const auto& [field, taken, refused] :
         {Case{"Поиск", Qt::MetaModifier, Qt::ShiftModifier}, Case{"Пароль", Qt::ShiftModifier, Qt::MetaModifier}}) {
        type(field, "abc");
        const auto text = [&] { return item(field).property("text").toString(); };
        shortcut(u'Ф', taken);
        shortcut(u'Ч', Qt::AltModifier);
        shortcut(u'Ч', refused);
        EXPECT_EQ(text(), "abc") << field.toStdString();
        shortcut(u'Ч');
        EXPECT_EQ(text(), "") << field.toStdString();
        shortcut(u'М');
        shortcut(u'М');
        shortcut(u'Ф');
        shortcut(u'С');
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "abcabc") << field.toStdString();
    }
}

TEST_F(Widgets, PasswordIsKeptFromAssistiveTools) {
    show(field);
    item("field").setProperty("password", true);
    type("Пароль", "secret");
    QAccessibleInterface* input = QAccessible::queryAccessibleInterface(&item("Пароль"));
    EXPECT_EQ(input->role(), QAccessible::EditableText);
    EXPECT_EQ(input->text(QAccessible::Value), "");
    EXPECT_EQ(input->textInterface()->characterCount(), 0);
    EXPECT_TRUE(input->state().passwordEdit);
    EXPECT_GE(input->parent()->indexOfChild(input), 0);
    EXPECT_EQ(result(), "secret");
}

TEST_F(Widgets, TabStaysInsideAnOverlayEvenWithNothingToFocus) {
    show(QByteArray("ModalOverlay { objectName: 'overlay'; card.width: 300; card.height: 80; "
                    "onEscaped: sample.result = 'escaped'\n") +
         two_buttons + "}");
    for (const char* next : {"Один", "Десять", "Один"}) {
        press(Qt::Key_Tab);
        EXPECT_EQ(focused(), next);
    }
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(focused(), "Десять");

    item("Один").setEnabled(false);
    item("Десять").setEnabled(false);
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    press(Qt::Key_Escape);
    EXPECT_EQ(result(), "escaped");
}

TEST_F(Widgets, ScrollAreaRevealsTheFocusedControl) {
    show(R"(ScrollArea { anchors.fill: parent; contentHeight: 2000; CheckBox { y: 1500; text: "Далеко" } })");
    tab_to("Далеко");
    EXPECT_TRUE(QRectF(80, 48, 800, 500).contains(rect_of("Далеко")));
}

TEST_F(Widgets, TopmostZoneTakesFilesUnlessADialogIsOpen) {
    show(R"(
        DropZone { objectName: "page"; anchors.fill: parent; onFiles_dropped: sample.result = "page" }
        DropZone { objectName: "tile"; width: 100; height: 100; onFiles_dropped: paths => sample.result = paths.join() })");
    EXPECT_TRUE(drag_files("tile", {"/a.png"}));
    EXPECT_TRUE(is("tile", "file_drag_over"));
    EXPECT_FALSE(is("page", "file_drag_over"));
    cancel_drag();
    EXPECT_FALSE(is("tile", "file_drag_over"));

    EXPECT_TRUE(drop_files("tile", {"/мой #1 100%.png", "/b.zip"}));
    EXPECT_EQ(result(), "/мой #1 100%.png,/b.zip");
    EXPECT_FALSE(is("tile", "file_drag_over"));

    shell().open_dialog("Заголовок", "Текст");
    drop_files("page", {"/a.png"});
    EXPECT_NE(result(), "page");
}

TEST_F(Widgets, OutlineCentresItsDashes) {
    show(R"(
        DashedOutline { x: 20; y: 20; width: 200; height: 104 }
        Column {
            x: 260; y: 20; spacing: 16
            Row {
                spacing: 16
                ShadowButton { text: "Играть" }
                ShadowButton { text: "Занято"; enabled: false }
                SecondaryButton { text: "Открыть" }
            }
            TextField { label: "Почта" }
            TextField { label: "Пароль"; password: true; text: "secret"; message: "Неверный пароль." }
            CheckBox { text: "Выключено" }
            CheckBox { text: "Включено"; ticked: true }
            TextLink { text: "Забыли пароль?"; underlined: true }
        })");
    tab_to("Открыть");
    hover("Играть");
    const QImage picture = screenshot("widgets");
    QString left_edge;
    for (int y = 14; y < 27; ++y)
        left_edge += picture.pixelColor(100, 68 + y) == QColor("#222225") ? ' ' : '|';
    EXPECT_EQ(left_edge, " ||||   |||| ");
}

} // namespace
