#include "support/window/harness.h"

#include "platform/data_dir.h"
#include "support/window/desktop.h"

#include <QAbstractButton>
#include <QAbstractProxyModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QtTest/qtestkeyboard.h>
#include <QtTest/qtestmouse.h>

#include <algorithm>
#include <future>
#include <thread>

void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace support {

using namespace std::chrono_literals;

class Browser : public QObject {
    Q_OBJECT

public:
    Browser() { QDesktopServices::setUrlHandler("https", this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler("https"); }

    Q_INVOKABLE void open(const QUrl& url) { links << url.toString(QUrl::FullyEncoded); }

    QStringList links;
};

namespace {

void fail_on_qml_warning(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && (message.contains("qrc:/") || QByteArray(context.file).startsWith("qrc:/")))
        ADD_FAILURE() << message.toStdString();
    else
        std::cerr << message.toStdString() << '\n';
}

QAccessibleInterface* accessible(QQuickItem* item) {
    return QAccessible::queryAccessibleInterface(item);
}

QString accessible_name(QQuickItem* item) {
    const QAccessibleInterface* interface = accessible(item);
    return interface ? interface->text(QAccessible::Name) : QString();
}

bool is_control(QQuickItem* item) {
    const QAccessibleInterface* interface = accessible(item);
    return !interface || (interface->role() != QAccessible::StaticText && interface->role() != QAccessible::Dialog);
}

QList<QQuickItem*> visible_items(QQuickItem* parent) {
    QList<QQuickItem*> items;
    for (QQuickItem* child : parent->childItems()) {
        if (child->isVisible())
            items << child << visible_items(child);
    }
    return items;
}

/// Scrolls each list that hides a part of the item.
void scroll_into_view(const QQuickItem& item) {
    for (QQuickItem* area = item.parentItem(); area; area = area->parentItem()) {
        if (!area->inherits("QQuickFlickable"))
            continue;
        const QRectF place = item.mapRectToItem(area, item.boundingRect());
        const double shift = std::min(place.top(), std::max(place.bottom() - area->height(), 0.0));
        area->setProperty("contentY", area->property("contentY").toDouble() + shift);
    }
}

void offer_files(QMimeData& data, const std::vector<fs::path>& files) {
    QList<QUrl> urls;
    for (const auto& file : files)
        urls << QUrl::fromLocalFile(file.c_str());
    data.setUrls(urls);
}

/// What the panel's views show of a place, as it shows it.
QModelIndex shown_index(const QFileDialog& panel, const QString& path) {
    const auto* files = panel.findChild<const QFileSystemModel*>();
    const QModelIndex entry = files ? files->index(path) : QModelIndex();
    return panel.proxyModel() ? panel.proxyModel()->mapFromSource(entry) : entry;
}

/// Whether the panel lists every entry of its folder, which it reads on a thread of its own.
bool has_listed(const QFileDialog& panel) {
    const QModelIndex folder = shown_index(panel, panel.directory().absolutePath());
    const QDir::Filters shown = panel.filter() | QDir::NoDotAndDotDot;
    const QDir listed(panel.directory().absolutePath(), {}, QDir::NoSort, shown);
    return folder.isValid() && folder.model()->rowCount(folder) == static_cast<int>(listed.count());
}

/// The texts of the panel's own: a place that it lists, such as the folder it looks in, is the player's. So are the
/// names of the files, but not their sizes, kinds and dates, nor the kind of the drive at the top of the tree.
QStringList texts_of(const QFileDialog& panel) {
    QStringList texts;
    const QModelIndex folder = shown_index(panel, panel.directory().absolutePath());
    for (int row = 0; row < folder.model()->rowCount(folder); ++row) {
        for (const int column : {1, 2, 3})
            texts << folder.model()->index(row, column, folder).data().toString();
    }
    texts << shown_index(panel, QDir::rootPath()).siblingAtColumn(2).data().toString();
    for (const QWidget* widget : panel.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&panel))
            continue;
        texts << widget->toolTip();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << QString(button->text()).remove('&');
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << QString(label->text()).remove('&');
        if (const auto* choices = qobject_cast<const QComboBox*>(widget); choices && !choices->isEditable()) {
            for (int index = 0; index < choices->count(); ++index) {
                if (!choices->itemText(index).startsWith('/'))
                    texts << choices->itemText(index);
            }
        }
        if (const auto* heads = qobject_cast<const QHeaderView*>(widget); heads && heads->model()) {
            for (int column = 0; column < heads->count(); ++column) {
                if (!heads->isSectionHidden(column))
                    texts << heads->model()->headerData(column, heads->orientation()).toString();
            }
        }
    }
    texts.removeAll("");
    texts.removeDuplicates();
    return texts;
}

void require(const testing::AssertionResult& result) {
    if (!result)
        throw std::runtime_error(result.message());
}

} // namespace

