#include "game/addon_formats/escape_scan.h"
#include "game/addon_formats/escape_scan_ways.h"
#include "game/addon_formats/escapes_plainly.h"
#include "support/utf8.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace game::addon_formats {
namespace {

constexpr std::array<std::string_view, 2> auth_mod_ids{"tavrel_auth", "tavrel-auth"};

/// `piece` `times` over.
std::string repeated(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += piece;
    return text;
}

/// The ways in which this processor can run the scan, as its features tell: the base instructions; AVX2, and beside
/// it AVX2 with BMI2 where that moves bits fast, and AVX-512 with both; on arm64, NEON's alone.
std::size_t ways_of_this_processor() {
#if defined(__x86_64__)
    if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi") || !__builtin_cpu_supports("popcnt"))
        return 1;
    const bool fast_bmi2 = __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return 2 + (fast_bmi2 ? 1 : 0) + (fast_bmi2 && avx512 ? 1 : 0);
#else
    return 1;
#endif
}

/// The answer of the scan on a copy of `document` that ends right before a page that cannot be read, so that a byte
/// read past it ends the test in every build: a string's own memory holds a zero after its text. Every way of
/// scanning that this processor can run must give it, and so must those that take UTF-8 for granted where it is.
/// Nothing where the copy could not be made so.
std::optional<bool> scanned(std::string_view document, std::span<const std::string_view> words) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (document.size() + page - 1) / page + 1;
    void* const memory = mmap(nullptr, pages * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        ADD_FAILURE() << "mmap: " << std::strerror(errno);
        return std::nullopt;
    }
    const std::unique_ptr<void, std::function<void(void*)>> mapped(memory,
                                                                   [&](void*) { munmap(memory, pages * page); });
    auto* const end = static_cast<char*>(memory) + (pages - 1) * page;
    if (mprotect(end, page, PROT_NONE) != 0) {
        ADD_FAILURE() << "mprotect: " << std::strerror(errno);
        return std::nullopt;
    }
    std::ranges::copy(document, end - document.size());
    const std::string_view copy(end - document.size(), document.size());
    const bool spelt = escapes_may_spell(copy, words);
    std::vector<bool> each = escapes_may_spell_each_way(copy, words);
    EXPECT_EQ(each.size(), ways_of_this_processor());
    if (support::decodes_as_utf8(document)) {
        each.push_back(escapes_may_spell_in_utf8(copy, words));
        const std::vector<bool> in_utf8 = escapes_may_spell_each_way(copy, words, Encoding::Utf8);
        EXPECT_EQ(in_utf8.size(), ways_of_this_processor());
        each.insert(each.end(), in_utf8.begin(), in_utf8.end());
    }
    EXPECT_EQ(std::ranges::count(each, spelt), static_cast<std::ptrdiff_t>(each.size()))
        << ::testing::PrintToString(each) << " for " << ::testing::PrintToString(document);
    return spelt;
}

