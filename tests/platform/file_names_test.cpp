#include "platform/file_names.h"

#include "support/locales.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <locale.h>

namespace platform {
namespace {

Environment utf8_file_names(Environment environment) {
    decode_file_names_as_utf8(environment);
    return environment;
}

struct Case {
    const char* name;
    Environment before;
    Environment after;
};

TEST(FileNames, OnlyACharacterTypeThatIsNotUtf8BecomesOne) {
    const Case cases[] = {
        {"nothing set is the POSIX locale", {{"PATH", "/bin"}}, {{"PATH", "/bin"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"an empty LANG is none", {{"LANG", ""}}, {{"LANG", ""}, {"LC_CTYPE", "C.UTF-8"}}},
        {"the rest of the locale stays",
         {{"LANG", "POSIX"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "ru"}},
         {{"LANG", "POSIX"}, {"LC_MESSAGES", "C.UTF-8"}, {"LANGUAGE", "ru"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"a character type of its own",
         {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C"}},
         {{"LANG", "C.UTF-8"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"a locale that the system lacks", {{"LANG", "xx_YY.UTF-8"}}, {{"LANG", "C.UTF-8"}}},
        {"LC_ALL that the system lacks",
         {{"LC_ALL", "xx_YY.UTF-8"}, {"LANG", "C"}},
         {{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}},
        {"one category that the system lacks",
         {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "xx_YY.UTF-8"}, {"LC_TIME", "C"}},
         {{"LANG", "C.UTF-8"}, {"LC_MESSAGES", "C.UTF-8"}, {"LC_TIME", "C"}}},
        {"a character type that the system lacks",
         {{"LANG", "C"}, {"LC_CTYPE", "xx_YY.ISO-8859-1"}},
         {{"LANG", "C"}, {"LC_CTYPE", "C.UTF-8"}}},
        {"LC_ALL gives way to each category",
         {{"LC_ALL", "C"}, {"LANG", "C.UTF-8"}, {"LC_TIME", "C.UTF-8"}},
         {{"LANG", "C.UTF-8"},
          {"LC_CTYPE", "C.UTF-8"},
          {"LC_ADDRESS", "C"},
          {"LC_COLLATE", "C"},
          {"LC_IDENTIFICATION", "C"},
          {"LC_MEASUREMENT", "C"},
          {"LC_MESSAGES", "C"},
          {"LC_MONETARY", "C"},
          {"LC_NAME", "C"},
          {"LC_NUMERIC", "C"},
          {"LC_PAPER", "C"},
          {"LC_TELEPHONE", "C"},
          {"LC_TIME", "C"}}},
        {"UTF-8 stays", {{"LANG", "C.UTF-8"}}, {{"LANG", "C.UTF-8"}}},
        {"however it is spelt", {{"LANG", "C"}, {"LC_CTYPE", "C.utf8"}}, {{"LANG", "C"}, {"LC_CTYPE", "C.utf8"}}},
        {"UTF-8 in LC_ALL stays", {{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}, {{"LC_ALL", "C.UTF-8"}, {"LANG", "C"}}},
        {"an empty LC_ALL is none", {{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}, {{"LC_ALL", ""}, {"LANG", "C.UTF-8"}}},
    };
    for (const auto& [name, before, after] : cases)
        EXPECT_EQ(utf8_file_names(before), after) << name;
}

TEST(FileNames, TheLanguageKeepsItsUtf8Form) {
    // A system on which Russian is installed in UTF-8 and in KOI8-R alone.
    const support::Locales locales({{"ru_RU.UTF-8", "UTF-8"}, {"ru_RU.KOI8-R", "KOI8-R"}});

    EXPECT_EQ(utf8_file_names({{"LANG", "ru_RU.KOI8-R"}}),
              (Environment{{"LANG", "ru_RU.KOI8-R"}, {"LC_CTYPE", "ru_RU.UTF-8"}}));
    EXPECT_EQ(utf8_file_names({{"LANG", "C.UTF-8"}, {"LC_TIME", "ru_RU.KOI8-R"}}),
              (Environment{{"LANG", "C.UTF-8"}, {"LC_TIME", "ru_RU.KOI8-R"}}));
    for (const char* missing : {"ru_RU", "ru_RU.CP1251@old"})
        EXPECT_EQ(utf8_file_names({{"LANG", missing}}), (Environment{{"LANG", "ru_RU.UTF-8"}})) << missing;
    EXPECT_EQ(utf8_file_names({{"LANG", "ru_RU.UTF-8"}}), (Environment{{"LANG", "ru_RU.UTF-8"}}));
}

TEST(FileNames, TheSystemsWordsAreUtf8WhateverTheCharacterSetOfTheLocale) {
    // A system on which Russian is installed in its 8-bit character sets alone.
    const support::Locales locales({{"ru_RU.KOI8-R", "KOI8-R"}, {"ru_RU.CP1251", "CP1251"}, {"ru_RU", "ISO-8859-5"}});
    for (const char* name : {"ru_RU.KOI8-R", "ru_RU.CP1251", "ru_RU"}) {
        const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
        ASSERT_NE(locale, nullptr) << name;
        const locale_t usual = ::uselocale(locale);
        // What a library asks of the C library in the same locale first is no account of the words that follow.
        const std::string library = std::strerror(ENOSPC);
        const std::string words = error_text(ENOSPC),
                          code_words = error_text(std::make_error_code(std::errc::io_error));
        const std::string child = child_error_text({{"LANG", name}, {"LC_CTYPE", "C.UTF-8"}}, ENOSPC);
        const std::string in_locale = child_error_text({{"LANG", name}}, ENOSPC);
        ::uselocale(usual);
        ::freelocale(locale);
        EXPECT_EQ(words, "На устройстве не осталось свободного места") << name;
        EXPECT_EQ(code_words, "Ошибка ввода/вывода") << name;
        EXPECT_EQ(library, words) << name;
        EXPECT_EQ(child, words) << name;
        // A child whose character type is the 8-bit one prints its words in that character set.
        EXPECT_NE(in_locale, words) << name;
        EXPECT_EQ(in_locale.size(),
                  std::ranges::count_if(words, [](unsigned char byte) { return (byte & 0xC0) != 0x80; }))
            << name;
    }
}

} // namespace
} // namespace platform