WindowTest::WindowTest(Outside outside) : dragged_(std::make_unique<QMimeData>()) {
    if (outside == Outside::OwnSandbox) {
        box.enter();
        // No account service, so that no test reaches the developer's keyring; see SandboxWindowTest.
        setenv("TAVREL_AUTH_URL", "", 1);
    }
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("TAVREL_GAME_ROOT");
    qInstallMessageHandler(fail_on_qml_warning);
}

WindowTest::~WindowTest() = default;

void WindowTest::start() {
    stop();
    start_desktop();
    if (!browser_)
        browser_ = std::make_unique<Browser>();

    launcher_ = std::make_unique<app::Launcher>(data_dir());
    // Leaving the event loop is for good: it would make every later panel close at once.
    QObject::disconnect(&launcher_->shell, &ui::ShellModel::quit_requested, nullptr, nullptr);
    QObject::connect(&launcher_->shell, &ui::ShellModel::quit_requested, [this] { has_quit_ = true; });
    has_quit_ = false;

    if (const auto opened = launcher_->open_window(); !opened)
        throw std::runtime_error(opened.error());
    require(testing::AssertionResult(wait_until([&] { return window().isExposed(); })) << "no window appeared");
    window().requestActivate();
    require(testing::AssertionResult(wait_until([&] { return window().isActive(); })) << "the window has no focus");

    const auto& game = launcher_->game;
    const auto booted = [&] { return !game.game_busy() || game.game_state() == ui::GameModel::State::Running; };
    require(testing::AssertionResult(wait_until(booted)) << "the client's state stays unknown");
    settle();
}

void WindowTest::stop() {
    launcher_.reset();
}

fs::path WindowTest::data_dir() {
    return platform::data_dir().value();
}

QStringList WindowTest::opened_links() const {
    return browser_->links;
}

bool WindowTest::wait_until(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (true) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(3ms);
    }
}

testing::AssertionResult WindowTest::appears(const QString& name) {
    if (wait_until([&] { return find(name) != nullptr; }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ("no «" + name + "» among: " + texts().join(" | ")).toStdString();
}

testing::AssertionResult WindowTest::disappears(const QString& name) {
    if (wait_until([&] { return !find(name); }))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << ("«" + name + "» stays among: " + texts().join(" | ")).toStdString();
}

void WindowTest::settle() {
    bool laid_out = false;
    const QObject scope;
    QObject::connect(&window(), &QQuickWindow::afterAnimating, &scope, [&] { laid_out = true; });
    const auto drawn = [&] {
        if (!laid_out)
            window().update();
        return laid_out || !window().isExposed();
    };
    require(testing::AssertionResult(wait_until(drawn)) << "the window draws nothing");
}

void WindowTest::aside(const std::function<void()>& work) {
    auto done = std::async(std::launch::async, work);
    const auto ended = [&] { return done.wait_for(0s) == std::future_status::ready; };
    // Still short of the time that CTest gives a window test.
    require(testing::AssertionResult(wait_until(ended, 150s)) << "the work aside never ends");
    done.get();
}

QQuickItem* WindowTest::find(const QString& name) {
    QQuickItem* found = nullptr;
    for (QQuickItem* item : visible_items(window().contentItem())) {
        const bool matches = item->objectName() == name || accessible_name(item) == name;
        if (matches && (!found || is_control(item) || !is_control(found)))
            found = item;
    }
    return found;
}

QQuickItem& WindowTest::item(const QString& name) {
    require(appears(name));
    return *find(name);
}

QRectF WindowTest::rect_of(const QString& name) {
    require(appears(name));
    settle();
    const QQuickItem& found = item(name);
    return found.mapRectToScene({0, 0, found.width(), found.height()});
}

QStringList WindowTest::texts() {
    QStringList names;
    for (QQuickItem* item : visible_items(window().contentItem())) {
        if (const QString name = accessible_name(item); !name.isEmpty() && (names.isEmpty() || names.last() != name))
            names << name;
    }
    return names;
}

QString WindowTest::focused() {
    QQuickItem* item = window().activeFocusItem();
    if (!item)
        return {};
    const QString name = accessible_name(item);
    return name.isEmpty() ? item->objectName() : name;
}

QImage WindowTest::screenshot(const QString& name) {
    settle();
    // Fades and pictures that are still loading would be caught halfway.
    QImage picture = window().grabWindow();
    for (int attempt = 0; attempt < 10; ++attempt) {
        const auto later = std::chrono::steady_clock::now() + 60ms;
        std::ignore = wait_until([&] { return std::chrono::steady_clock::now() > later; });
        if (std::exchange(picture, window().grabWindow()) == picture)
            break;
    }
    save_picture(picture, name);
    return picture;
}

void WindowTest::save_picture(const QImage& picture, const QString& name) {
    fs::create_directories(SCREENS_DIR);
    require(testing::AssertionResult(picture.save(SCREENS_DIR "/" + name + ".png")) << "cannot save the screenshot");
}

void WindowTest::remove_pictures(std::string_view prefix) {
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(SCREENS_DIR, missing))
        if (const std::string name = entry.path().filename(); name.starts_with(prefix) && name.ends_with(".png"))
            fs::remove(entry.path());
}

QPoint WindowTest::reach(const QString& name) {
    require(appears(name));
    settle();
    scroll_into_view(item(name));
    const QQuickItem& found = item(name);
    return found.mapToScene({found.width() / 2, found.height() / 2}).toPoint();
}

void WindowTest::click(const QString& name) {
    require(testing::AssertionResult(wait_until([&] { return item(name).isEnabled(); }))
            << "«" << name.toStdString() << "» stays disabled");
    click_at(reach(name));
}

void WindowTest::click_at(QPoint position) {
    QTest::mouseMove(&window(), position);
    QTest::mouseClick(&window(), Qt::LeftButton, {}, position);
}

void WindowTest::hover(const QString& name) {
    QTest::mouseMove(&window(), reach(name));
}

void WindowTest::type(const QString& name, const QString& text) {
    click(name);
    press(Qt::Key_A, Qt::ControlModifier);
    press(Qt::Key_Backspace);
    type(text);
}

void WindowTest::type(const QString& text) {
    for (const char32_t scalar : text.toUcs4()) {
        const auto key = static_cast<Qt::Key>(QChar::toUpper(scalar));
        QTest::sendKeyEvent(QTest::Click, &window(), key, QString::fromUcs4(&scalar, 1), {});
    }
}

void WindowTest::press(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&window(), key, modifiers);
}