TEST(EscapeScan, TheScanOfEscapesAnswersAsThePlainReading) {
    // Each digit of the game's reader: Arabic-Indic, fullwidth, Devanagari, a fullwidth letter and a leading "+".
    const std::string arabic = "\\u٠٠٥F", fullwidth = "\\u００５Ｆ", devanagari = "\\U००००००५F", plus = "\\u+05F";
    // Of four bytes: Mathematical and Adlam digits, and eight of them, which fill the most bytes that digits take.
    const std::string mathematical = "\\U𝟎𝟎𝟎𝟎𝟎𝟎𝟓F", adlam = "\\u𞥐𞥐𞥕F", osmanya = "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒥𐒡";
    // The scan reads the digits of a run's escapes from a window of bytes, which text after them lets it use.
    const std::string after(40, ' ');
    const std::pair<std::string, bool> cases[] = {
        {"tavrel_auth", true},
        {"TAVREL-Auth", true},
        {"tavrel auth", false},
        {"tavrel\\u005Fauth", true},
        {"tavrel\\u005fauth", true},
        {"tavrel\\x5Fauth", true},
        {"tavrel\\U0000005Fauth", true},
        {"tavrel\\u002Dauth", true},
        {"tavrel\\u005Eauth", false},
        {"tavrel\\u005eauth", false},
        {"tavrel\\x5eauth", false},
        {"tavrel\\u0041auth", false},
        {"tavrel\\\\u005Fauth", false},
        {"tavrel\\tauth", false},
        {"tavrel\\bauth", false},
        {"tavrel\\nauth", false},
        {"tavrel\\fauth", false},
        {"tavrel\\rauth", false},
        {"tavrel\\\"auth", false},
        {"\\tavrel_auth", true},
        {"tavrel" + arabic + "auth", true},
        {"tavrel" + fullwidth + "auth", true},
        {"tavrel" + devanagari + "auth", true},
        {"tavrel" + plus + "auth", true},
        {"tavrel" + plus + " auth", false},
        {"tavrel\\u+auth", true},
        {"tavrel\\qauth", true},
        {"tavrel\\жauth", true},
        // A backslash before white space stands for nothing up to the next character of another kind, a carriage
        // return before a line feed as much as either.
        {"\"\"\"tavrel\\\r\n_auth\"\"\"", true},
        {"\"\"\"tavrel\\\r\n \t\r\n  _auth\"\"\"", true},
        {"tavrel\\ _auth", true},
        {"tavrel\\\t_auth", true},
        {"tavrel\\\n\\u+05Fauth", true},
        {"tavrel\\\nx_auth", false},
        // Runs of escapes that stand for any character: eleven spell a word, ten and a space do not.
        {repeated(plus, 11), true},
        {repeated(plus, 10) + " ", false},
        {repeated(arabic, 11), true},
        {repeated(arabic, 10) + " " + repeated(arabic, 10), false},
        {repeated(fullwidth, 7) + "auth", true},
        {repeated(fullwidth, 6) + "auth", false},
        {repeated(devanagari, 6) + "_auth", true},
        {repeated(mathematical, 11), true},
        {repeated(mathematical, 10) + " " + repeated(adlam, 10), false},
        {repeated(adlam, 5) + repeated(arabic, 6), true},
        {repeated(osmanya, 11) + after, true},
        {repeated(osmanya, 10) + " " + repeated(osmanya, 10) + after, false},
        {repeated(osmanya, 10) + "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒥" + after, true},
        // Digits whose bytes agree with those of the escapes before at every other byte, which are characters of other
        // lengths: ten escapes in a row and the next.
        {repeated("\\u+٠٤١", 9) + "\\u+\U00020020٠٠" + "\\u+٠٤١" + after, true},
        // Continuations of UTF-8 sequences with none before them, as many as the window holds, which are characters
        // of a byte each.
        {repeated(plus, 10) + "\\u" + std::string(40, '\x80') + after, true},
        {repeated(plus, 9) + "\\u" + std::string(40, '\x80') + after, false},
        // Escapes of one shape but the last, which is no longer one of them or ends elsewhere.
        {repeated(arabic, 10) + "\\u٠٠٥-", true},
        {repeated(arabic, 4) + "\\u٠٠٥-" + repeated(arabic, 5), false},
        {repeated(arabic, 10) + "\\u٠٠٥ق", true},
        {repeated(arabic, 10) + "\\u٠٠٥", true},
        {repeated(fullwidth, 10) + "\\u００５Ｆ-", true},
        {repeated(fullwidth, 10) + "\\u0041", false},
        // Bytes of the shape of those before in their high bits alone, which are no sequences of UTF-8.
        {repeated("\\u٠٠٤١", 5) + "\\u" + repeated("\xF0\x80", 4) + "++_auth" + std::string(40, ' '), true},
        {repeated("\\U+0000041", 4) + repeated(arabic, 3) + "auth", true},
        {repeated(plus, 7) + "\\ \n " + repeated(plus, 4), true},
        {repeated(plus, 6) + "-" + repeated(plus, 4), true},
        {repeated(plus, 6) + "." + repeated(plus, 4), false},
        // A "-" among digits beyond ASCII, where a reading may go on.
        {"tavre\\x٠-auth, and more", true},
        {"tavre\\u٠٠٠-auth, and more", true},
        // A reading that an escape before the run brings into it, beside those of the run.
        {"tavre\\U+" + repeated("\\u+041", 2) + "auth", true},
        {"ta" + repeated(arabic, 4) + "_" + repeated(plus, 4), true},
        {repeated("\\u00412", 11), false},
        {repeated("\\u0041", 11), false},
        // Escapes of characters beyond ASCII whose last two digits are those of the word's letters.
        {"\\u0174\\u0161\\u0176\\u0172\\u0165\\u016C\\u015F\\u0161\\u0175\\u0174\\u0168" + after, false},
        {"\\U00010074\\u0061\\u0076\\u0072\\u0065\\u006C\\u005F\\u0061\\u0075\\u0074\\u0068" + after, false},
        {"\\u0074\\u0061\\u0076\\u0072\\u0065\\u006C\\u005F\\u0061\\u0075\\u0074\\u0068" + after, true},
        // Where an escape's digits run out, and the document with them.
        {"tavrel_aut\\u+0", true},
        {"tavrel_aut\\u005", true},
        {"tavrel_aut\\u", true},
        {"tavrel_aut\\", false},
        {"tavrel_au\\u+", false},
        {repeated(osmanya, 3) + " ", false},
        {repeated(osmanya, 11) + " ", true},
    };
    for (const auto& [document, expected] : cases) {
        EXPECT_EQ(escapes_may_spell_plainly(document, auth_mod_ids), expected) << document;
        EXPECT_EQ(scanned(document, auth_mod_ids), expected) << document;
    }
}

