#pragma once

#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Helpers for UTF-8 text. Views that are returned point into the argument.
namespace base::text {

inline constexpr std::string_view byte_order_mark = "\uFEFF";

bool is_utf8(std::string_view bytes);

/// The answers of `is_utf8` in each of the ways that this processor can find them, as wide as its vector instructions
/// go and with the base instructions alone, which must all agree.
std::vector<bool> is_utf8_each_way(std::string_view bytes);

/// `bytes` with every invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

/// The Unicode scalars of `text`; an invalid byte counts as U+FFFD.
std::u32string scalars(std::string_view text);

/// What is invalid in either encoding becomes a replacement character.
std::u16string to_utf16(std::string_view text);
std::string from_utf16(std::u16string_view units);

/// The first `count` scalars of `text`.
std::string_view first_scalars(std::string_view text, std::size_t count);

/// `text` whole while it has at most `count` scalars; beyond that, its first and last scalars around "…", `count` in
/// all, so that both ends of a long name can still be read. An invalid byte counts as U+FFFD.
std::string shorten_middle(std::string_view text, std::size_t count);

/// Unicode's White_Space property.
bool is_space(char32_t c);

/// Unicode's category Cc.
constexpr bool is_control(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool has_control(std::string_view text);

/// Without leading and trailing Unicode white space.
std::string_view trim(std::string_view text);

constexpr bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

constexpr bool is_alnum(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Whether `text` is exactly `length` hexadecimal digits of either case.
bool is_hex(std::string_view text, std::size_t length);

/// Two lower-case digits for each byte.
std::string to_hex(std::string_view bytes);

std::string ascii_lower(std::string_view text);
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

/// Full Unicode lower-casing.
std::string lower(std::string_view text);

/// The pieces between separators, empty ones included; there is always at least one.
std::vector<std::string_view> split(std::string_view text, char separator);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

/// The whole of `text` as a decimal number that fits `Number`.
template <class Number>
std::optional<Number> parse_number(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc() && end == text.data() + text.size() ? std::optional(number) : std::nullopt;
}

} // namespace base::text
