#include "auth/form_errors.h"

#include "base/text.h"

#include <algorithm>
#include <initializer_list>

namespace auth::form_errors {
namespace {

namespace text = base::text;

constexpr std::string_view bad_email = "Укажите корректный email.";
constexpr std::string_view no_password = "Введите пароль.";
constexpr std::string_view weak_password = "Пароль должен содержать от 8 до 128 символов.";
constexpr std::string_view different_passwords = "Пароли не совпадают.";

std::string_view email_error(std::string_view input) {
    const auto email = text::trim(input);
    if (email.empty())
        return "Введите email.";
    if (email.size() > 254 || std::ranges::any_of(text::scalars(email), text::is_space))
        return bad_email;
    const auto at = email.rfind('@');
    return at == std::string_view::npos || at == 0 || at == email.size() - 1 ? bad_email : "";
}

std::string_view new_password_error(std::string_view password) {
    if (password.empty())
        return no_password;
    // Counted in place: decoding would leave a copy of the password behind.
    const auto scalars = std::ranges::count_if(password, [](unsigned char byte) { return (byte & 0xc0) != 0x80; });
    return scalars < 8 || scalars > 128 || password.contains('\0') ? weak_password : "";
}

std::string_view repeat_error(const Inputs& inputs) {
    if (inputs.password_repeat.empty())
        return "Повторите пароль.";
    return inputs.password_repeat == inputs.password ? "" : different_passwords;
}

std::string_view code_error(std::string_view code) {
    return code.size() == 6 && std::ranges::all_of(code, text::is_digit) ? "" : "Введите шестизначный код из письма.";
}

FieldErrors field_errors_for(Screen form, std::string_view code) {
    using enum Screen;
    const auto is = [&](std::string_view name, std::initializer_list<Screen> forms) {
        return code == name && std::ranges::count(forms, form) > 0;
    };
    if (is("invalid_email", {SignIn, Register, Recover}))
        return {.email = bad_email};
    if (is("invalid_credentials", {SignIn}))
        return {.password = "Неверный email или пароль."};
    if (is("email_unverified", {SignIn}))
        return {.email = "Подтвердите почту. Код можно получить при регистрации."};
    if (is("invalid_nickname", {Register}))
        return {.nickname = "Никнейм: 3–16 латинских букв, цифр или _."};
    if (is("nickname_reserved", {Register}))
        return {.nickname = "Этот никнейм зарезервирован. Выберите другой."};
    if (is("nickname_disallowed", {Register}))
        return {.nickname = "Никнейм содержит запрещённое выражение. Выберите другой."};
    if (is("nickname_unavailable", {Register}))
        return {.nickname = "Никнейм недоступен. Выберите другой."};
    if (is("weak_password", {Register, NewPassword}))
        return {.password = weak_password};
    if (is("password_mismatch", {Register, NewPassword}))
        return {.confirm = different_passwords};
    if (is("invalid_code", {ConfirmEmail, ConfirmRecovery}))
        return {.code = "Неверный или просроченный код. Проверьте письмо или запросите новый."};
    return {};
}

std::string_view general_message_for(Screen form, std::string_view code) {
    if (code == "invalid_code" && form == Screen::NewPassword)
        return "Срок восстановления истёк. Запросите новый код.";
    if (code == "rate_limited" || code == "resend_wait")
        return "Слишком много запросов. Повторите позже.";
    if (code == "mail_not_configured" || code == "mail_delivery_failed")
        return "Не удалось отправить письмо. Повторите позже.";
    if (code == "network" || code == "service_unavailable")
        return "Сервер недоступен. Проверьте подключение и попробуйте снова.";
    return "Не удалось выполнить запрос. Попробуйте снова.";
}

} // namespace

std::string_view nickname_error(std::string_view nickname) {
    // The letters come first: a Cyrillic nickname of twelve letters is too long only in bytes, and what the player
    // must change is its letters. Once they are ASCII, bytes are characters.
    if (!std::ranges::all_of(nickname, [](char c) { return text::is_alnum(c) || c == '_'; }))
        return "Разрешены латинские буквы, цифры и _.";
    if (nickname.size() < 3 || nickname.size() > 16)
        return "Введите никнейм: от 3 до 16 символов.";
    return {};
}

FieldErrors validate_form_fields(Screen form, const Inputs& inputs) {
    switch (form) {
    case Screen::SignIn:
        return {.email = email_error(inputs.email), .password = inputs.password.empty() ? no_password : ""};
    case Screen::Register:
        return {.confirm = repeat_error(inputs),
                .email = email_error(inputs.email),
                .nickname = nickname_error(inputs.nickname),
                .password = new_password_error(inputs.password)};
    case Screen::ConfirmEmail:
    case Screen::ConfirmRecovery:
        return {.code = code_error(inputs.code)};
    case Screen::Recover:
        return {.email = email_error(inputs.email)};
    case Screen::NewPassword:
        return {.confirm = repeat_error(inputs), .password = new_password_error(inputs.password)};
    default:
        return {};
    }
}

FormMessages for_code(Screen form, std::string_view code) {
    if (const auto fields = field_errors_for(form, code); fields != FieldErrors{})
        return {.fields = fields};
    return {.general = general_message_for(form, code)};
}

} // namespace auth::form_errors
