#include "auth/form_errors.h"

#include <gtest/gtest.h>

#include <string>

namespace auth::form_errors {
namespace {

using namespace std::string_literals;

struct Case {
    std::string input;
    std::string_view message;
};

std::string repeated(std::string_view text, int times) {
    std::string result;
    while (times-- > 0)
        result += text;
    return result;
}

TEST(FormChecks, NicknameWithAnyOtherCharacterIsToldSoWhateverItsLength) {
    constexpr auto length = "Введите никнейм: от 3 до 16 символов.";
    constexpr auto letters = "Разрешены латинские буквы, цифры и _.";
    for (const auto& [input, message] : {Case{"", length},
                                         {"ab", length},
                                         {"a_1", ""},
                                         {repeated("a", 16), ""},
                                         {repeated("a", 17), length},
                                         {"ян", letters},
                                         {"a-b", letters},
                                         {" abc", letters},
                                         // Twelve letters, and more than 16 bytes.
                                         {"Ночной_Страж", letters},
                                         {"Вечерний_Игрок", letters},
                                         {"я", letters},
                                         {repeated("a", 17) + "я", letters}})
        EXPECT_EQ(validate_form_fields(Screen::Register, {.nickname = input}).nickname, message) << input;
}

TEST(FormChecks, EmailIsTrimmedAndNeedsTextAroundItsLastAtSign) {
    constexpr auto bad = "Укажите корректный email.";
    for (const auto& [input, message] : {Case{" \u00a0", "Введите email."},
                                         {"\u3000a@b ", ""},
                                         {"@a@b", ""},
                                         {"ab", bad},
                                         {"@b", bad},
                                         {"a@b@", bad},
                                         {"a\u2003a@b", bad},
                                         {"a@" + repeated("b", 252), ""},
                                         {"a@" + repeated("b", 253), bad}})
        EXPECT_EQ(validate_form_fields(Screen::Recover, {.email = input}).email, message) << input;
}

TEST(FormChecks, NewPasswordIsMeasuredInCharacters) {
    constexpr auto weak = "Пароль должен содержать от 8 до 128 символов.";
    for (const auto& [input, message] : {Case{"", "Введите пароль."},
                                         {repeated("я", 7), weak},
                                         {repeated("я", 8), ""},
                                         {repeated("😀", 128), ""},
                                         {repeated("a", 129), weak},
                                         {"1234\0005678"s, weak}})
        EXPECT_EQ(validate_form_fields(Screen::NewPassword, {.password = input}).password, message) << input;
}

TEST(FormChecks, CodeIsSixAsciiDigits) {
    for (const auto* code : {"", "12345", "1234567", "12345a", "１２"})
        EXPECT_NE(validate_form_fields(Screen::ConfirmRecovery, {.code = code}).code, "") << code;
    EXPECT_EQ(validate_form_fields(Screen::ConfirmEmail, {.code = "000000"}), FieldErrors{});
}

TEST(FormChecks, EachFormChecksOnlyItsOwnInputs) {
    EXPECT_EQ(validate_form_fields(Screen::SignIn, {.email = "a@b", .password = "x"}), FieldErrors{});
    EXPECT_EQ(validate_form_fields(Screen::Main, {}), FieldErrors{});
    EXPECT_EQ(validate_form_fields(Screen::NewPassword, {}),
              (FieldErrors{.confirm = "Повторите пароль.", .password = "Введите пароль."}));
    EXPECT_EQ(validate_form_fields(Screen::NewPassword, {.password = "12345678", .password_repeat = "12345678 "}),
              FieldErrors{.confirm = "Пароли не совпадают."});
}

TEST(ServiceErrors, ACodeNamesAFieldOnlyOnAFormThatHasIt) {
    const FormMessages unknown{.general = "Не удалось выполнить запрос. Попробуйте снова."};
    EXPECT_EQ(for_code(Screen::Register, "weak_password"),
              FormMessages{.fields = {.password = "Пароль должен содержать от 8 до 128 символов."}});
    EXPECT_EQ(for_code(Screen::SignIn, "weak_password"), unknown);
    EXPECT_NE(for_code(Screen::ConfirmRecovery, "invalid_code").fields.code, "");
    EXPECT_EQ(for_code(Screen::NewPassword, "invalid_code"),
              FormMessages{.general = "Срок восстановления истёк. Запросите новый код."});
    EXPECT_EQ(for_code(Screen::SignIn, "invalid_code"), unknown);
    EXPECT_EQ(for_code(Screen::Check, "local"), unknown);
}

} // namespace
} // namespace auth::form_errors