TEST(EscapeScan, TheScanFindsAWordThatTheTextEndsIn) {
    // Metadata that the game takes, whose last line is a comment that names the auth mod's id, with no line end after
    // it: however many spaces lie before the id, the text ends at each place of the blocks that the scan reads from the
    // description's escape on, two at a time and then one, as the id itself ends it, a backslash after it, or an
    // escape whose digits run past the end.
    const std::string lead = "modId=\"x\"\ndescription=\"\\u0041\"\n#";
    for (const std::string_view ending : {"tavrel_auth", "tavrel_auth\\", "tavrel_aut\\u00", "tavrel_aut\\U+"}) {
        for (std::size_t spaces = 1; spaces < 200; ++spaces) {
            const std::string document = lead + std::string(spaces, ' ') + std::string(ending);
            ASSERT_TRUE(escapes_may_spell_plainly(document, auth_mod_ids)) << spaces << ": " << ending;
            ASSERT_EQ(scanned(document, auth_mod_ids), true) << spaces << ": " << ending;
        }
    }
}

TEST(EscapeScan, TheScanReadsTheDigitsOfAnEscapeAsWellWhereAWordMayBeginAmongThem) {
    constexpr std::string_view words[] = {"beef"};
    const std::string after(40, ' ');
    const std::pair<std::string, bool> cases[] = {
        {"\\u0beef" + after, true},
        {"\\u0bee\\u0066" + after, true},
        {"\\u0bee\\u0067" + after, false},
        {"\\u+bee" + after, false},
        // An escape of any character that ends before its last digit, an "f".
        {"\\u+0be\\u+05f" + after, true},
        {"\\u+0be\\u+050" + after, false},
    };
    for (const auto& [document, expected] : cases) {
        EXPECT_EQ(escapes_may_spell_plainly(document, words), expected) << document;
        EXPECT_EQ(scanned(document, words), expected) << document;
    }
}

