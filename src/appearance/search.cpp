#include "appearance/search.h"

#include "base/text.h"

#include <QString>

#include <algorithm>
#include <array>

namespace appearance::search {
namespace {

constexpr std::size_t longest_word = 64;

std::size_t tolerance_of(std::u32string_view term) {
    if (term.size() < 4)
        return 0;
    return term.size() < 8 ? 1 : 2;
}

/// Only cells within `tolerance` of the diagonal can stay within it, so the others are never computed.
std::size_t banded_distance(std::u32string_view a, std::u32string_view b, std::size_t tolerance) {
    const std::size_t too_far = tolerance + 1;
    std::array<std::array<std::size_t, longest_word + 2>, 3> rows;
    for (std::size_t j = 0; j <= b.size(); ++j)
        rows[0][j] = j;

    for (std::size_t i = 1; i <= a.size(); ++i) {
        auto& row = rows[i % 3];
        const auto& above = rows[(i + 2) % 3];
        const auto& two_above = rows[(i + 1) % 3];
        const std::size_t first = i > tolerance ? i - tolerance : 1;
        const std::size_t last = std::min(b.size(), i + tolerance);
        row[first - 1] = first == 1 ? i : too_far;
        row[last + 1] = too_far;
        std::size_t best = row[first - 1];
        for (std::size_t j = first; j <= last; ++j) {
            row[j] = std::min({above[j] + 1, row[j - 1] + 1, above[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                row[j] = std::min(row[j], two_above[j - 2] + 1);
            best = std::min(best, row[j]);
        }
        if (best > tolerance)
            return too_far;
    }
    return rows[a.size() % 3][b.size()];
}

struct WordMatch {
    std::size_t distance;
    bool in_description;
};

std::optional<WordMatch> best_match(std::u32string_view term, const SearchText& text) {
    std::optional<WordMatch> best;
    const auto look_in = [&](const std::vector<std::u32string>& candidates, bool in_description) {
        for (const auto& word : candidates) {
            const auto distance = word_distance(term, word, tolerance_of(term));
            if (distance && (!best || *distance < best->distance))
                best = WordMatch{*distance, in_description};
        }
    };
    look_in(text.title_words, false);
    look_in(text.description_words, true);
    return best;
}

std::optional<Score> score_by_words(const Query& query, const SearchText& text) {
    std::size_t distance = 0;
    std::size_t in_description = 0;
    for (const auto& term : query.terms) {
        const auto match = best_match(term, text);
        if (!match)
            return std::nullopt;
        distance += match->distance;
        in_description += match->in_description ? 1 : 0;
    }
    // Weighted so that one typing error more outweighs any number of words found only in the description.
    if (distance > 0)
        return Score{Match::Misspelt, distance * (query.terms.size() + 1) + in_description};
    return Score{in_description > 0 ? Match::InDescription : Match::InTitle};
}

} // namespace

std::string normalize(std::string_view text) {
    std::u32string kept;
    bool separated = false;
    for (const char32_t c : base::text::scalars(base::text::lower(text))) {
        if (!QChar::isLetterOrNumber(c)) {
            separated = !kept.empty();
            continue;
        }
        if (std::exchange(separated, false))
            kept += U' ';
        kept += c == U'ё' ? U'е' : c;
    }
    return QString::fromStdU32String(kept).toStdString();
}

std::vector<std::u32string> words(std::string_view normalized) {
    std::vector<std::u32string> found;
    for (const auto word : base::text::split(normalized, ' '))
        if (!word.empty())
            found.push_back(base::text::scalars(word));
    return found;
}

SearchText SearchText::from(std::string_view title, std::string_view description) {
    SearchText text{normalize(title), normalize(description)};
    text.title_words = words(text.title);
    text.description_words = words(text.description);
    return text;
}

Query Query::from(std::string_view typed) {
    Query query{normalize(typed)};
    query.terms = words(query.text);
    return query;
}

std::optional<std::size_t> word_distance(std::u32string_view a, std::u32string_view b, std::size_t tolerance) {
    const std::size_t longer = std::max(a.size(), b.size());
    if (longer > longest_word || longer - std::min(a.size(), b.size()) > tolerance)
        return std::nullopt;
    if (a == b)
        return 0;
    if (tolerance == 0)
        return std::nullopt;
    const std::size_t distance = banded_distance(a, b, tolerance);
    return distance <= tolerance ? std::optional(distance) : std::nullopt;
}

std::optional<Score> score(const Query& query, const SearchText& text) {
    if (query.text.empty() || query.text == text.title)
        return Score{Match::Exact};
    if (text.title.contains(query.text))
        return Score{Match::InTitle};
    if (text.description.contains(query.text))
        return Score{Match::InDescription};
    return score_by_words(query, text);
}

std::vector<std::size_t> rank(const Query& query, std::span<const SearchText> texts) {
    std::vector<std::pair<Score, std::size_t>> matches;
    for (std::size_t index = 0; index < texts.size(); ++index)
        if (const auto found = score(query, texts[index]))
            matches.emplace_back(*found, index);
    std::ranges::sort(matches);

    std::vector<std::size_t> order;
    order.reserve(matches.size());
    for (const auto& match : matches)
        order.push_back(match.second);
    return order;
}

} // namespace appearance::search
