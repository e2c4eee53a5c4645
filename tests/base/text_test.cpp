#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

using namespace base::text;

TEST(Text, KnowsUtf8FromItsLookalikes) {
    EXPECT_TRUE(is_utf8("aЖ€😀"));
    for (const char* bytes : {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\xd0"})
        EXPECT_FALSE(is_utf8(bytes)) << testing::PrintToString(bytes);
    EXPECT_EQ(lossy_utf8("a\xffЖ"), "a\uFFFDЖ");
}

/// Whether every way of checking finds `bytes` to be UTF-8 as decoding does.
testing::AssertionResult checked_as_decoded(std::string_view bytes) {
    const bool decoded = lossy_utf8(bytes) == bytes;
    const std::vector<bool> answers = is_utf8_each_way(bytes);
    if (std::ranges::count(answers, decoded) != static_cast<std::ptrdiff_t>(answers.size()))
        return testing::AssertionFailure()
               << testing::PrintToString(std::string(bytes)) << " is " << (decoded ? "" : "not ") << "UTF-8";
    return testing::AssertionSuccess();
}

TEST(Text, KnowsUtf8AsDecodingDoesAtEveryPlaceInABlock) {
    // A text is UTF-8 where decoding it, sequence by sequence, replaces nothing. Every pair of bytes, and random runs
    // of the bytes at the edges of the rules, at each offset around the blocks that the check judges at once, for
    // each width of them.
    ASSERT_GE(is_utf8_each_way("a").size(), 1U);
    std::string text(140, 'a');
    for (int pair = 0; pair < 0x10000; ++pair) {
        const std::size_t at = static_cast<std::size_t>(pair) % 137;
        text[at] = static_cast<char>(pair >> 8);
        text[at + 1] = static_cast<char>(pair & 0xff);
        for (const std::size_t length : {at + 2, text.size()})
            ASSERT_TRUE(checked_as_decoded(std::string_view(text).substr(0, length))) << length;
        text[at] = text[at + 1] = 'a';
    }
    constexpr unsigned char edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf, 0xc0, 0xc1,
                                       0xc2, 0xdf, 0xe0, 0xe1, 0xed, 0xef, 0xf0, 0xf1, 0xf4, 0xf5, 0xff};
    std::mt19937 random(8);
    int valid = 0;
    for (int round = 0; round < 100'000; ++round) {
        // A third of them long enough for two blocks of the widest check and a part.
        const bool long_one = round % 3 == 0;
        std::string bytes(random() % (long_one ? 150 : 50), 'a');
        for (char& byte : bytes)
            byte = static_cast<char>(random() % 4 == 0 ? 'a' : edges[random() % std::size(edges)]);
        // Mostly whole sequences, so that enough texts are valid.
        for (std::size_t at = 0; at + 4 <= bytes.size() && random() % (long_one ? 16 : 2) != 0; at += 4)
            bytes.replace(at, 4, std::string_view("Ж€😀\\u٠٠\\U००").substr(random() % 20, 4));
        valid += lossy_utf8(bytes) == bytes ? 1 : 0;
        ASSERT_TRUE(checked_as_decoded(bytes));
    }
    EXPECT_GT(valid, 2'000);
}

TEST(Text, CutsAndTrimsByScalars) {
    EXPECT_EQ(first_scalars("Ж😀ab", 3), "Ж😀a");
    EXPECT_EQ(trim("\u00a0\t да нет\u2003\n"), "да нет");
    EXPECT_EQ(trim(" \n"), "");

    EXPECT_EQ(shorten_middle("Жёлтый.zip", 10), "Жёлтый.zip");
    EXPECT_EQ(shorten_middle("Жёлтый_😀_камень.zip", 10), "Жёлты….zip");
    const std::string invalid = "ab\xff\xff";
    EXPECT_EQ(shorten_middle(invalid + "cd", 5), "ab…cd");
}

} // namespace
