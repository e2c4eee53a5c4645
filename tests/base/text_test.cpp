#include "base/text.h"

#include <gtest/gtest.h>

namespace {

using namespace base::text;

TEST(Text, KnowsUtf8FromItsLookalikes) {
    EXPECT_TRUE(is_utf8("aЖ€😀"));
    for (const char* bytes : {"\x80", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "a\xd0"})
        EXPECT_FALSE(is_utf8(bytes)) << testing::PrintToString(bytes);
    EXPECT_EQ(lossy_utf8("a\xffЖ"), "a\uFFFDЖ");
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
