#include "base/url.h"

#include <gtest/gtest.h>

namespace base {
namespace {

using namespace std::string_view_literals;
using Cases = std::vector<std::pair<std::string_view, std::string_view>>;

std::string text_of(const std::optional<Url>& url) {
    return url ? url->text() : "refused";
}

TEST(Url, NormalisesAsBrowsersDo) {
    for (const auto& [given, expected] : Cases{
             {" HTTPS://Example.COM:443 ", "https://example.com/"},
             {"https://h:8443/a/./b/../c/%2E%2e/d", "https://h:8443/a/d"},
             {"https://h/../a//b/..", "https://h/a//"},
             {"https://h/мод 1.jar?a b#c d", "https://h/%D0%BC%D0%BE%D0%B4%201.jar?a%20b#c%20d"},
             {"https://h/?#", "https://h/?#"},
             {"https://good\\@evil/", "https://good/@evil/"},
             {"https://a@b@c/", "https://a%40b@c/"},
             {"https://:@h:/", "https://h/"},
             {"https://u::p:@h/", "https://u:%3Ap%3A@h/"},
             {"s://hptts\0\x03\x7f\xd4su::@рф/"sv, "s://hptts%00%03%7F%D4su:%3A@xn--p1ai/"},
             {"https://h/a\r\nb", "https://h/ab"},
             {"https://пример.рф", "https://xn--e1afmkfd.xn--p1ai/"},
             {"http://0x7f.1:80", "http://127.0.0.1/"},
             {"http://[0:0::1]:8", "http://[::1]:8/"},
             {"data:text/plain,a", "data:text/plain,a"},
         })
        EXPECT_EQ(text_of(Url::parse(given)), expected) << given;

    for (const char* given : {"", "h/a", "//h", "1a://h", "https://", "https://h:65536", "https://h:x", "https://a b/",
                              "https://a%2Fb/", "https://a%00b/", "http://[::1", "http://1.2.3.256"})
        EXPECT_EQ(text_of(Url::parse(given)), "refused") << given;
}

TEST(Url, ResolvesReferences) {
    const Url url = Url::parse("https://h/a/b?q#f").value();
    for (const auto& [reference, expected] : Cases{{"c", "https://h/a/c"},
                                                   {"../c?x", "https://h/c?x"},
                                                   {"/c", "https://h/c"},
                                                   {"//other/c", "https://other/c"},
                                                   {"/\\other/c", "https://other/c"},
                                                   {"?x", "https://h/a/b?x"},
                                                   {"", "https://h/a/b?q"},
                                                   {"http://other", "http://other/"}})
        EXPECT_EQ(text_of(url.join(reference)), expected) << reference;
}

TEST(Url, AnAddressWithoutAnOriginSharesItWithNone) {
    const Url url = Url::parse("custom://h/").value();
    EXPECT_FALSE(url.same_origin(url));
}

} // namespace
} // namespace base
