#include "game/addon_formats/properties.h"

#include "base/text.h"
#include "game/addon_formats/settings.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::addon_formats {

namespace {

constexpr std::string_view blanks = " \t\f";

std::string_view skip_blanks(std::string_view text) {
    return text.substr(std::min(text.find_first_not_of(blanks), text.size()));
}

bool is_comment(std::string_view line) {
    return line.starts_with('#') || line.starts_with('!');
}

bool is_separator(char c) {
    return c == '=' || c == ':';
}

bool continues(std::string_view line) {
    const auto backslashes = std::find_if(line.rbegin(), line.rend(), [](char c) { return c != '\\'; }) - line.rbegin();
    return backslashes % 2 == 1;
}

std::size_t key_length(std::string_view line) {
    std::size_t length = 0;
    while (length < line.size() && !blanks.contains(line[length]) && !is_separator(line[length]))
        length += line[length] == '\\' ? 2 : 1;
    return std::min(length, line.size());
}

char16_t escaped_character(unsigned char c) {
    const std::size_t control = std::string_view("tnrf").find(c);
    return control == std::string_view::npos ? c : u"\t\n\r\f"[control];
}

} // namespace

LogicalLine next_logical_line(std::string_view& text) {
    const std::string_view start = text;
    std::string joined;
    std::string_view line = skip_blanks(without_ending(take_line(text)));
    if (!is_comment(line))
        for (; continues(line); line = skip_blanks(without_ending(take_line(text))))
            joined += line.substr(0, line.size() - 1);
    joined += line;
    return {std::move(joined), start.substr(0, start.size() - text.size())};
}

Property parse_property_line(std::string_view line) {
    if (is_comment(line))
        return {};
    const std::string_view key = line.substr(0, key_length(line));
    std::string_view value = skip_blanks(line.substr(key.size()));
    if (!value.empty() && is_separator(value.front()))
        value = skip_blanks(value.substr(1));
    return {unescape_property(key), unescape_property(value)};
}

std::string unescape_property(std::string_view escaped) {
    std::u16string units;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            units += static_cast<unsigned char>(escaped[i]);
        } else if (++i == escaped.size()) {
            break;
        } else if (escaped[i] != 'u') {
            units += escaped_character(escaped[i]);
        } else {
            const std::string_view digits = escaped.substr(i + 1, 4);
            if (!base::text::is_hex(digits, 4))
                return {};
            std::uint16_t unit = 0;
            std::from_chars(digits.data(), digits.data() + digits.size(), unit, 16);
            units += static_cast<char16_t>(unit);
            i += digits.size();
        }
    }
    return base::text::from_utf16(units);
}

std::string escape_property(std::string_view text) {
    std::string escaped;
    for (const char16_t unit : base::text::to_utf16(text)) {
        if (unit < ' ' || unit > '~') {
            escaped += fmt::format("\\u{:04x}", static_cast<unsigned>(unit));
            continue;
        }
        if (std::u16string_view(u" !#:=\\").contains(unit))
            escaped += '\\';
        escaped += static_cast<char>(unit);
    }
    return escaped;
}

} // namespace game::addon_formats
