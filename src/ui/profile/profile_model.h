#pragma once

#include "profile/requests.h"
#include "profile/viewer/state.h"
#include "ui/core/view_model.h"

#include <QImage>
#include <QStringList>

namespace profile {
class State;
}

namespace ui {

class AuthModel;
class ShellModel;

/// The profile page: the skin and its 3D view, the nickname editor and the confirmations. The account's own details
/// are in `AuthModel`.
class ProfileModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(ProfileModel, Profile)

public:
    enum class Dialog { None, Nickname, SignOut, Password, Close };
    Q_ENUM(Dialog)

    enum class Pointer { Press, Move, Release };
    Q_ENUM(Pointer)

    /// A request of this page is running.
    MODEL_PROPERTY(bool, profile_busy, false)
    /// A request of this page or of the account is running.
    MODEL_PROPERTY(bool, busy, false)
    MODEL_PROPERTY(QString, profile_status, {})
    MODEL_PROPERTY(bool, profile_status_error, false)
    MODEL_WRITABLE_PROPERTY(Dialog, profile_dialog, Dialog::None)
    /// Why the request that the open dialog started has failed; empty while it runs, and for any other error.
    MODEL_PROPERTY(QString, profile_dialog_error, {})
    MODEL_WRITABLE_PROPERTY(qreal, profile_page_scroll, 0)

    MODEL_PROPERTY(bool, nickname_editor_open, false)
    MODEL_WRITABLE_PROPERTY(QString, nickname_editor_text, {})
    /// The editor is open and holds another nickname than the account's.
    MODEL_PROPERTY(bool, nickname_edited, false)

    /// The fields of `profile::SkinView`.
    MODEL_PROPERTY(QImage, profile_skin_front, {})
    MODEL_PROPERTY(QImage, profile_skin_back, {})
    MODEL_PROPERTY(QImage, profile_skin_head, {})
    MODEL_PROPERTY(QString, profile_skin_model, {})
    MODEL_PROPERTY(bool, profile_skin_pending, false)
    MODEL_PROPERTY(bool, profile_skin_custom, false)
    MODEL_PROPERTY(bool, profile_skin_saved, false)
    /// The profile is loaded, and neither a request nor a dialog is in the way.
    MODEL_PROPERTY(bool, takes_drops, false)

    /// Why there is no 3D view; empty while it works.
    MODEL_PROPERTY(QString, profile_viewer_notice, {})

public:
    ProfileModel(ShellModel& shell, AuthModel& auth);

    // Requests. Each is dropped unless the player is signed in and no other request is running.

    Q_INVOKABLE void profile_refresh() { submit(profile::Refresh{}); }
    Q_INVOKABLE void profile_load_skin(const QString& path);
    Q_INVOKABLE void profile_choose_skin();
    Q_INVOKABLE void profile_set_model(const QString& model) { submit(profile::SetModel{model.toStdString()}); }
    Q_INVOKABLE void profile_save_skin() { submit(profile::Save{}); }
    Q_INVOKABLE void profile_default_skin() { submit(profile::Standard{}); }
    Q_INVOKABLE void profile_discard_skin() { submit(profile::Discard{}); }
    Q_INVOKABLE void profile_change_nickname(const QString& nickname);
    Q_INVOKABLE void profile_change_password();

    // Dropped files

    /// Whether `paths` is one file with the name of a PNG.
    Q_INVOKABLE bool is_skin_file(const QStringList& paths) const;
    /// A skin is loaded only if it landed `on_target`; anything else is an error wherever it landed.
    Q_INVOKABLE void drop_files(const QStringList& paths, bool on_target);

    // The nickname editor and the dialogs

    Q_INVOKABLE void open_nickname_editor();
    /// Asks for confirmation if the nickname was edited.
    Q_INVOKABLE void submit_nickname_editor();
    /// Also takes away the reason why its nickname was refused.
    Q_INVOKABLE void cancel_nickname_editor();
    /// Neither does anything while `busy`.
    Q_INVOKABLE void confirm_dialog();
    Q_INVOKABLE void cancel_dialog();

    // The 3D view

    /// It is kept here so that the camera stays put while the page is away.
    profile::viewer::State& viewer() { return viewer_; }
    Q_INVOKABLE void profile_camera(const QString& keyword);
    Q_INVOKABLE void profile_zoom(float delta);
    Q_INVOKABLE void profile_pointer(ui::ProfileModel::Pointer kind, float x, float y);

Q_SIGNALS:
    void viewer_changed();

private:
    void follow_account();
    void follow_own_state();
    void update_derived_state();
    void show_account(const auth::User& previous);
    bool ask_before_closing();
    void run_dialog_action();

    void submit(profile::Request request);
    void apply_update(const profile::Update& update);
    void apply(const profile::Loaded& loaded);
    void apply(const profile::SkinChanged& changed);
    void apply(const profile::NicknameChanged& changed);
    void apply(const profile::Failed& failed);

    void show_status(const QString& text);
    void show_error(const QString& text);
    void show_skin(const profile::SkinView& view);
    void reset_view();

    ShellModel& shell_;
    AuthModel& auth_;
    /// Only tasks on the account thread look inside. A reset replaces it, so one that is still running does no harm.
    std::shared_ptr<profile::State> state_;
    /// The request that ran last was started by the open dialog.
    bool dialog_request_ = false;
    /// The request that ran last would have changed the nickname.
    bool nickname_request_ = false;
    /// The status line says why the service or the rules refused the nickname in the editor.
    bool nickname_refused_ = false;
    profile::viewer::State viewer_;
};

} // namespace ui