TEST(EscapeScan, TheScanOfEscapesAnswersAsThePlainReadingOnDocumentsOfEscapes) {
    // Documents made of the pieces that the scan takes apart, in every order: the same seed gives the same ones
    // everywhere.
    const std::string_view pieces[] = {
        "t",           "a",
        "v",           "r",
        "e",           "l",
        "_",           "-",
        "u",           "T",
        "A",           " ",
        "\n",          "\r\n",
        "\t",          "\"",
        "'",           "=",
        "[",           "0",
        "\\",          "\\\\",
        "\\ ",         "\\\n",
        "\\\r\n",      "\\\t",
        "\\u005F",     "\\u005f",
        "\\u002D",     "\\x5F",
        "\\U0000005F", "\\u0074",
        "\\u+05F",     "\\u+041",
        "\\U+0000041", "\\u٠٠٤١",
        "\\u００４Ａ", "\\U०००००००५F",
        "\\u+",        "\\u0",
        "\\q",         "\\t",
        "\\u00",       "٠",
        "ж",           "+",
    };
    const std::string_view digits[] = {"0", "+", "٠", "٤", "０", "５", "०", "𝟎", "𞥐", "𐒠"};
    const std::string_view any_character[] = {"\\u+041", "\\U+0000041", "\\u٠٠٤١", "\\u００４Ａ", "\\q", "\\u+"};
    constexpr std::string_view word = "tavrel_auth";
    std::mt19937 random(44);
    int found = 0;
    for (int document_index = 0; document_index < 6'000; ++document_index) {
        // Mostly the word's letters in order, each written plainly, as its escape, or as an escape of any character.
        std::string document;
        const std::size_t length = random() % 40;
        for (std::size_t piece = 0; piece < length; ++piece) {
            const char letter = word[piece % word.size()];
            switch (random() % 5) {
            case 0:
                document += letter;
                break;
            case 1:
                document += "\\u00";
                document += "0123456789ABCDEF"[letter >> 4];
                document += "0123456789abcdef"[letter & 0xF];
                break;
            case 2:
                document += any_character[random() % std::size(any_character)];
                break;
            case 3:
                // An escape of any character whose digits are of one, two, three and four bytes in any order.
                document += random() % 2 != 0 ? "\\u" : "\\U";
                for (std::size_t digit = 0; digit < (document.back() == 'u' ? 4U : 8U); ++digit)
                    document += digits[random() % std::size(digits)];
                break;
            default:
                document += pieces[random() % std::size(pieces)];
            }
        }
        const bool plainly = escapes_may_spell_plainly(document, auth_mod_ids);
        found += plainly ? 1 : 0;
        ASSERT_EQ(scanned(document, auth_mod_ids), plainly) << document;
    }
    // Enough of them spell a word for the comparison to tell.
    EXPECT_GT(found, 100);
}

