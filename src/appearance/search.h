#pragma once

#include <compare>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The search box of the add-ons page: forgiving of case, punctuation, the letter ё and small typing errors.
namespace appearance::search {

/// Lower-case letters and digits, with one space for every run of anything else between them.
std::string normalize(std::string_view text);

/// The words of a normalised text.
std::vector<std::u32string> words(std::string_view normalized);

/// What one add-on can be found by, prepared once so that a keystroke only has to compare.
struct SearchText {
    std::string title;
    std::string description;
    std::vector<std::u32string> title_words;
    std::vector<std::u32string> description_words;

    static SearchText from(std::string_view title, std::string_view description);
};

struct Query {
    std::string text;
    std::vector<std::u32string> terms;

    static Query from(std::string_view typed);
};

enum class Match { Exact, InTitle, InDescription, Misspelt };

/// Smaller is better.
struct Score {
    Match match;
    std::size_t penalty = 0;

    auto operator<=>(const Score&) const = default;
};

/// The number of edits (a swap of neighbours is one) between two words, when it is at most `tolerance`.
std::optional<std::size_t> word_distance(std::u32string_view a, std::u32string_view b, std::size_t tolerance);

/// None when the add-on does not match.
std::optional<Score> score(const Query& query, const SearchText& text);

/// The indices of the matching texts, best first; equally good ones keep their order.
std::vector<std::size_t> rank(const Query& query, std::span<const SearchText> texts);

} // namespace appearance::search
