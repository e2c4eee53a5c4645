#include "ui/appearance/appearance_model.h"

#include "platform/choose_path.h"
#include "ui/chrome/shell_model.h"
#include "ui/core/convert.h"
#include "ui/home/game_model.h"

#include <QTimer>

#include <algorithm>

namespace ui {

using game::addon_formats::Kind;

AppearanceModel::AppearanceModel(ShellModel& shell) : shell_(shell) {
    connect(this, &AppearanceModel::appearance_search_changed, this,
            [this] { appearance_action("search", appearance_search()); });
    connect(this, &AppearanceModel::appearance_remove_confirm_changed, this,
            [this] { controller_.set_remove_confirm(appearance_remove_confirm()); });
    follow_shell();
    AppearanceModel::publish_view();
}

void AppearanceModel::follow_shell() {
    connect(&shell_, &ShellModel::navigated, this, [this](ShellModel::Page page) {
        // The refresh would make the page deaf to the answer that it is waiting for.
        if (page == ShellModel::Page::Appearance && !appearance_remove_confirm())
            appearance_action("refresh");
    });
    for (const auto left :
         {&ShellModel::current_page_changed, &ShellModel::settings_over_auth_changed, &ShellModel::signed_in_changed})
        connect(&shell_, left, this, [this] { set_appearance_remove_confirm(false); });
}

void AppearanceModel::follow_game(const GameModel& game) {
    const auto update = [this, &game] {
        game_folder_ = game.game_folder();
        // A quiet check for updates leaves the page usable.
        game_folder_in_use_ =
            (game.game_busy() && !game.game_checking()) || game.game_state() == GameModel::State::Running;
        publish_state();
    };
    for (const auto changed : {&GameModel::game_folder_changed, &GameModel::game_busy_changed,
                               &GameModel::game_checking_changed, &GameModel::game_state_changed})
        connect(&game, changed, this, update);
    update();

    connect(&game, &GameModel::appearance_refresh_requested, this, [this] {
        if (shell_.current_page() == ShellModel::Page::Appearance)
            controller_.refresh_if_idle();
    });
}

void AppearanceModel::provide_with_pictures_to(QQmlEngine& engine) {
    provide_to(engine);
    pictures_.provide_to(engine);
}

void AppearanceModel::appearance_action(const QString& action, const QString& value) {
    controller_.act(action.toStdString(), value.toStdString());
}

bool AppearanceModel::accepts_files(const QStringList& paths) const {
    return std::ranges::any_of(paths, [this](const QString& path) { return accepts_file(path); });
}

void AppearanceModel::appearance_import(const QStringList& paths) {
    for (const auto& path : paths)
        controller_.import(to_path(path));
}

bool AppearanceModel::accepts_file(const QString& path) const {
    return appearance::droppable(to_path(path), controller_.view().tab());
}

void AppearanceModel::post_result(std::function<void()> closure) {
    post(std::move(closure));
}

void AppearanceModel::run_later(std::chrono::milliseconds delay, std::function<void()> closure) {
    QTimer::singleShot(delay, this, std::move(closure));
}

void AppearanceModel::prepare_picture(const std::filesystem::path& file) {
    pictures_.load(file);
}

void AppearanceModel::keep_pictures(const std::vector<std::filesystem::path>& files) {
    pictures_.keep_only(files);
}

bool AppearanceModel::game_files_busy() const {
    return game_folder_in_use_;
}

std::optional<std::filesystem::path> AppearanceModel::shown_game_folder() const {
    return game_folder_.isEmpty() ? std::nullopt : std::optional(to_path(game_folder_));
}

game::Result<std::optional<std::filesystem::path>> AppearanceModel::choose_file(std::string_view title) {
    auto chosen = platform::choose_path(title, platform::Choose::File);
    if (!chosen)
        return game::invalid("{}", chosen.error());
    return std::move(*chosen);
}

void AppearanceModel::open_link(std::string_view link) {
    shell_.open_link(to_qt(link));
}

void AppearanceModel::report_failed_install(std::string_view message) {
    if (shell_.current_page() == ShellModel::Page::Appearance && !shell_.dialog_open())
        shell_.open_dialog("Установка дополнений", to_qt(message));
}

AppearanceItem AppearanceModel::row_of(const appearance::Card& card) const {
    return {.author = to_qt(card.author),
            .description = to_qt(card.description),
            .id = to_qt(card.item.id),
            .title = to_qt(card.item.title),
            .image = card.picture ? pictures_.url(*card.picture) : QUrl(),
            .enabled = card.item.enabled,
            .has_source = card.has_source,
            .selected = controller_.view().is_selected(card)};
}

void AppearanceModel::publish_view() {
    const appearance::View& view = controller_.view();
    set_appearance_shaders(view.tab() == Kind::ShaderPack);
    set_appearance_mods(view.tab() == Kind::Mod);
    set_appearance_filters({view.filters()});
    set_appearance_allowed({view.allowed()});

    std::vector<AppearanceItem> rows;
    rows.reserve(view.shown().size() + 1);
    for (const appearance::Card* card : view.shown())
        rows.push_back(row_of(*card));
    rows.push_back({.upload = true});
    cards_.assign(std::move(rows));
}

void AppearanceModel::publish_state() {
    const auto& state = controller_.state();
    set_appearance_busy(state.busy);
    set_busy(state.busy || game_files_busy());
    set_appearance_imports_waiting(state.imports_waiting);
    set_appearance_confirm_text(to_qt(state.confirm_text));
    set_appearance_status(to_qt(state.line()));
    set_appearance_status_brief(to_qt(state.brief));
    QVariantList refused;
    for (const auto& [name, reason] : state.refused)
        refused.push_back(QVariantMap{{"name", to_qt(name)}, {"reason", to_qt(reason)}});
    set_appearance_refused(std::move(refused));
}

} // namespace ui