TEST(EscapeScan, TheScanPassesStretchesOfEscapesAsThePlainReadingOverTheirWholeLength) {
    // Words of escapes between spaces, as a description written in escapes holds, long enough that the scan passes
    // them many bytes at a time; and then, at every offset from the start, what ends such a stretch or spells a word
    // in it.
    const std::string arabic = "\\u٠٠٤١", plus = "\\u+٠٤١", osmanya = "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒤𐒡", ascii = "\\u0041";
    const std::string words = repeated(repeated(arabic, 5) + repeated(plus, 5) + " " + repeated(osmanya, 10) + " " +
                                           repeated(ascii, 10) + " \\u0074" + repeated(arabic, 9) + "\n",
                                       4);
    const std::pair<std::string, bool> endings[] = {
        {"", false},
        {repeated(plus, 11), true},
        {repeated(plus, 10) + " ", false},
        {"tavrel_auth", true},
        {"tavrel\\u005Fauth", true},
        {"\\u0074avrel" + repeated(osmanya, 5), true},
        {repeated(ascii, 40), false},
        {repeated("\\u0074", 11), false},
        // Escapes whose reach the scan does not find by the bits of their bytes, then a word.
        {"\\ " + repeated(plus, 6) + "\\\n" + repeated(plus, 5), true},
        {"\\\n" + repeated(plus, 6) + " " + repeated(plus, 5), false},
        {"\\жavrel_auth", true},
        {"\\u\\u\\u\\u" + repeated(plus, 10), true},
        {"\\u\\u\\u\\u" + repeated(plus, 6) + "." + repeated(plus, 4), false},
        {"\\\\u0074avrel_auth", true},
        {"\\\\\\u0041" + repeated(plus, 10) + " ", false},
        // Bytes that are no UTF-8, which a character of the game's reader never ends inside.
        {"\\u\xE0" + repeated(plus, 11), true},
        {"\\u\xF0\x90" + repeated(plus, 8) + " ", false},
        {std::string(3, '\x80') + repeated(plus, 11), true},
    };
    // More full stops than the digits of any escape take, even after a cut that leaves the first byte of a sequence,
    // keep what comes before and after apart.
    const std::string apart(16, '.');
    for (std::size_t offset = 0; offset < 200; offset += 7) {
        const std::string lead = words + std::string(offset, ' ') + words.substr(0, offset) + apart;
        for (const auto& [ending, expected] : endings) {
            const std::string document = lead + ending + apart + words;
            const bool plainly = escapes_may_spell_plainly(document, auth_mod_ids);
            ASSERT_EQ(plainly, expected) << offset << ": " << ending;
            ASSERT_EQ(scanned(document, auth_mod_ids), plainly) << offset << ": " << ending;
        }
    }
}

TEST(EscapeScan, TheScanFindsWordsOfEscapesThatGoOnFromBlockToBlock) {
    // The auth mod's id in escapes of eight ASCII digits after a run of escapes, characters of two bytes and spaces
    // of every length: whichever of the word's escapes and digits the block of 64 bytes after the first escape ends
    // in, with 56 to 64 characters in it, the scan reads on into the next.
    std::string spelt;
    constexpr std::string_view hexadecimal = "0123456789ABCDEF";
    for (const char letter : std::string_view("tavrel_auth"))
        spelt += std::string("\\U000000") + hexadecimal[letter >> 4] + hexadecimal[letter & 15];
    for (int two_bytes = 0; two_bytes <= 8; ++two_bytes) {
        for (int spaces = 0; spaces < 12; ++spaces) {
            const std::string document = repeated("\\u0041", 3) + repeated("ж", two_bytes) + std::string(spaces, ' ') +
                                         spelt + " " + repeated("\\u0041", 20);
            ASSERT_TRUE(escapes_may_spell_plainly(document, auth_mod_ids));
            ASSERT_EQ(scanned(document, auth_mod_ids), true) << two_bytes << " " << spaces;
        }
    }
}

TEST(EscapeScan, TheScanFindsAWordFarIntoATextWhereverItsLookAheadStops) {
    // The scan looks for the first letters of words and for backslashes only so far ahead at a time, further each
    // time: 4 KiB from the start, then 8, 16 and 32 more. A word right before, at and after each of those places is
    // found, spelt plainly or beginning with an escape, after a text of letters that begin none.
    const std::string_view words[] = {"tavrel_auth", "Tavrel-auth", "\\u0074avrel_auth", "\\x54avrel-auth"};
    for (const std::size_t stop : {4'096U, 12'288U, 28'672U, 61'440U}) {
        for (std::size_t before = stop - 3; before <= stop + 1; ++before) {
            for (const std::string_view word : words) {
                const std::string document = "t " + std::string(before - 2, 'A') + std::string(word);
                ASSERT_EQ(scanned(document, auth_mod_ids), true) << before << ": " << word;
                ASSERT_EQ(scanned(document.substr(0, document.size() - 1), auth_mod_ids), false)
                    << before << ": " << word;
            }
        }
    }
}

