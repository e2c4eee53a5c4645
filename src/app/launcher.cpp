#include "app/launcher.h"

#include "base/deployment.h"
#include "base/try.h"
#include "game/files.h"
#include "platform/memory.h"
#include "ui/core/convert.h"
#include "ui/core/engine.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <fmt/core.h>

namespace app {
namespace {

ui::NewsModel::SocialPages social_pages() {
    return {.donatex = std::string(deployment::donatex_url),
            .discord = std::string(deployment::discord_url),
            .twitch = std::string(deployment::twitch_url),
            .telegram = std::string(deployment::telegram_url)};
}

} // namespace

Launcher::ClearedDataFolder::ClearedDataFolder(const std::filesystem::path& data_dir) {
    game::files::remove_unfinished_saves(game::files::RecordFolder::Data, data_dir);
}

// clang-format off
Launcher::Launcher(const std::filesystem::path& data_dir)
    : cleared_data_folder_(data_dir)
    , shell(ui::to_qt(deployment::terms_url))
    , settings(::settings::file_in(data_dir))
    , auth(shell, auth::configured_base())
    , profile(shell, auth)
    , game(shell, settings, auth.game_account(), deployment::manifest_url)
    , appearance(shell)
    , news(shell, std::string(deployment::news_url), social_pages())
// clang-format on
{
    connect_models();
    provide_models();
}

/// A model calls only those made before it. What must flow the other way is connected here.
void Launcher::connect_models() {
    QObject::connect(&shell, &ui::ShellModel::quit_requested, [] { QCoreApplication::exit(); });

    appearance.follow_game(game);
    QObject::connect(&appearance, &ui::AppearanceModel::appearance_busy_changed, &game,
                     [this] { game.set_appearance_busy(appearance.appearance_busy()); });
}

void Launcher::provide_models() {
    ui::prepare_engine(engine_);
    shell.provide_to(engine_);
    settings.provide_to(engine_);
    auth.provide_to(engine_);
    profile.provide_to(engine_);
    game.provide_to(engine_);
    appearance.provide_with_pictures_to(engine_);
    news.provide_to(engine_);
}

std::expected<void, std::string> Launcher::open_window() {
    TRY(create_window());
    window_rules_.emplace(*window_, shell, settings);
    window_->show();
    // What the first frame compiled and uploaded has served its purpose by now.
    QObject::connect(window_.get(), &QQuickWindow::frameSwapped, &shell, &platform::release_free_memory,
                     Qt::SingleShotConnection);
    add_status_item();
    return {};
}

std::expected<void, std::string> Launcher::create_window() {
    QQmlComponent component(&engine_, QUrl("qrc:/qml/Tavrel/chrome/MainWindow.qml"));
    window_.reset(qobject_cast<ui::FramelessWindow*>(component.create()));
    if (!window_)
        return std::unexpected(component.errorString().toStdString());
    engine_.setIncubationController(window_->incubationController());
    return {};
}

void Launcher::add_status_item() {
    // The icon appears by itself if the desktop gains a place for it later.
    if (!StatusItem::is_available())
        fmt::print(stderr, "Launcher tray: в системе нет области значков, окно будет сворачиваться вместо скрытия.\n");
    status_item_.emplace(StatusItem::Actions{
        .show_window = [this] { shell.show_window(); },
        .open_settings = [this] { shell.open_settings(); },
        .open_game_folder = [this] { game.open_game_folder(); },
        .quit = [this] { shell.close_launcher(); },
    });
}

} // namespace app
