#pragma once

#include "app/launcher.h"
#include "sandbox/services/modpack.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <QImage>
#include <QQuickItem>
#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <string_view>

/// Lets GoogleTest print Qt's texts.
void PrintTo(const QString& text, std::ostream* out);

class QMimeData;

namespace support {

class Browser;

/// What the program that files are dragged from lets the window do with them, and which of that it asks for.
struct DragSource {
    Qt::DropActions offered = Qt::CopyAction;
    Qt::DropAction proposed = Qt::CopyAction;
};

/// Drives the real launcher, as a player would, on a display and in a `HOME` of its own. It has no account service and
/// so opens on the main view; `SandboxWindowTest` has one.
///
///     TEST_F(SignIn, RefusesAWrongPassword) {
///         start();
///         type("Пароль", "wrong");
///         click("Войти");
///         EXPECT_TRUE(appears("Неверный пароль."));
///     }
///
/// A `name` is an accessible name, which for a `Label` is its text, or an `objectName`. What cannot be done throws,
/// and so fails the test. So does any warning from QML.
class WindowTest : public testing::Test {
protected:
    /// Where the launcher's requests go: to `box`, or to the tavrel-sandbox that runs this program.
    enum class Outside { OwnSandbox, Inherited };

    explicit WindowTest(Outside outside = Outside::OwnSandbox);
    ~WindowTest() override;
    /// Stops the launcher while the members of derived fixtures still exist.
    void TearDown() override { stop(); }

    /// Starts the launcher, or starts it again on the same files, and waits until its window has the keyboard
    /// and it knows how the client stands.
    void start();
    void stop();
    bool is_running() const { return launcher_ != nullptr; }

    app::Launcher& launcher() { return *launcher_; }
    ui::FramelessWindow& window() { return launcher_->window(); }
    static fs::path data_dir();
    /// Whether the launcher has asked to leave its event loop.
    bool has_quit() const { return has_quit_; }
    /// What the launcher has sent to the browser.
    QStringList opened_links() const;

    // Waiting; the event loop runs meanwhile

    /// False after `limit`, a time that only a hang reaches.
    [[nodiscard]] static bool wait_until(const std::function<bool()>& condition,
                                         std::chrono::seconds limit = std::chrono::seconds(60));
    /// On failure these list the texts in the window.
    [[nodiscard]] testing::AssertionResult appears(const QString& name);
    [[nodiscard]] testing::AssertionResult disappears(const QString& name);
    /// Lets pending events run and the window lay itself out.
    void settle();
    /// Runs `work` on a thread of its own while the event loop goes on, as another program would run: to read the
    /// window over the accessibility bus, say, or to install a client, which a loaded machine may take minutes over.
    /// What it throws is thrown here.
    static void aside(const std::function<void()>& work);

    // Looking

    /// The visible item of that name, or null. A control wins over a text, and the one on top over those below.
    QQuickItem* find(const QString& name);
    /// Waits for it.
    QQuickItem& item(const QString& name);
    /// Its place in the window.
    QRectF rect_of(const QString& name);
    /// The accessible names of everything visible, in tree order.
    QStringList texts();
    /// The name of the item that has the keyboard focus.
    QString focused();
    /// Also saves the picture as build/screens/<name>.png.
    QImage screenshot(const QString& name);

    // Acting

    /// Waits until the item is there and enabled, scrolls to it and clicks its middle.
    void click(const QString& name);
    void click_at(QPoint position);
    void hover(const QString& name);
    /// Clicks a text field and replaces its text, key by key.
    void type(const QString& name, const QString& text);
    /// Types into whatever has the focus.
    void type(const QString& text);
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
    /// Presses Tab until the item has the focus.
    void tab_to(const QString& name);
    /// The default action, as a screen reader would ask for it.
    void activate_accessibly(const QString& name);
    void resize(int width, int height);

    /// A file manager: it offers a copy and a move, asks for the move, and removes its file when told that it moved.
    static constexpr DragSource file_manager{Qt::CopyAction | Qt::MoveAction, Qt::MoveAction};
    /// A source that offers nothing but a move.
    static constexpr DragSource mover{Qt::MoveAction, Qt::MoveAction};
    /// A source that offers nothing but a copy.
    static constexpr DragSource copier{Qt::CopyAction, Qt::CopyAction};

    /// Holds files from the desktop over the item, moving a little over it as a hand does, or lets them go there. True
    /// when the window takes them. Every answer of the window on the way, from the entry through each position update
    /// to the drop, must be a copy or a refusal, or the test fails.
    bool drag_files(const QString& name, const std::vector<fs::path>& files, DragSource source = {});
    bool drop_files(const QString& name, const std::vector<fs::path>& files, DragSource source = {});
    void cancel_drag();
    /// Drags the file onto the item from a program of its own over the X display, as a player drags it from a file
    /// manager: the pointer presses on that program's window, moves onto the item and a little over it, and lets go.
    /// True when the window takes it. Every answer that the program reads in the protocol, to each position update and
    /// to the drop, and what the drag ends as for it must be a copy or a refusal, or the test fails.
    bool drop_from_program(const QString& name, const fs::path& file, DragSource source = {});

    /// Makes the next file or folder panel answer with `path`, or be cancelled. Call it before opening the panel.
    void answer_panel(std::optional<fs::path> path);
    /// Hands the keyboard to a window of another program, as the system does while that program is in front, and
    /// back to the launcher's.
    void take_keyboard_away();
    void take_keyboard_back();
    /// The title of the panel answered last.
    QString panel_title() const { return panel_title_; }
    /// What that panel showed just before it was answered, once it listed its folder: the texts of its buttons,
    /// labels, choices, column heads and tips, as drawn (a button's shortcut mark left out), and the size, kind and
    /// date of each file that it listed; and its picture.
    QStringList panel_texts() const { return panel_texts_; }
    QImage panel_picture() const { return panel_picture_; }
    /// Saves it as build/screens/<name>.png.
    static void save_picture(const QImage& picture, const QString& name);
    /// Removes the pictures of build/screens/ whose names start with `prefix`: those of an earlier run, whose numbers
    /// would clash with this one's.
    static void remove_pictures(std::string_view prefix);

    /// Add other services before the first start.
    support::Sandbox box;
    /// Every start of the launcher asks for the modpack.
    sandbox::Modpack& modpack = box.add<sandbox::Modpack>();

private:
    QPoint reach(const QString& name);

    TempDir home_;
    std::unique_ptr<Browser> browser_;
    std::unique_ptr<app::Launcher> launcher_;
    std::unique_ptr<QMimeData> dragged_;
    std::unique_ptr<QWindow> elsewhere_;
    QString panel_title_;
    QStringList panel_texts_;
    QImage panel_picture_;
    bool has_quit_ = false;
};

} // namespace support
