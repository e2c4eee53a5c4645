#pragma once

#include "ui/core/view_model.h"

#include <QStringList>
#include <QUrl>

#include <functional>

namespace ui {

/// What all pages share: navigation, notices, links, and the requests to show, hide and close the window.
class ShellModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(ShellModel, Shell)

public:
    enum class Page { Home, Settings, Profile, Appearance, News };
    Q_ENUM(Page)

    enum class UpdateState { Idle, Installing };
    Q_ENUM(UpdateState)

    /// Setting it refreshes nothing; the player's own moves go through `navigate`.
    MODEL_PROPERTY(Page, current_page, Page::Home)
    /// The main view is shown rather than the sign-in flow.
    MODEL_PROPERTY(bool, signed_in, false)
    /// The settings page is shown whatever `signed_in` and `current_page` say.
    MODEL_WRITABLE_PROPERTY(bool, settings_over_auth, false)
    MODEL_PROPERTY(bool, account_service_available, true)

    /// The notice bar, shown while this is not empty.
    MODEL_WRITABLE_PROPERTY(QString, notice_text, {})

    /// The notice dialog. It waits, open but unseen, while nobody is signed in.
    MODEL_PROPERTY(bool, dialog_open, false)
    MODEL_PROPERTY(QString, dialog_title, {})
    MODEL_PROPERTY(QString, status_text, {})

    /// Game operations give way to an update of the launcher. It does not update itself, so both stay idle.
    MODEL_PROPERTY(UpdateState, update_state, UpdateState::Idle)
    MODEL_PROPERTY(bool, update_busy, false)

    MODEL_PROPERTY(bool, window_maximized, false)
    /// The corner radius of anything that fills the window.
    Q_PROPERTY(int window_radius READ window_radius NOTIFY window_maximized_changed FINAL)

public:
    /// `terms_url` is the address of the user agreement.
    explicit ShellModel(QString terms_url);

    int window_radius() const { return window_maximized_ ? 0 : 20; }

    Q_INVOKABLE void navigate(ui::ShellModel::Page page);
    Q_INVOKABLE void open_profile() { navigate(Page::Profile); }
    /// Shows the settings page, over the sign-in flow if need be, and the window with it.
    void open_settings();
    Q_INVOKABLE void focus_main() { Q_EMIT focus_main_requested(); }
    /// Gives the keyboard to the first control of the page shown, as once a form that stood in its place has gone.
    Q_INVOKABLE void focus_page() { Q_EMIT focus_page_requested(); }

    void open_dialog(const QString& title, const QString& text);
    Q_INVOKABLE void close_dialog();

    /// Opens an HTTPS address in the browser without waiting for it. A failure goes to the notice bar.
    Q_INVOKABLE void open_link(const QString& link);
    /// The same for a document of the community; the only keyword is "terms".
    Q_INVOKABLE void open_document(const QString& keyword);

    /// The local files among dragged `urls`; none while the window takes no drops.
    Q_INVOKABLE QStringList droppable_paths(const QList<QUrl>& urls) const;
    /// What the notice tells of `files` files dropped where they are turned away until the player has done `first`
    /// ("ответьте на вопрос").
    Q_INVOKABLE static QString refused_drop(int files, const QString& first);

    /// Brings the window back if it was put away.
    void show_window() { Q_EMIT show_window_requested(); }
    /// The game has started: puts the window away if the settings ask for that.
    void hide_to_tray() { Q_EMIT hide_to_tray_requested(); }

    /// `guard` is asked before the launcher closes. If the profile has unsaved changes it puts the question to the
    /// player and returns true; the profile page is then shown, and the answer may be `close_confirmed`.
    void set_close_guard(std::function<bool()> guard) { close_guard_ = std::move(guard); }
    /// Closes the launcher unless the guard objects, and says whether it does.
    bool close_launcher();
    Q_INVOKABLE void close_confirmed() { Q_EMIT quit_requested(); }

Q_SIGNALS:
    /// The player asked for `page`, perhaps the one already shown. Pages refresh on this.
    void navigated(ui::ShellModel::Page page);
    void focus_main_requested();
    void focus_page_requested();
    void show_window_requested();
    void hide_to_tray_requested();
    void quit_requested();

private:
    QString terms_url_;
    std::function<bool()> close_guard_;
};

} // namespace ui
