#pragma once

#include "auth/screen.h"

#include <string_view>

/// The messages of the account forms. All of them are constant texts; an empty one is no message.
namespace auth::form_errors {

/// One message for each input.
struct FieldErrors {
    std::string_view code;
    std::string_view confirm;
    std::string_view email;
    std::string_view nickname;
    std::string_view password;

    bool operator==(const FieldErrors&) const = default;
};

/// Either one field's message or the general one.
struct FormMessages {
    FieldErrors fields;
    std::string_view general;

    bool operator==(const FormMessages&) const = default;
};

/// The texts exactly as the inputs hold them.
struct Inputs {
    std::string_view nickname;
    std::string_view email;
    std::string_view password;
    std::string_view password_repeat;
    std::string_view code;
};

/// What is wrong with `nickname`; empty when it is a valid one.
std::string_view nickname_error(std::string_view nickname);

/// Checks the inputs that `form` has, before anything is sent.
FieldErrors validate_form_fields(Screen form, const Inputs& inputs);

/// What `form` shows when its request fails with the error `code`.
FormMessages for_code(Screen form, std::string_view code);

} // namespace auth::form_errors