void WindowTest::tab_to(const QString& name) {
    require(appears(name));
    for (int presses = 0; focused() != name; ++presses) {
        require(testing::AssertionResult(presses < 200) << "Tab never reaches «" << name.toStdString() << "»");
        press(Qt::Key_Tab);
    }
}

void WindowTest::activate_accessibly(const QString& name) {
    accessible(&item(name))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

void WindowTest::resize(int width, int height) {
    window().resize(width, height);
    const auto resized = [&] { return window().contentItem()->size() == QSizeF(width, height); };
    require(testing::AssertionResult(wait_until(resized)) << "the window keeps its size");
    settle();
}

namespace {

/// The window's answer to one step of a drag, as the system passes it back to the source: taken as what, or not.
Qt::DropAction answer(const QDropEvent& event) {
    return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
}

/// Checks the answer that the source is given, and says whether the window takes the files.
bool copies(const QDropEvent& event, std::string_view step) {
    const Qt::DropAction action = answer(event);
    EXPECT_THAT(action, testing::AnyOf(Qt::CopyAction, Qt::IgnoreAction))
        << "the window answers " << step << " as a move or a link";
    return action == Qt::CopyAction;
}

} // namespace

// As the system does: the entry only starts the answer, which the source is given for each position update. That
// answer stands from one update to the next unless the window changes it.
bool WindowTest::drag_files(const QString& name, const std::vector<fs::path>& files, DragSource source) {
    cancel_drag();
    const QPoint position = reach(name);
    offer_files(*dragged_, files);
    QDragEnterEvent enter(position, source.offered, dragged_.get(), Qt::LeftButton, {});
    enter.setDropAction(source.proposed);
    QCoreApplication::sendEvent(&window(), &enter);
    Qt::DropAction standing = answer(enter);
    bool taken = false;
    // The hand moves on a little over the item.
    for (const QPoint step : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(0, 0)}) {
        QDragMoveEvent move(position + step, source.offered, dragged_.get(), Qt::LeftButton, {});
        move.setDropAction(source.proposed);
        if (standing != Qt::IgnoreAction && (source.offered & standing)) {
            move.setDropAction(standing);
            move.accept();
        }
        QCoreApplication::sendEvent(&window(), &move);
        standing = answer(move);
        taken = copies(move, "a position update");
    }
    return taken;
}

bool WindowTest::drop_files(const QString& name, const std::vector<fs::path>& files, DragSource source) {
    if (!drag_files(name, files, source))
        return false;
    QDropEvent drop(reach(name), source.offered, dragged_.get(), Qt::LeftButton, {});
    drop.setDropAction(source.proposed);
    QCoreApplication::sendEvent(&window(), &drop);
    return copies(drop, "the drop");
}

void WindowTest::cancel_drag() {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&window(), &leave);
}

namespace {

QString names_of(Qt::DropActions actions) {
    QStringList names;
    if (actions & Qt::CopyAction)
        names << "copy";
    if (actions & Qt::MoveAction)
        names << "move";
    return names.join(',');
}

/// The action in one of the source's lines that report an answer, or empty for another line.
QString action_in(const QString& line) {
    for (const QString answer : {"status ", "finished ", "result "}) {
        if (line.startsWith(answer))
            return line.mid(answer.size());
    }
    return {};
}

} // namespace

