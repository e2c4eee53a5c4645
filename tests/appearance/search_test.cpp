#include "appearance/search.h"

#include <gmock/gmock.h>

namespace appearance::search {
namespace {

using testing::ElementsAreArray;

TEST(Search, IgnoresCasePunctuationAndTheLetterYo) {
    EXPECT_EQ(normalize("  Шейдеры  BSL!! v8.2"), "шейдеры bsl v8 2");
    EXPECT_EQ(normalize("Ёлка — ёж"), "елка еж");
    EXPECT_EQ(normalize("?!…"), "");
}

TEST(Search, RanksPhrasesBeforeWordsBeforeMisspellings) {
    const std::vector texts{
        SearchText::from("Тени", "Soft shader for old machines"),
        SearchText::from("Shader pack", "Мягкий свет"),
        SearchText::from("Shader", ""),
        SearchText::from("Shaded pack", "Ёлки"),
        SearchText::from("Pack of shader", "Оптимизация"),
    };
    const std::pair<const char*, std::vector<std::size_t>> cases[] = {
        {"...", {0, 1, 2, 3, 4}},
        {"SHADER", {2, 1, 4, 0, 3}},
        {"shadr", {1, 2, 4, 0}},
        {"shader pack", {1, 4, 3}},
        {"pack свет", {1}},
        {"елк", {3}},
        {"пок", {}},
        {"pakc", {1, 3, 4}},
        {"оптемезация", {4}},
        {"аптемезация", {}},
        {"shader nothing", {}},
    };
    for (const auto& [query, order] : cases)
        EXPECT_THAT(rank(Query::from(query), texts), ElementsAreArray(order)) << query;
}

/// The whole table, with no band.
std::size_t plain_distance(const std::u32string& a, const std::u32string& b) {
    std::vector table(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            table[i][j] = i == 0 || j == 0 ? i + j
                                           : std::min({table[i - 1][j] + 1, table[i][j - 1] + 1,
                                                       table[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                table[i][j] = std::min(table[i][j], table[i - 2][j - 2] + 1);
        }
    }
    return table.back().back();
}

TEST(Search, TheBandedDistanceAgreesWithThePlainOneOnAllShortWords) {
    std::vector<std::u32string> all{U""};
    for (std::size_t next = 0; all[next].size() < 5; ++next)
        for (const char32_t letter : {U'a', U'b', U'c'})
            all.push_back(all[next] + letter);

    for (const auto& a : all) {
        for (const auto& b : all) {
            const std::size_t distance = plain_distance(a, b);
            for (std::size_t tolerance = 0; tolerance <= 2; ++tolerance)
                ASSERT_EQ(word_distance(a, b, tolerance),
                          distance <= tolerance ? std::optional(distance) : std::nullopt);
        }
    }
    const std::u32string longest(64, U'a');
    EXPECT_EQ(word_distance(longest, longest.substr(1) + U'b', 2), 1);
    EXPECT_EQ(word_distance(longest + U'a', longest + U'a', 2), std::nullopt);
}

} // namespace
} // namespace appearance::search
