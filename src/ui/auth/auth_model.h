#pragma once

#include "auth/auth.h"
#include "ui/core/view_model.h"

#include <QTimer>

namespace ui {

class ShellModel;

/// One message for each input of the account forms; an empty one is no message.
struct AuthFieldErrors {
    Q_GADGET
    QML_ANONYMOUS
    Q_PROPERTY(QString code MEMBER code CONSTANT)
    Q_PROPERTY(QString confirm MEMBER confirm CONSTANT)
    Q_PROPERTY(QString email MEMBER email CONSTANT)
    Q_PROPERTY(QString nickname MEMBER nickname CONSTANT)
    Q_PROPERTY(QString password MEMBER password CONSTANT)

public:
    QString code;
    QString confirm;
    QString email;
    QString nickname;
    QString password;

    bool operator==(const AuthFieldErrors&) const = default;
};

/// The account forms and the signed-in account. It owns the account thread and starts by checking the stored session.
class AuthModel : public ui::ViewModel {
    Q_OBJECT
    MODEL_SINGLETON(AuthModel, Auth)

public:
    /// `auth::Screen` for QML.
    enum class Screen {
        Check = int(auth::Screen::Check),
        SignIn = int(auth::Screen::SignIn),
        Register = int(auth::Screen::Register),
        ConfirmEmail = int(auth::Screen::ConfirmEmail),
        Recover = int(auth::Screen::Recover),
        ConfirmRecovery = int(auth::Screen::ConfirmRecovery),
        NewPassword = int(auth::Screen::NewPassword),
        ReturnToSignIn = int(auth::Screen::ReturnToSignIn),
        Main = int(auth::Screen::Main),
    };
    Q_ENUM(Screen)

    enum class EmailState { Unknown, Confirmed, Unconfirmed };
    Q_ENUM(EmailState)

    MODEL_PROPERTY(Screen, auth_screen, Screen::Check)
    /// A request or a task is running; the forms and the profile page take no other.
    MODEL_PROPERTY(bool, auth_busy, false)
    /// The form's red line and its grey one.
    MODEL_PROPERTY(QString, auth_error, {})
    MODEL_PROPERTY(QString, auth_notice, {})
    MODEL_PROPERTY(ui::AuthFieldErrors, auth_field_errors, {})
    /// Counts down to 0, when the code may be sent again.
    MODEL_PROPERTY(int, auth_resend_seconds, 0)
    /// The recovery forms change the password of the session that is still signed in, and lead back to it.
    MODEL_PROPERTY(bool, auth_changing_password, false)
    /// Whether the way back to the sign-in form leads anywhere while nobody is signed in: out of the settings shown
    /// over the account screens, or from any of these screens but the sign-in form itself.
    MODEL_PROPERTY(bool, auth_return_offered, false)

    /// The inputs, shared by all forms that have them.
    MODEL_WRITABLE_PROPERTY(QString, auth_nickname, {})
    MODEL_WRITABLE_PROPERTY(QString, auth_email, {})
    MODEL_WRITABLE_PROPERTY(QString, auth_password, {})
    MODEL_WRITABLE_PROPERTY(QString, auth_password_repeat, {})
    MODEL_WRITABLE_PROPERTY(QString, auth_code, {})

    /// `user()` as the profile page shows it.
    Q_PROPERTY(QString account_id READ account_id NOTIFY account_shown FINAL)
    Q_PROPERTY(QString account_game_uuid READ account_game_uuid NOTIFY account_shown FINAL)
    Q_PROPERTY(QString account_nickname READ account_nickname NOTIFY account_shown FINAL)
    Q_PROPERTY(QString account_email READ account_email NOTIFY account_shown FINAL)
    Q_PROPERTY(QString account_provider READ account_provider NOTIFY account_shown FINAL)
    Q_PROPERTY(QString account_created READ account_created NOTIFY account_shown FINAL)
    Q_PROPERTY(EmailState account_email_state READ account_email_state NOTIFY account_shown FINAL)
    Q_PROPERTY(bool account_has_password READ account_has_password NOTIFY account_shown FINAL)

public:
    /// With a `service_base` that is not usable there are no accounts, and the main view is shown at once.
    AuthModel(ShellModel& shell, std::string_view service_base);

    // The forms. Each checks its inputs and sends them if they pass; none does anything while busy.

    Q_INVOKABLE void auth_login();
    Q_INVOKABLE void auth_register();
    Q_INVOKABLE void auth_confirm_email();
    Q_INVOKABLE void auth_resend_code();
    Q_INVOKABLE void auth_request_reset();
    Q_INVOKABLE void auth_verify_reset();
    Q_INVOKABLE void auth_reset_password();
    Q_INVOKABLE void auth_retry_check();
    /// The sign-in form stands for the main view while the password of a live session is being changed.
    Q_INVOKABLE void auth_show_screen(ui::AuthModel::Screen screen);
    /// Takes the way back that `auth_return_offered` tells of: closes the settings, or else shows the sign-in form,
    /// which waits for a running request as the forms' own links do.
    Q_INVOKABLE void auth_return_to_sign_in();

    // The signed-in account

    /// Empty while nobody is signed in.
    const auth::User& user() const { return user_; }
    void show_account(auth::User user);

    QString account_id() const;
    QString account_game_uuid() const;
    QString account_nickname() const;
    QString account_email() const;
    QString account_provider() const;
    QString account_created() const;
    EmailState account_email_state() const;
    bool account_has_password() const;

    /// Whether the main view is shown rather than a form.
    bool signed_in_view() const { return auth_screen_ == Screen::Main; }

    /// Runs `task` on the account thread and is busy until it is done. Refuses while busy, while a form is shown and
    /// when there is no account service. The task must own what it uses: it may still run as its maker is destroyed.
    bool run(auth::Task task);

    /// Opens the recovery form for the account's own address.
    Q_INVOKABLE void start_password_change();
    Q_INVOKABLE void sign_out();

    /// For the controller's threads; it lives as long as this model.
    game::auth::Account& game_account() { return account_; }

Q_SIGNALS:
    /// The main view has replaced the forms. A renewal of the session does not send this.
    void signed_in();
    void signed_out();
    /// `user()` was set, perhaps to what it was before.
    void account_shown(const auth::User& previous);
    /// A request made from the main view failed; the profile page is open and should show `message`.
    void request_failed(const QString& message);

private:
    /// What the grey line of a form is: the answer to a request, or what the form is for.
    enum class Notice { Answer, Hint };

    bool validate_auth_fields();
    bool submit(auth::Request request);
    void clear_passwords();
    void clear_errors();
    /// An error is the answer to the latest request or check, and so takes the place of an earlier answer.
    void show_errors(const QString& general, const AuthFieldErrors& fields);
    void show_notice(const QString& text, Notice kind);
    void count_down();
    void enter(Screen screen);
    void take_keyboard_to_screen();
    void offer_return();

    void deliver(auth::Auth::Serial serial, const auth::Reply& reply);
    void apply(const auth::reply::SignedIn& reply);
    void apply(const auth::reply::Renewed& reply);
    void apply(const auth::reply::SignedOut& reply);
    void apply(const auth::reply::CheckFailed& reply);
    void apply(const auth::reply::CodeSent& reply);
    void apply(const auth::reply::FormErrors& reply);
    void apply(const auth::reply::TaskStep& reply);

    ShellModel& shell_;
    auth::User user_;
    Notice notice_kind_ = Notice::Hint;
    /// The request that runs, or ran last, is the player's, not the launcher's check of the session as it starts.
    bool asked_by_player_ = false;
    QTimer resend_timer_;
    auth::Auth account_;
};

} // namespace ui
