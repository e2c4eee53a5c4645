#pragma once

#include "app/status_item.h"
#include "app/window_rules.h"
#include "ui/appearance/appearance_model.h"
#include "ui/auth/auth_model.h"
#include "ui/chrome/frameless_window.h"
#include "ui/chrome/shell_model.h"
#include "ui/home/game_model.h"
#include "ui/news/news_model.h"
#include "ui/profile/profile_model.h"
#include "ui/settings/settings_model.h"

#include <QQmlEngine>

#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace app {

/// Builds the view models, and with them their workers, and wires them to each other and to the window.
///
/// The order of the members is the order of start-up, and in reverse that of shut-down: the window goes first, then
/// each model stops its worker, and the settings are written last.
class Launcher {
    /// No writer of the data folder runs yet, so what a save left there was left by a kill.
    struct ClearedDataFolder {
        explicit ClearedDataFolder(const std::filesystem::path& data_dir);
    } cleared_data_folder_;

public:
    explicit Launcher(const std::filesystem::path& data_dir);

    /// Creates, places and shows the window, and adds the status item. Call it once.
    std::expected<void, std::string> open_window();

    ui::ShellModel shell;
    ui::SettingsModel settings;
    ui::AuthModel auth;
    ui::ProfileModel profile;
    ui::GameModel game;
    ui::AppearanceModel appearance;
    ui::NewsModel news;

    /// Both exist once the window is open.
    ui::FramelessWindow& window() { return *window_; }
    StatusItem& status_item() { return *status_item_; }

private:
    void connect_models();
    void provide_models();
    std::expected<void, std::string> create_window();
    void add_status_item();

    QQmlEngine engine_;
    std::unique_ptr<ui::FramelessWindow> window_;
    std::optional<WindowRules> window_rules_;
    std::optional<StatusItem> status_item_;
};

} // namespace app
