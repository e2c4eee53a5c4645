#include "game/addon_formats/escapes_plainly.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// Written apart from the scan, and sharing none of its helpers, so that a fault in one of them shows as a difference.

namespace game::addon_formats {

namespace {

/// One way to read what begins at a position of the text.
struct Piece {
    enum class Is : std::uint8_t {
        /// One character: `letter` is its byte where it is one of ASCII, and 0 otherwise.
        Character,
        /// Any one character at all.
        AnyCharacter,
        /// No character, as a backslash and the white space after it may be.
        Nothing,
    };
    Is is;
    char letter;
    /// Where the text goes on after it.
    std::size_t next;
};

bool is_space_or_line_end(char c) {
    switch (c) {
    case ' ':
    case '\t':
    case '\r':
    case '\n':
        return true;
    default:
        return false;
    }
}

/// Whether two characters of ASCII are one letter, or one other character, ignoring case.
bool same_ignoring_case(char a, char b) {
    const auto lower = [](char c) {
        constexpr std::string_view capitals = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        constexpr std::string_view small = "abcdefghijklmnopqrstuvwxyz";
        const std::size_t at = capitals.find(c);
        return at == std::string_view::npos ? c : small[at];
    };
    return lower(a) == lower(b);
}

/// Where the character that begins at `at` ends: as many bytes on as its first byte says a sequence of UTF-8 takes,
/// however the bytes after it go on, and no further than the text.
std::size_t after_character(std::string_view text, std::size_t at) {
    if (at >= text.size())
        return text.size();
    const auto first = static_cast<unsigned char>(text[at]);
    std::size_t bytes = 1;
    if ((first & 0xF0) == 0xF0)
        bytes = 4;
    else if ((first & 0xE0) == 0xE0)
        bytes = 3;
    else if ((first & 0xC0) == 0xC0)
        bytes = 2;
    return std::min(at + bytes, text.size());
}

/// The number that the text's `count` bytes from `at` on make as ASCII hexadecimal digits, where they are all such.
std::optional<std::uint32_t> hexadecimal(std::string_view text, std::size_t at, std::size_t count) {
    if (text.size() - at < count)
        return std::nullopt;
    constexpr std::string_view small = "0123456789abcdef";
    constexpr std::string_view capitals = "0123456789ABCDEF";
    std::uint32_t number = 0;
    for (const char digit : text.substr(at, count)) {
        std::size_t value = small.find(digit);
        if (value == std::string_view::npos)
            value = capitals.find(digit);
        if (value == std::string_view::npos)
            return std::nullopt;
        number = number * 16 + static_cast<std::uint32_t>(value);
    }
    return number;
}

/// Every way in which the text from `at` on may be read, in place of those in `pieces`.
void read_pieces(std::string_view text, std::size_t at, std::vector<Piece>& pieces) {
    using enum Piece::Is;
    pieces.clear();
    if (text[at] != '\\') {
        const auto byte = static_cast<unsigned char>(text[at]);
        pieces.push_back({Character, byte <= 0x7F ? text[at] : '\0', at + 1});
        return;
    }
    // A backslash that ends the text is no escape.
    if (at + 1 == text.size())
        return;
    const char named = text[at + 1];
    if (is_space_or_line_end(named)) {
        std::size_t next = at + 1;
        while (next < text.size() && is_space_or_line_end(text[next]))
            ++next;
        pieces.push_back({Nothing, '\0', next});
        return;
    }
    // A control character, a quote or a backslash: none a letter of a word.
    if (std::string_view("btnfr\"\\").contains(named)) {
        pieces.push_back({Character, '\0', at + 2});
        return;
    }
    std::size_t digits = 0;
    if (named == 'x')
        digits = 2;
    else if (named == 'u')
        digits = 4;
    else if (named == 'U')
        digits = 8;
    if (digits == 0) {
        pieces.push_back({AnyCharacter, '\0', after_character(text, at + 1)});
        return;
    }
    if (const std::optional<std::uint32_t> code = hexadecimal(text, at + 2, digits)) {
        pieces.push_back({Character, *code <= 0x7F ? static_cast<char>(*code) : '\0', at + 2 + digits});
        return;
    }
    // Digits that only some readers take, each as many characters as a reader may count: any character after one of
    // them, after two, and so on up to as many as the escape has.
    std::size_t next = at + 2;
    for (std::size_t taken = 1; taken <= digits; ++taken) {
        next = after_character(text, next);
        pieces.push_back({AnyCharacter, '\0', next});
    }
}

/// Whether some reading of the text spells `word`: from each position on, where the letters spelt so far reach.
bool may_spell(std::string_view text, std::string_view word) {
    // By position, then by the number of the word's letters spelt: whether some reading comes there so.
    std::vector<unsigned char> reached((text.size() + 1) * word.size());
    const auto came = [&](std::size_t at, std::size_t spelt) -> unsigned char& {
        return reached[at * word.size() + spelt];
    };
    std::vector<Piece> pieces;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The word may begin anywhere.
        came(at, 0) = 1;
        read_pieces(text, at, pieces);
        for (const Piece& piece : pieces) {
            for (std::size_t spelt = 0; spelt < word.size(); ++spelt) {
                if (came(at, spelt) == 0)
                    continue;
                if (piece.is == Piece::Is::Nothing) {
                    came(piece.next, spelt) = 1;
                    continue;
                }
                const bool fits = piece.is == Piece::Is::AnyCharacter ||
                                  (piece.letter != '\0' && same_ignoring_case(piece.letter, word[spelt]));
                if (!fits)
                    continue;
                if (spelt + 1 == word.size())
                    return true;
                came(piece.next, spelt + 1) = 1;
            }
        }
    }
    return false;
}

} // namespace

bool escapes_may_spell_plainly(std::string_view document, std::span<const std::string_view> words) {
    return std::ranges::any_of(words, [&](std::string_view word) { return may_spell(document, word); });
}

} // namespace game::addon_formats
