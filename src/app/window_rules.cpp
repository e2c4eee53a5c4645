#include "app/window_rules.h"

#include "app/status_item.h"
#include "ui/chrome/frameless_window.h"
#include "ui/chrome/shell_model.h"
#include "ui/settings/settings_model.h"

#include <QCoreApplication>
#include <QScreen>

namespace app {
namespace {

settings::Display display_of(const QWindow& window) {
    const double scale = window.devicePixelRatio();
    const QSize size = window.screen()->size() * scale;
    const QSize frame = QSize(0, 0).grownBy(window.frameMargins()) * scale;
    return {{size.width(), size.height()}, scale, {frame.width(), frame.height()}};
}

} // namespace

WindowRules::WindowRules(ui::FramelessWindow& window, ui::ShellModel& shell, ui::SettingsModel& settings)
    : window_(window), shell_(shell), settings_(settings) {
    follow_display();
    apply_chosen_size();

    connect(&window, &QWindow::screenChanged, this, &WindowRules::follow_display);
    connect(&window, &QWindow::windowStateChanged, this,
            [this] { shell_.set_window_maximized(window_.is_maximized()); });
    connect(&window, &ui::FramelessWindow::close_requested, this, &WindowRules::close);
    connect(&settings, &ui::SettingsModel::window_size_chosen, this, &WindowRules::apply_chosen_size);
    connect(&shell, &ui::ShellModel::show_window_requested, this, &WindowRules::bring_back);
    connect(&shell, &ui::ShellModel::hide_to_tray_requested, this, [this] {
        if (settings_.minimize_to_tray_on_play())
            put_away();
    });
    qApp->installEventFilter(this);
}

/// The system's Quit (the application menu, a log-out) would close the window, which might only hide it.
bool WindowRules::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Quit || watched != qApp)
        return false;
    event->setAccepted(shell_.close_launcher());
    return true;
}

void WindowRules::follow_display() {
    for (const auto& connection : std::as_const(display_connections_))
        disconnect(connection);
    const QScreen* screen = window_.screen();
    if (!screen)
        return;
    display_connections_ = {connect(screen, &QScreen::geometryChanged, this, &WindowRules::fit_display),
                            connect(screen, &QScreen::physicalDotsPerInchChanged, this, &WindowRules::fit_display)};
    fit_display();
}

void WindowRules::fit_display() {
    const auto [width, height] = settings::window_presets.front();
    window_.setMinimumSize(QSize(width, height).boundedTo(window_.screen()->availableSize()));
    settings_.refresh_window_sizes(display_of(window_));
}

void WindowRules::apply_chosen_size() {
    const QRect room = window_.screen()->availableGeometry();
    QRect place({}, settings_.window_size().boundedTo(room.size()));
    place.moveCenter(room.center());
    if (window_.is_maximized())
        window_.toggle_maximized();
    window_.setGeometry(place);
}

void WindowRules::close() {
    if (settings_.minimize_to_tray_on_close())
        put_away();
    else
        shell_.close_launcher();
}

/// Without a status item nothing could bring a hidden window back.
void WindowRules::put_away() {
    if (StatusItem::is_available())
        window_.hide();
    else
        window_.minimize_window();
}

void WindowRules::bring_back() {
    window_.setWindowStates(window_.windowStates() & ~Qt::WindowMinimized);
    window_.setVisible(true);
    window_.raise();
    window_.requestActivate();
}

} // namespace app