TEST(EscapeScan, TheScanPassesWordsWrittenInEscapesManyBytesAtATime) {
    // Each spelling of ten letters and a space, over as many bytes as the check reads of a mod's metadata, and the
    // same with any two of them in turn: all but the bytes before the first escape are passed at once, in every way.
    const std::string_view spellings[] = {"\\u0041",     "\\U00000041", "\\x41",   "\\u+٠٤١",     "\\u٠٠٤١",
                                          "\\U००००००४१", "\\u００４Ａ", "\\u𝟎𝟎𝟒𝟏", "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒤𐒡", "\\u0٠4١"};
    const std::string lead = "description = \"";
    for (const std::string_view first : spellings) {
        for (const std::string_view second : spellings) {
            const std::string word = repeated(std::string(first) + std::string(second), 5) + " ";
            const std::string document = lead + repeated(word, static_cast<int>((64 << 10) / word.size())) + "\"\n";
            ASSERT_FALSE(escapes_may_spell_plainly(document.substr(0, 4'000), auth_mod_ids));
            for (const Encoding encoding : {Encoding::AnyBytes, Encoding::Utf8})
                for (const std::size_t passed : escapes_passed_at_once_each_way(document, auth_mod_ids, encoding))
                    ASSERT_GE(passed, document.size() - lead.size() - word.size()) << first << second;
        }
    }
}

TEST(EscapeScan, TheScanPassesWordsOfEscapesWithWhiteSpaceBetweenThemAtOnce) {
    // Words of ten escapes with up to four blocks of spaces between them are passed as one stretch; and the auth
    // mod's id written plainly in one of the spaces is still found there, however far past the escapes.
    const std::string lead = "description = \"";
    for (const std::size_t spaces : {1U, 60U, 68U, 100U, 130U, 200U, 250U}) {
        const std::string word = repeated("\\u0041", 10) + std::string(spaces, ' ');
        const std::string document = lead + repeated(word, static_cast<int>((64 << 10) / word.size())) + "\"\n";
        for (const Encoding encoding : {Encoding::AnyBytes, Encoding::Utf8})
            for (const std::size_t passed : escapes_passed_at_once_each_way(document, auth_mod_ids, encoding))
                ASSERT_GE(passed, document.size() - lead.size() - word.size()) << spaces;
        for (const std::size_t at : {std::size_t{1}, spaces / 2, spaces > 11 ? spaces - 11 : 0}) {
            std::string spelt = document;
            spelt.replace(lead.size() + 3 * word.size() - spaces + at, 11, "tavrel_auth");
            ASSERT_EQ(scanned(spelt, auth_mod_ids), true) << spaces << " " << at;
        }
    }
}

TEST(EscapeScan, TheScanAnswersAsThePlainReadingOnLongDocumentsOfWordsInEscapes) {
    // Words of up to eleven pieces, each a letter, an escape of one or of any character or another piece, between
    // spaces and other bytes that end every reading; long enough for many blocks of bytes. In every other document
    // most pieces are of ASCII, so that blocks hold nearly as many characters as bytes.
    const std::string_view letters[] = {"t", "a", "\\u0041", "\\u005F", "\\x2D", "\\U00000074", "_"};
    const std::string_view any[] = {"\\u+041", "\\U+0000041", "\\u٠٠٤١", "\\u００４Ａ", "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒤𐒡",
                                    "\\u𝟎𝟎𝟒𝟏", "\\x٠٤",       "\\q",     "\\u+",        "\\u0٠4١"};
    const std::string_view others[] = {"\\",   "\\\\", "\\ ",      "\\\n", "\\t", "\\u\\u", "\\ж",
                                       "\xE0", "\x80", "\xF0\x90", "0",    "٠",   "\\U"};
    const std::string_view ends[] = {" ", "\n", ".", "\"", "=", "ж", "0"};
    std::mt19937 random(64);
    int found = 0;
    for (int document_index = 0; document_index < 400; ++document_index) {
        std::string document;
        while (document.size() < 1'500 + random() % 1'500) {
            const std::size_t pieces = random() % 12;
            const auto of_letters = document_index % 2 == 0 ? 6U : 15U;
            for (std::size_t piece = 0; piece < pieces; ++piece) {
                const auto kind = random() % 20;
                document += kind < of_letters ? letters[random() % std::size(letters)]
                            : kind < 19       ? any[random() % std::size(any)]
                                              : others[random() % std::size(others)];
            }
            document += ends[random() % std::size(ends)];
        }
        const bool plainly = escapes_may_spell_plainly(document, auth_mod_ids);
        found += plainly ? 1 : 0;
        ASSERT_EQ(scanned(document, auth_mod_ids), plainly) << document;
    }
    // Enough of them, and not all, spell a word for the comparison to tell.
    EXPECT_GT(found, 25);
    EXPECT_LT(found, 350);
}

/// Documents near the auth mod's id, made so that a fault of the scan at the edge of a block, at the end of a text, in
/// the classes of one width of vector or in one kind of escape shows on some of them: the id's letters, or most of
/// them, each written plainly or in one of the kinds of escape, between gaps of 1 to 300 bytes, cut to a length and
/// then ended in one of the ways a text may end. The same seed makes the same documents everywhere.
class NearTheId {
public:
    explicit NearTheId(std::uint32_t seed) : random_(seed) {}

    /// A document of about `length` bytes; with `utf8`, of UTF-8 alone. Its words are written plainly, mostly so,
    /// half so, or mostly in escapes; they are mostly the whole id, or mostly fewer of its letters, near misses that a
    /// stretch of escapes passes; and the document ends in the id as often as not.
    std::string document(std::size_t length, bool utf8) {
        plain_share_ = std::array{12U, 10U, 6U, 2U}[below(4)];
        whole_share_ = std::array{3U, 1U}[below(2)];
        std::string text;
        while (text.size() < length) {
            text += word(below(4) < whole_share_);
            text += gap(utf8);
        }
        text.resize(length);
        // Cut inside a character, a text is no UTF-8.
        while (utf8 && !support::decodes_as_utf8(text))
            text.pop_back();
        if (below(2) == 0)
            text += word(true);
        return text + ending();
    }

private:
    std::size_t below(std::size_t bound) { return random_() % bound; }

    template <class T, std::size_t size>
    const T& any_of(const T (&choices)[size]) {
        return choices[below(size)];
    }

    static std::string hex(std::uint32_t value, int digits) {
        constexpr std::string_view digit = "0123456789ABCDEF";
        std::string written;
        for (int at = digits - 1; at >= 0; --at)
            written += digit[value >> 4 * at & 15];
        return written;
    }

    /// The id, or fewer of its letters from the first on, each written in one of the ways below.
    std::string word(bool whole) {
        const std::string_view id = below(2) == 0 ? "tavrel_auth" : "tavrel-auth";
        const std::size_t letters = whole ? id.size() : 1 + below(id.size() - 1);
        std::string written;
        for (std::size_t at = 0; at < letters; ++at)
            written += letter(id[at]);
        return written;
    }

    std::string letter(char letter) {
        const auto code = static_cast<unsigned char>(letter);
        static constexpr std::string_view any_character[] = {"\\u+0",      "\\u٠٠", "\\u００", "\\U𐒠𐒠𐒠𐒠𐒠𐒠", "\\u𝟎𝟎",
                                                             "\\U+000000", "\\x٠",  "\\q",     "\\ж",       "\\u0٠"};
        if (below(12) < plain_share_)
            return std::string(1, below(2) == 0 ? letter : static_cast<char>(std::toupper(letter)));
        switch (below(7)) {
        case 0:
            return "\\u00" + hex(code, 2);
        case 1:
            return "\\x" + hex(code, 2);
        case 2:
            return "\\U000000" + hex(code, 2);
        case 3: {
            // An escape of any character, whose digits are read in bytes of every length.
            const std::string_view lead = any_of(any_character);
            if (lead.starts_with("\\q") || lead.starts_with("\\ж"))
                return std::string(lead);
            return std::string(lead) + (below(2) == 0 ? "٤" : "4") + "1";
        }
        case 4:
            // An exact escape of a character beyond ASCII whose lowest byte, or its lowest seven bits, are the
            // letter's.
            switch (below(4)) {
            case 0:
                return "\\u01" + hex(code, 2);
            case 1:
                return "\\u00" + hex(code | 0x80, 2);
            case 2:
                return "\\x" + hex(code | 0x80, 2);
            default:
                return "\\U00010" + hex(code, 3);
            }
        case 5:
            // A backslash before white space, which may stand for nothing up to the next character of another kind.
            return "\\" + white_space() + letter;
        default:
            return std::string(any_of(any_character));
        }
    }

    /// A run of white space that a backslash may take away, with now and then a control character that it may not.
    std::string white_space() {
        static constexpr std::string_view pieces[] = {" ", " ", "\t", "\n", "\r\n", "\r", "\v", "\f"};
        std::string space;
        for (std::size_t count = 1 + below(3); count > 0; --count)
            space += any_of(pieces);
        return space;
    }

    /// What keeps two words apart: 1 to 300 spaces, or a byte that no letter is.
    std::string gap(bool utf8) {
        static constexpr std::string_view others[] = {".", "\n", "\r\n", "\t",   "\v",    "ж",
                                                      "٠", "\"", "0",    "\\\\", "\\x2E", "\\u0030"};
        switch (below(6)) {
        case 0:
        case 1:
            return std::string(1 + below(300), ' ');
        case 2:
            return std::string(1 + below(8), ' ');
        case 3:
        case 4:
            return utf8 || below(2) == 0 ? std::string(any_of(others)) : std::string("\x80\xE0", 1 + below(2));
        default:
            return "";
        }
    }

    /// A backslash, cut digits, a line end of any kind or nothing.
    std::string ending() {
        static constexpr std::string_view endings[] = {"",    "",   "\\", "\\u0", "\\U+00", "\\x",
                                                       "\\u", "\r", "\n", "\r\n", "\\ ",    "\\\r\n"};
        return std::string(any_of(endings));
    }

    std::mt19937 random_;
    /// Of the document being made: in twelfths, how many of its letters are plain, and in quarters, how many of its
    /// words are the whole id.
    std::size_t plain_share_ = 0;
    std::size_t whole_share_ = 0;
};

TEST(EscapeScan, TheScanAnswersAsThePlainReadingOnDocumentsNearTheId) {
    // Every length up to three blocks of the widest vector, and around the multiples of a block further on, so that
    // a text ends at every place of a block; several documents of each, of any bytes and of UTF-8.
    NearTheId corpus(52);
    int spelt = 0;
    int documents = 0;
    const auto compare = [&](std::size_t length, int times) {
        for (int round = 0; round < times; ++round) {
            const std::string document = corpus.document(length, round % 2 == 0);
            const bool plainly = escapes_may_spell_plainly(document, auth_mod_ids);
            spelt += plainly ? 1 : 0;
            ++documents;
            ASSERT_EQ(scanned(document, auth_mod_ids), plainly) << ::testing::PrintToString(document);
        }
    };
    for (std::size_t length = 1; length <= 200; ++length)
        ASSERT_NO_FATAL_FAILURE(compare(length, 20));
    for (std::size_t blocks = 4; blocks <= 16; blocks += 2)
        for (std::size_t length = 64 * blocks - 3; length <= 64 * blocks + 3; ++length)
            ASSERT_NO_FATAL_FAILURE(compare(length, 100));
    // Enough of them, and not all, spell the id for the comparison to tell.
    EXPECT_GT(spelt, documents / 10);
    EXPECT_LT(spelt, documents * 9 / 10);
}

} // namespace
} // namespace game::addon_formats
