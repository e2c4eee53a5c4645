#pragma once

#include "auth/form_errors.h"
#include "auth/task.h"
#include "auth/user.h"
#include "base/secret.h"

#include <chrono>
#include <string>
#include <string_view>
#include <variant>

/// What the window asks of the account thread.
namespace auth::request {

/// Renews the stored session, or finishes a sign-out that was cut short.
struct Restore {};

struct Login {
    std::string email;
    base::Secret password;
};

struct Register {
    std::string nickname;
    std::string email;
    base::Secret password;
};

struct VerifyEmail {
    std::string code;
};

/// For the registration or the recovery, whichever was started last.
struct ResendCode {};

struct RequestReset {
    std::string email;
};

struct VerifyReset {
    std::string code;
};

struct ResetPassword {
    base::Secret password;
    base::Secret confirmation;
};

struct Logout {};

} // namespace auth::request

/// What the account thread tells the window. The texts are constants.
namespace auth::reply {

struct SignedIn {
    User user;
};

/// The session was renewed without the player asking. It answers no request.
struct Renewed {
    User user;
};

struct SignedOut {
    std::string_view notice;
};

/// It is not known whether the stored session still holds.
struct CheckFailed {
    std::string_view message;
};

/// A step of the registration or the recovery is done, and `screen` is the next.
struct CodeSent {
    std::string_view notice;
    Screen screen;
    std::chrono::seconds resend_after;
};

/// The request that was made on `screen` failed.
struct FormErrors {
    form_errors::FormMessages messages;
    Screen screen;
};

struct TaskStep {
    UiStep show;
    bool done;
};

} // namespace auth::reply

namespace auth {

using Request =
    std::variant<request::Restore, request::Login, request::Register, request::VerifyEmail, request::ResendCode,
                 request::RequestReset, request::VerifyReset, request::ResetPassword, request::Logout, Task>;

using Reply = std::variant<reply::SignedIn, reply::Renewed, reply::SignedOut, reply::CheckFailed, reply::CodeSent,
                           reply::FormErrors, reply::TaskStep>;

} // namespace auth
