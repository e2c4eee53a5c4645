#include "ui/home/game_model.h"

#include "controller/progress_text.h"
#include "game/shell.h"
#include "platform/choose_path.h"
#include "ui/chrome/shell_model.h"
#include "ui/core/convert.h"
#include "ui/settings/settings_model.h"

namespace ui {
namespace {

namespace controller = game::controller;
using Kind = controller::Operation::Kind;

constexpr std::chrono::seconds poll_interval(30);

static_assert(std::to_underlying(GameModel::State::Running) == std::to_underlying(controller::State::Running));

std::optional<Kind> kind_of(GameModel::Action action) {
    using enum GameModel::Action;
    switch (action) {
    case Verify:
        return Kind::Verify;
    case Repair:
        return Kind::Repair;
    case Updates:
        return Kind::Updates;
    case GameFolder:
        return Kind::GameFolder;
    case Logs:
        return Kind::Logs;
    case Clean:
        return Kind::Clean;
    case FindJava:
        return Kind::FindJava;
    case Apply:
        return Kind::Apply;
    case Update:
        return Kind::Update;
    }
    return std::nullopt;
}

/// Whether an operation that waited for the background check still makes sense after `poll`.
bool may_follow(Kind deferred, const controller::Completion& poll) {
    return poll.succeeded || (poll.stayed_quiet && deferred != Kind::Play && deferred != Kind::Install);
}

game::Result<void> open_current_game_folder() {
    const auto store = TRY(game::profile::Store::user());
    TRY(game::shell::open_folder(store.game_dir()));
    return {};
}

} // namespace

GameModel::GameModel(ShellModel& shell, const SettingsModel& settings, game::auth::Account& account,
                     std::string_view manifest_url)
    : shell_(shell), settings_(settings), controller_(account, std::string(manifest_url),
                                                      {.post = post,
                                                       .progress = std::bind_front(&GameModel::show_progress, this),
                                                       .game_running = std::bind_front(&GameModel::show_running, this),
                                                       .finished = std::bind_front(&GameModel::finish, this)}) {
    for (const auto changed : {&GameModel::game_busy_changed, &GameModel::game_checking_changed,
                               &GameModel::appearance_busy_changed, &GameModel::game_state_changed})
        connect(this, changed, this, &GameModel::busy_changed);
    connect(&shell, &ShellModel::signed_in_changed, this, &GameModel::busy_changed);

    submit({Kind::Boot});
    connect(&poll_timer_, &QTimer::timeout, this, &GameModel::poll_pack);
    if (!manifest_url.empty())
        poll_timer_.start(poll_interval);
}

bool GameModel::client_busy() const {
    return !shell_.signed_in() || (game_busy_ && !game_checking_) || appearance_busy_ || game_state_ == State::Running;
}

bool GameModel::folder_busy() const {
    return !shell_.signed_in() || game_busy_ || appearance_busy_;
}

void GameModel::game_main_action() {
    if (appearance_busy_)
        return;
    if (game_state_ == State::Ready && !shell_.account_service_available()) {
        shell_.open_dialog("Вход в сетевой beta недоступен",
                           "Эта beta позволяет скачать и проверить игровые файлы. Вход Tavrel и запуск Minecraft "
                           "станут доступны после подключения авторизации.");
    } else if (!controller_.busy() || controller_.quiet_poll()) {
        if (auto operation = main_operation())
            start(std::move(*operation));
    } else if (game_state_ == State::Working) {
        stop_operation();
    }
}

std::optional<GameModel::Operation> GameModel::main_operation() {
    if (game_state_ == State::Ready)
        return Operation{.kind = Kind::Play, .ram_gb = settings_.ram_gb()};
    if (game_state_ == State::UpdateAvailable)
        return Operation{Kind::Update};
    if (game_state_ == State::Running)
        return std::nullopt;
    if (needs_install_folder_) {
        open_install_folder();
        return std::nullopt;
    }
    // Installing leaves a finished installation alone, so it would only find the same damage again.
    return Operation{needs_repair_ ? Kind::Repair : Kind::Install};
}

void GameModel::game_action(Action action) {
    const auto kind = kind_of(action);
    if (appearance_busy_ || !kind)
        return;
    Operation operation{*kind};
    if (kind == Kind::Apply) {
        operation.folder = to_path(game_folder_.trimmed());
        if (const auto java = java_path_.trimmed(); !java.isEmpty())
            operation.java = to_path(java);
    }
    start(std::move(operation));
}

void GameModel::choose_game_folder() {
    const auto chosen = platform::choose_path("Выберите папку игры", platform::Choose::Folder);
    if (!chosen) {
        if (install_folder_visible_)
            set_install_folder_error(to_qt(chosen.error()));
        else
            shell_.set_status_text(to_qt(chosen.error()));
    } else if (*chosen) {
        const auto folder = to_qt((*chosen)->native());
        if (install_folder_visible_) {
            set_install_folder_path(folder);
            set_install_folder_error({});
        } else if (folder != game_folder_) {
            game_select_root(folder);
        }
    }
}

void GameModel::game_select_root(const QString& folder) {
    if (!appearance_busy_)
        start({Kind::Apply, to_path(folder)});
}

void GameModel::open_install_folder() {
    QString folder = game_folder_;
    if (folder.isEmpty()) {
        if (const auto store = game::profile::Store::user())
            folder = to_qt(store->root().native());
    }
    set_install_folder_path(folder);
    set_install_folder_error({});
    set_install_folder_visible(true);
}

void GameModel::game_confirm_root() {
    if (!install_folder_visible_ || shell_.update_state() == ShellModel::UpdateState::Installing)
        return;
    if (controller_.busy() && !controller_.quiet_poll()) {
        set_install_folder_error("Дождитесь завершения текущей операции.");
        return;
    }
    start({Kind::InstallAt, to_path(install_folder_path_)});
    close_install_folder();
}

void GameModel::close_install_folder() {
    set_install_folder_visible(false);
    shell_.focus_main();
}

void GameModel::open_game_folder() {
    std::thread([this, post = post] {
        if (const auto opened = open_current_game_folder(); !opened) {
            post([this, message = to_qt(opened.error().message)] {
                shell_.set_notice_text(message);
                shell_.show_window();
            });
        }
    }).detach();
}

void GameModel::poll_pack() {
    if (!controller_.busy() && !appearance_busy_ && !shell_.dialog_open() && !install_folder_visible_)
        submit({Kind::PackPoll});
}

void GameModel::start(Operation operation) {
    if (controller_.quiet_poll())
        defer(std::move(operation));
    else if (controller_.busy())
        shell_.set_notice_text("Дождитесь завершения текущей операции.");
    else
        submit(std::move(operation));
}

void GameModel::submit(Operation operation) {
    const Kind kind = operation.kind;
    if (shell_.update_state() == ShellModel::UpdateState::Installing || (kind == Kind::Play && shell_.update_busy()))
        return;
    const controller::Standing previous{static_cast<controller::State>(game_state_), game_status_.toStdString()};
    if (!controller_.submit({std::move(operation), previous}))
        return;

    if (kind != Kind::PackPoll) {
        set_game_state(State::Working);
        show_report({.title = "Подготовка…"});
        shell_.set_status_text({});
        shell_.set_dialog_open(false);
    }
    set_game_action_enabled(true);
    set_game_checking(kind == Kind::PackPoll);
    set_game_busy(true);
}

void GameModel::defer(Operation operation) {
    if (deferred_)
        return;
    deferred_ = std::move(operation);
    set_game_checking(false);
    set_game_action_enabled(false);
    set_game_status("Операция начнётся после проверки обновлений…");
}

void GameModel::stop_operation() {
    controller_.cancel();
    stopping_ = true;
    set_game_status("Остановка…");
    set_game_action_enabled(false);
}

void GameModel::show_progress(const game::download::Progress& report) {
    if (stopping_)
        return;
    // A background check that has something to show becomes an operation like any other, which can be stopped.
    if (game_state_ != State::Running) {
        set_game_checking(false);
        set_game_state(State::Working);
        set_game_action_enabled(true);
    }
    show_report(report);
}

void GameModel::show_report(const game::download::Progress& report) {
    set_game_status(to_qt(report.title));
    set_game_detail(to_qt(controller::detail_line(report)));
    set_game_progress(controller::fraction_done(report));
}

void GameModel::show_running(const game::download::Progress& report, bool just_started) {
    set_game_state(State::Running);
    set_game_action_enabled(false);
    show_report(report);
    if (just_started)
        shell_.hide_to_tray();
}

void GameModel::finish(const controller::Completion& completion) {
    stopping_ = false;
    show_client(completion);
    show_messages(completion);
    set_game_action_enabled(true);
    set_game_busy(false);
    set_game_checking(false);

    auto deferred = std::exchange(deferred_, std::nullopt);
    if (deferred && may_follow(deferred->kind, completion))
        submit(std::move(*deferred));
    else
        Q_EMIT appearance_refresh_requested();
}

void GameModel::show_client(const controller::Completion& completion) {
    show_report({.title = completion.standing.status});
    set_game_state(static_cast<State>(completion.standing.state));
    set_needs_install_folder(completion.needs_install_folder.value_or(needs_install_folder_));
    set_needs_repair(completion.needs_repair.value_or(needs_repair_));
    if (completion.client) {
        set_game_folder(to_qt(completion.client->folder));
        set_java_path(to_qt(completion.client->java_path));
    }
    if (completion.pack_status)
        set_pack_status(to_qt(*completion.pack_status));
}

void GameModel::show_messages(const controller::Completion& completion) {
    if (completion.install_folder_error) {
        set_install_folder_error(to_qt(*completion.install_folder_error));
        set_install_folder_visible(true);
    }
    if (completion.notice_title) {
        shell_.open_dialog(to_qt(*completion.notice_title), to_qt(completion.message.value_or("")));
        if (completion.kind == Kind::Play)
            shell_.show_window();
    } else if (completion.message && !shell_.dialog_open()) {
        shell_.set_status_text(to_qt(*completion.message));
    }
    // Last, so that the card is found with the reason already in it.
    if (completion.open_settings) {
        shell_.set_current_page(ShellModel::Page::Settings);
        Q_EMIT client_card_requested();
    }
}

} // namespace ui
