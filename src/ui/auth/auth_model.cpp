#include "ui/auth/auth_model.h"

#include "ui/chrome/shell_model.h"
#include "ui/core/convert.h"

#include <QDateTime>
#include <QTimeZone>

namespace ui {
namespace {

using namespace std::chrono_literals;
namespace form_errors = auth::form_errors;
namespace request = auth::request;

/// The last second of the year 9999.
constexpr std::int64_t last_printable_time = 253'402'300'799;

AuthModel::Screen to_model(auth::Screen screen) {
    return static_cast<AuthModel::Screen>(screen);
}

auth::Screen to_logic(AuthModel::Screen screen) {
    return static_cast<auth::Screen>(screen);
}

AuthFieldErrors to_model(const form_errors::FieldErrors& errors) {
    return {.code = to_qt(errors.code),
            .confirm = to_qt(errors.confirm),
            .email = to_qt(errors.email),
            .nickname = to_qt(errors.nickname),
            .password = to_qt(errors.password)};
}

base::Secret to_secret(const QString& text) {
    QByteArray bytes = text.toUtf8();
    base::Secret secret(std::string_view(bytes.constData(), bytes.size()));
    bytes.fill('\0');
    return secret;
}

} // namespace

AuthModel::AuthModel(ShellModel& shell, std::string_view service_base)
    : shell_(shell), account_(service_base, [this](auth::Auth::Serial serial, auth::Reply reply) {
          post([this, serial, reply = std::move(reply)] { deliver(serial, reply); });
      }) {
    resend_timer_.setInterval(1s);
    connect(&resend_timer_, &QTimer::timeout, this, &AuthModel::count_down);
    connect(this, &AuthModel::auth_screen_changed, this, [this] { shell_.set_signed_in(signed_in_view()); });
    connect(this, &AuthModel::auth_screen_changed, this, &AuthModel::offer_return);
    connect(&shell_, &ShellModel::settings_over_auth_changed, this, &AuthModel::offer_return);
    offer_return();

    shell_.set_account_service_available(account_.available());
    if (account_.available()) {
        submit(request::Restore{});
        asked_by_player_ = false;
    } else {
        set_auth_screen(Screen::Main);
    }
}

// The forms

void AuthModel::auth_login() {
    if (!validate_auth_fields())
        return;
    submit(request::Login{auth_email_.toStdString(), to_secret(auth_password_)});
    clear_passwords();
}

void AuthModel::auth_register() {
    if (!validate_auth_fields())
        return;
    submit(request::Register{auth_nickname_.toStdString(), auth_email_.toStdString(), to_secret(auth_password_)});
    clear_passwords();
}

void AuthModel::auth_confirm_email() {
    if (validate_auth_fields())
        submit(request::VerifyEmail{auth_code_.toStdString()});
}

void AuthModel::auth_resend_code() {
    if (!auth_busy_)
        submit(request::ResendCode{});
}

void AuthModel::auth_request_reset() {
    if (validate_auth_fields())
        submit(request::RequestReset{auth_email_.toStdString()});
}

void AuthModel::auth_verify_reset() {
    if (validate_auth_fields())
        submit(request::VerifyReset{auth_code_.toStdString()});
}

void AuthModel::auth_reset_password() {
    if (!validate_auth_fields())
        return;
    submit(request::ResetPassword{to_secret(auth_password_), to_secret(auth_password_repeat_)});
    clear_passwords();
}

void AuthModel::auth_retry_check() {
    if (!auth_busy_)
        submit(request::Restore{});
}

void AuthModel::auth_show_screen(Screen screen) {
    if (auth_busy_)
        return;
    const bool back_to_account = auth_changing_password_ && screen == Screen::SignIn;
    account_.abandon_requests();
    clear_errors();
    clear_passwords();
    show_notice({}, Notice::Hint);
    set_auth_code({});
    set_auth_changing_password(auth_changing_password_ && !back_to_account);
    set_auth_screen(back_to_account ? Screen::Main : screen);
    if (back_to_account) {
        shell_.set_current_page(ShellModel::Page::Profile);
        shell_.focus_page();
    }
}

void AuthModel::auth_return_to_sign_in() {
    if (shell_.settings_over_auth())
        shell_.set_settings_over_auth(false);
    else if (auth_screen_ != Screen::SignIn)
        auth_show_screen(Screen::SignIn);
}

void AuthModel::offer_return() {
    set_auth_return_offered(shell_.settings_over_auth() || auth_screen_ != Screen::SignIn);
}

bool AuthModel::validate_auth_fields() {
    if (auth_busy_)
        return false;
    const auto errors = form_errors::validate_form_fields(to_logic(auth_screen_),
                                                          {.nickname = auth_nickname_.toStdString(),
                                                           .email = auth_email_.toStdString(),
                                                           .password = to_secret(auth_password_).view(),
                                                           .password_repeat = to_secret(auth_password_repeat_).view(),
                                                           .code = auth_code_.toStdString()});
    show_errors({}, to_model(errors));
    return errors == form_errors::FieldErrors{};
}

bool AuthModel::submit(auth::Request request) {
    clear_errors();
    asked_by_player_ = true;
    set_auth_busy(account_.submit(std::move(request), to_logic(auth_screen_)));
    if (!auth_busy_)
        show_errors("Система аккаунтов недоступна.", {});
    return auth_busy_;
}

void AuthModel::clear_passwords() {
    set_auth_password({});
    set_auth_password_repeat({});
}

void AuthModel::clear_errors() {
    show_errors({}, {});
}

void AuthModel::show_errors(const QString& general, const AuthFieldErrors& fields) {
    set_auth_error(general);
    set_auth_field_errors(fields);
    if (notice_kind_ == Notice::Answer && (!general.isEmpty() || fields != AuthFieldErrors{}))
        show_notice({}, Notice::Hint);
}

void AuthModel::show_notice(const QString& text, Notice kind) {
    notice_kind_ = kind;
    set_auth_notice(text);
}

void AuthModel::count_down() {
    set_auth_resend_seconds(std::max(auth_resend_seconds_ - 1, 0));
    if (auth_resend_seconds_ == 0)
        resend_timer_.stop();
}

// The signed-in account

void AuthModel::show_account(auth::User user) {
    const auto previous = std::exchange(user_, std::move(user));
    Q_EMIT account_shown(previous);
}

QString AuthModel::account_id() const {
    return to_qt(user_.id);
}

QString AuthModel::account_game_uuid() const {
    return to_qt(user_.game_uuid.value_or(""));
}

QString AuthModel::account_nickname() const {
    return to_qt(user_.nickname);
}

QString AuthModel::account_email() const {
    return to_qt(user_.email);
}

QString AuthModel::account_provider() const {
    return to_qt(user_.provider);
}

QString AuthModel::account_created() const {
    const auto seconds = user_.created_at.value_or(0);
    if (seconds <= 0 || seconds > last_printable_time)
        return "Недоступна";
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString("dd.MM.yyyy");
}

AuthModel::EmailState AuthModel::account_email_state() const {
    if (!user_.email_verified)
        return EmailState::Unknown;
    return *user_.email_verified ? EmailState::Confirmed : EmailState::Unconfirmed;
}

bool AuthModel::account_has_password() const {
    return user_.has_password.value_or(false) && !user_.email.empty();
}

bool AuthModel::run(auth::Task task) {
    return signed_in_view() && !auth_busy_ && submit(std::move(task));
}

void AuthModel::start_password_change() {
    if (auth_busy_)
        return;
    auth_show_screen(Screen::Recover);
    set_auth_changing_password(true);
    set_auth_email(account_email());
    show_notice("Изменение пароля подтверждается кодом из письма. После смены все сессии будут завершены.",
                Notice::Hint);
    // The question that led here has gone with the profile page.
    shell_.focus_page();
}

void AuthModel::sign_out() {
    submit(request::Logout{});
}

// Replies

void AuthModel::deliver(auth::Auth::Serial serial, const auth::Reply& reply) {
    if (account_.is_latest(serial))
        std::visit([this](const auto& kind) { apply(kind); }, reply);
}

// The control that the player used has gone with its screen, so the keyboard goes on from the screen that follows.
// The launcher's own check as it starts took the keyboard from nobody, and leaves it to the window.
void AuthModel::take_keyboard_to_screen() {
    if (asked_by_player_)
        shell_.focus_page();
    else
        shell_.focus_main();
}

/// What every change of the account's state begins with.
void AuthModel::enter(Screen screen) {
    set_auth_busy(false);
    clear_errors();
    // Only a code on the way keeps a password change going; a sign-in, a sign-out or a failed check ends it.
    set_auth_changing_password(auth_changing_password_ &&
                               (screen == Screen::ConfirmRecovery || screen == Screen::NewPassword));
    // A notice that the player has seen goes with the state it spoke of. One that came while nobody was signed in,
    // such as a failed start, waits to be shown once the main view is.
    if (shell_.signed_in())
        shell_.close_dialog();
    else
        shell_.focus_main();
    set_auth_screen(screen);
}

void AuthModel::apply(const auth::reply::SignedIn& reply) {
    show_account(reply.user);
    enter(Screen::Main);
    take_keyboard_to_screen();
    Q_EMIT signed_in();
}

void AuthModel::apply(const auth::reply::Renewed& reply) {
    show_account(reply.user);
}

void AuthModel::apply(const auth::reply::SignedOut& reply) {
    enter(Screen::SignIn);
    show_notice(to_qt(reply.notice), Notice::Answer);
    show_account({});
    shell_.set_current_page(ShellModel::Page::Home);
    Q_EMIT signed_out();
    // Last, once the profile page has let go of the question that asked.
    take_keyboard_to_screen();
}

void AuthModel::apply(const auth::reply::CheckFailed& reply) {
    enter(Screen::Check);
    show_errors(to_qt(reply.message), {});
}

void AuthModel::apply(const auth::reply::CodeSent& reply) {
    enter(to_model(reply.screen));
    show_notice(to_qt(reply.notice), Notice::Answer);
    set_auth_code({});
    set_auth_resend_seconds(static_cast<int>(reply.resend_after.count()));
    resend_timer_.start();
}

void AuthModel::apply(const auth::reply::FormErrors& reply) {
    set_auth_busy(false);
    set_auth_screen(to_model(reply.screen));
    if (signed_in_view()) {
        shell_.set_current_page(ShellModel::Page::Profile);
        Q_EMIT request_failed(to_qt(reply.messages.general));
    } else {
        show_errors(to_qt(reply.messages.general), to_model(reply.messages.fields));
    }
}

void AuthModel::apply(const auth::reply::TaskStep& reply) {
    set_auth_busy(!reply.done);
    reply.show();
}

} // namespace ui
