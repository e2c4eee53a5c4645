#pragma once

#include "controller/controller.h"
#include "ui/core/view_model.h"

#include <QTimer>

namespace ui {

class SettingsModel;
class ShellModel;

/// The window's side of the game controller: what the home page and the client settings show, and what their
/// controls start.
class GameModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(GameModel, Game)

public:
    /// `game::controller::State`, spelled again for QML.
    enum class State { NotInstalled = 1, Working, Ready, Failed, Paused, UpdateAvailable, Running };
    Q_ENUM(State)

    enum class Action { Verify, Repair, Updates, GameFolder, Logs, Clean, FindJava, Apply, Update = 9 };
    Q_ENUM(Action)

    MODEL_PROPERTY(State, game_state, State::NotInstalled)
    MODEL_PROPERTY(QString, game_status, "Клиент не установлен")
    MODEL_PROPERTY(QString, game_detail, {})
    /// From 0 to 1; 0 while the size of the work is unknown.
    MODEL_PROPERTY(double, game_progress, 0)
    MODEL_PROPERTY(QString, pack_status, {})

    /// An operation runs, the background check included.
    MODEL_PROPERTY(bool, game_busy, false)
    /// That operation is the background check, which need not lock any control.
    MODEL_PROPERTY(bool, game_checking, false)
    MODEL_PROPERTY(bool, game_action_enabled, true)
    /// The add-on manager is at work on the game folder, so nothing may be started here.
    MODEL_PROPERTY(bool, appearance_busy, false)

    /// The client's upkeep may not be asked for: nobody is signed in, an operation other than the background check
    /// runs, the add-on manager is at work, or the game runs.
    Q_PROPERTY(bool client_busy READ client_busy NOTIFY busy_changed FINAL)
    /// Nothing may be done to the game folder: nobody is signed in, any operation runs, the background check and the
    /// game included, or the add-on manager is at work.
    Q_PROPERTY(bool folder_busy READ folder_busy NOTIFY busy_changed FINAL)

    MODEL_PROPERTY(QString, game_folder, {})
    MODEL_WRITABLE_PROPERTY(QString, java_path, {})

    /// Files of a finished installation were found damaged, so the main button repairs the client.
    MODEL_PROPERTY(bool, needs_repair, false)
    MODEL_PROPERTY(bool, needs_install_folder, false)
    MODEL_PROPERTY(bool, install_folder_visible, false)
    MODEL_PROPERTY(QString, install_folder_path, {})
    MODEL_PROPERTY(QString, install_folder_error, {})

public:
    /// Starts finding out how the client stands. `manifest_url` is empty for a community without a modpack.
    GameModel(ShellModel& shell, const SettingsModel& settings, game::auth::Account& account,
              std::string_view manifest_url);

    /// The main button: installs, updates, plays or stops, as the state has it.
    Q_INVOKABLE void game_main_action();
    Q_INVOKABLE void game_action(ui::GameModel::Action action);

    /// Asks for a folder: the one to install into while the chooser is open, otherwise the one to move to.
    Q_INVOKABLE void choose_game_folder();
    Q_INVOKABLE void game_select_root(const QString& folder);
    Q_INVOKABLE void game_confirm_root();
    Q_INVOKABLE void close_install_folder();

    bool client_busy() const;
    bool folder_busy() const;

    /// For the status item, which must work while the game keeps the controller busy.
    void open_game_folder();

    /// Looks for a new modpack unless the player is in the middle of something. A timer calls it.
    void poll_pack();

Q_SIGNALS:
    void busy_changed();
    /// An operation has ended and no other follows, so the game folder may hold other add-ons now.
    void appearance_refresh_requested();
    /// A check of the client failed: the settings page is shown, and is to show the client's card with the reason.
    void client_card_requested();

private:
    using Operation = game::controller::Operation;

    std::optional<Operation> main_operation();
    void open_install_folder();
    void start(Operation operation);
    void submit(Operation operation);
    void defer(Operation operation);
    void stop_operation();

    void show_progress(const game::download::Progress& report);
    void show_report(const game::download::Progress& report);
    void show_running(const game::download::Progress& report, bool just_started);
    void finish(const game::controller::Completion& completion);
    void show_client(const game::controller::Completion& completion);
    void show_messages(const game::controller::Completion& completion);

    ShellModel& shell_;
    const SettingsModel& settings_;
    /// The player has asked to stop; reports that are still on their way no longer count.
    bool stopping_ = false;
    /// Waits for the background check to end.
    std::optional<Operation> deferred_;
    game::controller::Controller controller_;
    QTimer poll_timer_;
};

} // namespace ui
