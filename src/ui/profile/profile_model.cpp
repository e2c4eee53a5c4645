#include "ui/profile/profile_model.h"

#include "platform/choose_path.h"
#include "profile/editing.h"
#include "ui/auth/auth_model.h"
#include "ui/chrome/shell_model.h"
#include "ui/core/convert.h"

namespace ui {
namespace {

using profile::viewer::Clock;

template <int Width, int Height>
QImage to_image(const profile::skin::Bitmap<Width, Height>& bitmap) {
    return QImage(reinterpret_cast<const uchar*>(bitmap.pixels.data()), Width, Height, QImage::Format_RGBA8888).copy();
}

} // namespace

ProfileModel::ProfileModel(ShellModel& shell, AuthModel& auth) : shell_(shell), auth_(auth) {
    follow_account();
    follow_own_state();
    connect(&shell_, &ShellModel::navigated, this, [this](ShellModel::Page page) {
        if (page == ShellModel::Page::Profile)
            profile_refresh();
    });
    shell_.set_close_guard([this] { return ask_before_closing(); });
    reset_view();
    update_derived_state();
}

void ProfileModel::follow_account() {
    connect(&auth_, &AuthModel::account_shown, this, &ProfileModel::show_account);
    connect(&auth_, &AuthModel::signed_out, this, &ProfileModel::reset_view);
    connect(&auth_, &AuthModel::request_failed, this, &ProfileModel::show_error);
    connect(&auth_, &AuthModel::signed_in, this, [this] {
        if (shell_.current_page() == ShellModel::Page::Profile)
            profile_refresh();
    });
    connect(&auth_, &AuthModel::auth_busy_changed, this, [this] {
        // This also ends a request whose answer went stale and will never be shown.
        if (!auth_.auth_busy())
            set_profile_busy(false);
        update_derived_state();
    });
}

void ProfileModel::follow_own_state() {
    for (const auto changed : {&ProfileModel::profile_busy_changed, &ProfileModel::profile_dialog_changed,
                               &ProfileModel::profile_skin_saved_changed, &ProfileModel::nickname_editor_open_changed,
                               &ProfileModel::nickname_editor_text_changed})
        connect(this, changed, this, &ProfileModel::update_derived_state);
    connect(this, &ProfileModel::profile_dialog_changed, this, [this] {
        dialog_request_ = false;
        set_profile_dialog_error({});
    });
}

void ProfileModel::update_derived_state() {
    set_busy(profile_busy_ || auth_.auth_busy());
    set_nickname_edited(nickname_editor_open_ && nickname_editor_text_ != auth_.account_nickname());
    set_takes_drops(profile_skin_saved_ && !busy_ && profile_dialog_ == Dialog::None);
}

void ProfileModel::show_account(const auth::User& previous) {
    if (previous.id != auth_.user().id)
        reset_view();
    const bool typing = nickname_editor_open_ && nickname_editor_text_ != to_qt(previous.nickname);
    if (!typing)
        set_nickname_editor_text(auth_.account_nickname());
    update_derived_state();
}

bool ProfileModel::ask_before_closing() {
    // Behind an account form the question could be neither seen nor answered.
    if (!auth_.signed_in_view() || !(profile_skin_pending_ || nickname_edited_))
        return false;
    set_profile_dialog(Dialog::Close);
    return true;
}

// Requests

void ProfileModel::profile_load_skin(const QString& path) {
    submit(profile::LoadSkin{to_path(path)});
}

void ProfileModel::profile_choose_skin() {
    // The panel runs an event loop of its own, in which the control that is calling could be destroyed.
    post([this] {
        const auto chosen = platform::choose_path("Выберите PNG-скин 64×64 или 64×32", platform::Choose::File);
        if (!chosen)
            show_error(to_qt(chosen.error()));
        else if (*chosen)
            submit(profile::LoadSkin{**chosen});
    });
}

void ProfileModel::profile_change_nickname(const QString& nickname) {
    submit(profile::ChangeNickname{nickname.toStdString(), auth_.user().nickname});
}

void ProfileModel::profile_change_password() {
    set_profile_dialog(Dialog::None);
    auth_.start_password_change();
}

void ProfileModel::submit(profile::Request request) {
    const auto showing = [this](profile::Update update) -> auth::UiStep {
        return [this, update = std::move(update)] { apply_update(update); };
    };
    const bool nickname = std::holds_alternative<profile::ChangeNickname>(request);
    const bool started = auth_.run([showing, state = state_, request = std::move(request)](auth::TaskContext& account) {
        const auto interim = [&](profile::Update update) { account.report(showing(std::move(update))); };
        return showing(profile::handle_request(*state, account, request, interim));
    });
    if (!started)
        return;
    dialog_request_ = false;
    nickname_request_ = nickname;
    set_profile_busy(true);
    show_status("Подождите…");
}

void ProfileModel::apply_update(const profile::Update& update) {
    std::visit([this](const auto& kind) { apply(kind); }, update);
}

void ProfileModel::apply(const profile::Loaded& loaded) {
    auth_.show_account(loaded.user);
    show_skin(loaded.view);
    show_status(to_qt(loaded.message));
}

void ProfileModel::apply(const profile::SkinChanged& changed) {
    show_skin(changed.view);
    show_status(to_qt(changed.message));
}

void ProfileModel::apply(const profile::NicknameChanged& changed) {
    auth_.show_account(changed.user);
    cancel_nickname_editor();
    set_profile_dialog(Dialog::None);
    show_status("Никнейм изменён. Постоянный Tavrel ID сохранён.");
}

void ProfileModel::apply(const profile::Failed& failed) {
    show_error(to_qt(failed.message));
    nickname_refused_ = nickname_request_;
}

// What the page shows

void ProfileModel::show_status(const QString& text) {
    nickname_refused_ = false;
    set_profile_status_error(false);
    set_profile_status(text);
}

void ProfileModel::show_error(const QString& text) {
    nickname_refused_ = false;
    set_profile_status_error(true);
    set_profile_status(text);
    if (dialog_request_)
        set_profile_dialog_error(text);
}

void ProfileModel::show_skin(const profile::SkinView& view) {
    set_profile_skin_front(to_image(view.preview.front));
    set_profile_skin_back(to_image(view.preview.back));
    set_profile_skin_head(to_image(view.preview.head));
    set_profile_skin_model(to_qt(view.model));
    set_profile_skin_pending(view.pending);
    set_profile_skin_custom(view.custom);
    set_profile_skin_saved(view.saved);
    viewer_.show_skin(view.image, view.model == "slim");
    Q_EMIT viewer_changed();
}

void ProfileModel::reset_view() {
    state_ = std::make_shared<profile::State>();
    set_profile_busy(false);
    set_profile_dialog(Dialog::None);
    set_profile_page_scroll(0);
    set_nickname_editor_open(false);
    set_nickname_editor_text({});
    show_status({});
    profile_camera("reset");
    if (const auto standard = state_->skin_view())
        show_skin(*standard);
}

// Dropped files

bool ProfileModel::is_skin_file(const QStringList& paths) const {
    return paths.size() == 1 && paths.front().endsWith(".png", Qt::CaseInsensitive);
}

void ProfileModel::drop_files(const QStringList& paths, bool on_target) {
    if (!is_skin_file(paths))
        show_error("Перетащите один PNG-файл в профиль.");
    else if (on_target)
        profile_load_skin(paths.front());
}

// The nickname editor and the dialogs

void ProfileModel::open_nickname_editor() {
    set_nickname_editor_text(auth_.account_nickname());
    set_nickname_editor_open(true);
}

void ProfileModel::submit_nickname_editor() {
    if (nickname_edited_)
        set_profile_dialog(Dialog::Nickname);
}

void ProfileModel::cancel_nickname_editor() {
    set_nickname_editor_open(false);
    set_nickname_editor_text(auth_.account_nickname());
    // Why the nickname in the editor was refused means nothing once the editor has gone.
    if (nickname_refused_)
        show_status({});
}

void ProfileModel::confirm_dialog() {
    if (busy_)
        return;
    set_profile_dialog_error({});
    run_dialog_action();
    // Whatever fails before the next request is the dialog's to show.
    dialog_request_ = busy_ && profile_dialog_ != Dialog::None;
}

void ProfileModel::run_dialog_action() {
    switch (profile_dialog_) {
    case Dialog::Nickname:
        return profile_change_nickname(nickname_editor_text_);
    case Dialog::SignOut:
        return auth_.sign_out();
    case Dialog::Password:
        return profile_change_password();
    case Dialog::Close:
        return shell_.close_confirmed();
    case Dialog::None:
        return;
    }
}

void ProfileModel::cancel_dialog() {
    if (!busy_)
        set_profile_dialog(Dialog::None);
}

// The 3D view

void ProfileModel::profile_camera(const QString& keyword) {
    viewer_.camera(keyword.toStdString(), Clock::now());
    Q_EMIT viewer_changed();
}

void ProfileModel::profile_zoom(float delta) {
    viewer_.zoom(delta, Clock::now());
    Q_EMIT viewer_changed();
}

void ProfileModel::profile_pointer(Pointer kind, float x, float y) {
    if (kind == Pointer::Press)
        viewer_.begin_drag(x, y, Clock::now());
    else if (kind == Pointer::Move)
        viewer_.drag_to(x, y, Clock::now());
    else
        viewer_.end_drag(Clock::now());
    Q_EMIT viewer_changed();
}

} // namespace ui
