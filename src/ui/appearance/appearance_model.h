#pragma once

#include "appearance/controller.h"
#include "ui/appearance/card_list.h"
#include "ui/appearance/card_pictures.h"
#include "ui/core/view_model.h"

#include <QVariant>

namespace ui {

class GameModel;
class ShellModel;

/// The states of the view switch (`installed`) and of the filter chips.
struct AppearanceFilters : appearance::Filters {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool animations MEMBER animations CONSTANT FINAL)
    Q_PROPERTY(bool installed MEMBER installed CONSTANT FINAL)
    Q_PROPERTY(bool optimization MEMBER optimization CONSTANT FINAL)
    Q_PROPERTY(bool recommended MEMBER recommended CONSTANT FINAL)
    Q_PROPERTY(bool textures MEMBER textures CONSTANT FINAL)
    Q_PROPERTY(bool vr MEMBER vr CONSTANT FINAL)
};

/// Which actions suit the selection.
struct AppearanceAllowed : appearance::Allowed {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(bool disable MEMBER disable CONSTANT FINAL)
    Q_PROPERTY(bool enable MEMBER enable CONSTANT FINAL)
    Q_PROPERTY(bool install MEMBER install CONSTANT FINAL)
    Q_PROPERTY(bool remove MEMBER remove CONSTANT FINAL)
};

/// The add-ons page. Its rules are those of `appearance::Controller`, for which this is the window.
class AppearanceModel : public ui::ViewModel, private appearance::Host {
    Q_OBJECT
    MODEL_SINGLETON(AppearanceModel, Appearance)

    Q_PROPERTY(ui::CardList* appearance_items READ appearance_items CONSTANT FINAL)

    /// The open tab; with neither it is the resource packs.
    MODEL_PROPERTY(bool, appearance_mods, false)
    MODEL_PROPERTY(bool, appearance_shaders, false)
    MODEL_PROPERTY(ui::AppearanceFilters, appearance_filters, {})
    MODEL_PROPERTY(ui::AppearanceAllowed, appearance_allowed, {})
    /// The search field's text, which outlives the page. Writing it searches.
    MODEL_WRITABLE_PROPERTY(QString, appearance_search, {})

    MODEL_PROPERTY(QString, appearance_status, {})
    /// While the status sums up a batch of dropped files that were not all added: a shorter sum for a line that
    /// cannot hold it, and the files left out, each a map of its whole `name` and its `reason`. Empty otherwise.
    MODEL_PROPERTY(QString, appearance_status_brief, {})
    MODEL_PROPERTY(QVariantList, appearance_refused, {})
    /// Add-on work is running.
    MODEL_PROPERTY(bool, appearance_busy, false)
    /// Nothing can be changed just now: add-on work is running, or the game folder is in use.
    MODEL_PROPERTY(bool, busy, false)
    MODEL_PROPERTY(bool, appearance_imports_waiting, false)

    /// The question whether to replace a file, while it is open. The actions "replace" and "cancel" answer it.
    MODEL_PROPERTY(QString, appearance_confirm_text, {})
    /// The page is asking whether to remove the selection. Leaving the page withdraws the question.
    MODEL_WRITABLE_PROPERTY(bool, appearance_remove_confirm, false)

public:
    explicit AppearanceModel(ShellModel& shell);

    /// From now on gives way to the game and its operations, and lists the add-ons anew when one of those ends.
    void follow_game(const GameModel& game);

    /// Also lets `engine` find the cards' pictures.
    void provide_with_pictures_to(QQmlEngine& engine);

    CardList* appearance_items() { return &cards_; }
    const CardPictures& pictures() const { return pictures_; }

    Q_INVOKABLE void appearance_action(const QString& action, const QString& value = {});

    /// Whether the open tab takes files of the type that one of `paths` has.
    Q_INVOKABLE bool accepts_files(const QStringList& paths) const;
    /// Imports the files in their order. Those of another type are refused, and the batch's result names them.
    Q_INVOKABLE void appearance_import(const QStringList& paths);

private:
    void follow_shell();
    bool accepts_file(const QString& path) const;
    AppearanceItem row_of(const appearance::Card& card) const;

    void post_result(std::function<void()> closure) override;
    void run_later(std::chrono::milliseconds delay, std::function<void()> closure) override;
    void prepare_picture(const std::filesystem::path& file) override;
    void keep_pictures(const std::vector<std::filesystem::path>& files) override;
    bool game_files_busy() const override;
    std::optional<std::filesystem::path> shown_game_folder() const override;
    game::Result<std::optional<std::filesystem::path>> choose_file(std::string_view title) override;
    void open_link(std::string_view link) override;
    void report_failed_install(std::string_view message) override;
    void publish_view() override;
    void publish_state() override;

    ShellModel& shell_;
    QString game_folder_;
    bool game_folder_in_use_ = false;
    CardList cards_{this};
    CardPictures pictures_;
    /// Last, so that its worker ends before what it uses.
    appearance::Controller controller_{*this};
};

} // namespace ui
