#pragma once

#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <functional>
#include <optional>

namespace app {

/// The launcher's icon in the menu bar or the tray. A click opens its menu and a double click shows the window.
class StatusItem {
public:
    struct Actions {
        std::function<void()> show_window;
        std::function<void()> open_settings;
        std::function<void()> open_game_folder;
        std::function<void()> quit;
    };

    explicit StatusItem(const Actions& actions);

    /// Whether the desktop has a place for the icon just now.
    static bool is_available() { return QSystemTrayIcon::isSystemTrayAvailable(); }

    /// Built when first asked for: widgets cost memory that a player who never opens it need not spend.
    QMenu& menu();
    QSystemTrayIcon& icon() { return icon_; }

private:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void open_menu();

    Actions actions_;
    std::optional<QMenu> menu_;
    QSystemTrayIcon icon_;
    QTimer single_click_;
};

} // namespace app
