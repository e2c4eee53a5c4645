#include "base/text.h"

#include <QString>

#include <algorithm>
#include <cstring>

namespace base::text {
namespace {

constexpr char32_t replacement = 0xfffd;

struct Scalar {
    char32_t value = replacement;
    std::size_t length = 1;
    bool valid = false;
};

/// Decodes the start of a text that is not empty.
Scalar decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1, true};
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if (lead < 0xc2 || lead > 0xf4 || text.size() < length)
        return {};
    char32_t value = lead & (0x7f >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if ((byte & 0xc0) != 0x80)
            return {};
        value = value << 6 | (byte & 0x3f);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return {};
    return {value, length, true};
}

/// Calls `visit(offset, scalar)` along the text.
void for_each_scalar(std::string_view text, auto visit) {
    for (std::size_t at = 0; at < text.size();) {
        const Scalar scalar = decode(text.substr(at));
        visit(at, scalar);
        at += scalar.length;
    }
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool is_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        // ASCII, of which most texts are made, needs no decoding, and is passed over eight bytes at a time.
        if (std::uint64_t eight = 0; bytes.size() - at >= sizeof eight) {
            std::memcpy(&eight, bytes.data() + at, sizeof eight);
            if ((eight & 0x8080'8080'8080'8080) == 0) {
                at += sizeof eight;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const Scalar scalar = decode(bytes.substr(at));
        if (!scalar.valid)
            return false;
        at += scalar.length;
    }
    return true;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    for_each_scalar(bytes, [&](std::size_t at, Scalar scalar) {
        text += scalar.valid ? bytes.substr(at, scalar.length) : "\uFFFD";
    });
    return text;
}

std::u32string scalars(std::string_view text) {
    std::u32string values;
    for_each_scalar(text, [&](std::size_t, Scalar scalar) { values += scalar.value; });
    return values;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string units;
    for_each_scalar(text, [&](std::size_t, Scalar scalar) {
        for (const char16_t unit : QChar::fromUcs4(scalar.value))
            units += unit;
    });
    return units;
}

std::string from_utf16(std::u16string_view units) {
    return QStringView(units.data(), static_cast<qsizetype>(units.size())).toUtf8().toStdString();
}

std::string_view first_scalars(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; count > 0 && end < text.size(); --count)
        end += decode(text.substr(end)).length;
    return text.substr(0, end);
}

std::string shorten_middle(std::string_view text, std::size_t count) {
    std::string whole = lossy_utf8(text);
    const std::size_t length = scalars(whole).size();
    if (length <= count || count == 0)
        return whole;
    const std::size_t head = count / 2;
    const std::size_t tail = count - 1 - head;
    return std::string(first_scalars(whole, head)) + "…" + whole.substr(first_scalars(whole, length - tail).size());
}

bool is_space(char32_t c) {
    return QChar::isSpace(c);
}

bool has_control(std::string_view text) {
    return std::ranges::any_of(scalars(text), is_control);
}

std::string_view trim(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for_each_scalar(text, [&](std::size_t at, Scalar scalar) {
        if (is_space(scalar.value))
            return;
        first = std::min(first, at);
        end = at + scalar.length;
    });
    return first < end ? text.substr(first, end - first) : text.substr(0, 0);
}

bool is_hex(std::string_view text, std::size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string to_hex(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += digits[(byte >> 4) & 0xf];
        hex += digits[byte & 0xf];
    }
    return hex;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string lower(std::string_view text) {
    return QString::fromUtf8(text).toLower().toStdString();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

} // namespace base::text