// The tests' X server runs no window manager, and a drop needs none: its protocol runs between the two programs alone,
// the source finding the window under the pointer itself; under one it goes the same. The press on the source gives it
// the keyboard, as a file manager takes it.
bool WindowTest::drop_from_program(const QString& name, const fs::path& file, DragSource source) {
    const QPoint target = window().mapToGlobal(reach(name));
    const QRect place(window().screen()->geometry().bottomRight() - QPoint(140, 110), QSize(120, 90));
    require(testing::AssertionResult(!window().frameGeometry().intersects(place)) << "no room beside the window");

    QProcess program;
    QStringList said;
    QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] {
        while (program.canReadLine())
            said << QString::fromUtf8(program.readLine()).trimmed();
    });
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto waits_for = [&](const std::function<bool()>& condition, std::string_view what) {
        require(testing::AssertionResult(wait_until(condition))
                << "the source " << what << "; it said: " << said.join(" | ").toStdString());
    };
    const auto answered = [&] {
        return std::ranges::count_if(said, [](const QString& line) { return line.startsWith("status "); });
    };
    // The pointer is moved and pressed through the XTest extension, as a hand moves it.
    const auto hand = [&](const QStringList& arguments) {
        QProcess xdotool;
        xdotool.setProcessChannelMode(QProcess::ForwardedChannels);
        xdotool.start("xdotool", arguments);
        const auto done = [&] { return xdotool.state() == QProcess::NotRunning; };
        require(testing::AssertionResult(wait_until(done) && xdotool.exitCode() == 0)
                << "xdotool " << arguments.join(' ').toStdString() << " failed");
    };
    const auto at = [](QPoint point) { return QStringList{QString::number(point.x()), QString::number(point.y())}; };

    const QPoint rest = QCursor::pos();
    program.start(DRAG_SOURCE,
                  QStringList{file.c_str(), names_of(source.offered), names_of(source.proposed)} + at(place.topLeft()));
    waits_for([&] { return said.contains("ready"); }, "shows no window");
    hand(QStringList{"mousemove"} + at(place.center()) + QStringList{"mousedown", "1"});
    waits_for([&] { return said.contains("dragging"); }, "starts no drag");
    // Each position is sent once the one before it is answered, so each is waited for.
    for (const QPoint step : {QPoint(0, 0), QPoint(1, 0), QPoint(1, 1), QPoint(0, 1)}) {
        const auto before = answered();
        hand(QStringList{"mousemove"} + at(target + step));
        waits_for([&] { return answered() > before; }, "gets no answer to a position");
    }
    hand({"mouseup", "1"});
    waits_for([&] { return program.state() == QProcess::NotRunning; }, "never ends");
    hand(QStringList{"mousemove"} + at(rest));

    EXPECT_EQ(program.exitCode(), 0) << said.join(" | ").toStdString();
    for (const QString& line : said) {
        const QString action = action_in(line);
        EXPECT_TRUE(action.isEmpty() || action == "copy" || action == "refused" || action == "ignore")
            << "the source reads «" << line.toStdString() << "»";
    }
    EXPECT_FALSE(said.contains("removed")) << "the source removed its file";
    return said.contains("finished copy");
}

void WindowTest::take_keyboard_away() {
    if (!elsewhere_) {
        elsewhere_ = std::make_unique<QWindow>();
        elsewhere_->setGeometry(0, 0, 80, 60);
    }
    elsewhere_->show();
    elsewhere_->requestActivate();
    require(testing::AssertionResult(wait_until([&] { return elsewhere_->isActive() && !window().isActive(); }))
            << "the launcher keeps the keyboard");
}

void WindowTest::take_keyboard_back() {
    if (elsewhere_)
        elsewhere_->hide();
    window().requestActivate();
    require(testing::AssertionResult(wait_until([&] { return window().isActive(); })) << "the window has no focus");
}

void WindowTest::answer_panel(std::optional<fs::path> path) {
    auto* watch = new QTimer(&window());
    watch->callOnTimeout([this, watch, path = std::move(path)] {
        auto* panel = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!panel || !has_listed(*panel))
            return;
        watch->stop();
        panel_title_ = panel->windowTitle();
        panel_texts_ = texts_of(*panel);
        panel_picture_ = panel->grab().toImage();
        if (path)
            panel->findChild<QLineEdit*>("fileNameEdit")->setText(path->c_str());
        QMetaObject::invokeMethod(panel, path ? "accept" : "reject");
        // There is no window manager to hand the keyboard back.
        window().requestActivate();
    });
    watch->start(5ms);
}

} // namespace support

#include "harness.moc"
