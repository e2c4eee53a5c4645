#include "app/status_item.h"

#include <QApplication>

namespace app {

StatusItem::StatusItem(const Actions& actions) : actions_(actions) {
    // The menu is not handed to the icon: macOS would open it on the first press and never report a double click.
    single_click_.setSingleShot(true);
    single_click_.callOnTimeout([this] { open_menu(); });
    QObject::connect(&icon_, &QSystemTrayIcon::activated, [this](auto reason) { activated(reason); });

    icon_.setIcon(QApplication::windowIcon());
    icon_.setToolTip("Tavrel Launcher");
    icon_.show();
}

void StatusItem::activated(QSystemTrayIcon::ActivationReason reason) {
    single_click_.stop();
    if (reason == QSystemTrayIcon::Trigger)
        single_click_.start(QApplication::doubleClickInterval());
    else if (reason == QSystemTrayIcon::DoubleClick)
        actions_.show_window();
    else if (reason == QSystemTrayIcon::Context)
        open_menu();
}

QMenu& StatusItem::menu() {
    if (!menu_) {
        menu_.emplace();
        menu_->addAction("Открыть лаунчер", actions_.show_window);
        menu_->addAction("Настройки", actions_.open_settings);
        menu_->addAction("Открыть папку игры", actions_.open_game_folder);
        menu_->addSeparator();
        menu_->addAction("Выйти из лаунчера", actions_.quit);
    }
    return *menu_;
}

void StatusItem::open_menu() {
    const QRect place = icon_.geometry();
    menu().popup(place.isEmpty() ? QCursor::pos() : place.bottomLeft());
}

} // namespace app
