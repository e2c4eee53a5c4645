#include "bench.h"

#include "game/addon_formats/archive.h"
#include "sandbox/archives.h"
#include "support/files.h"
#include "support/results.h"

#include <fmt/format.h>

#include <algorithm>

namespace bench {
namespace {

using sandbox::ArchiveEntry;
using Entries = std::vector<ArchiveEntry>;

constexpr std::size_t largest_metadata = 256 << 10;

/// The metadata of a mod at the largest size that the check reads, its description written in `letter` over and over.
std::string metadata(std::string_view id, std::string_view letter) {
    std::string document =
        fmt::format("modLoader = \"javafml\"\nloaderVersion = \"[4,)\"\nlicense = \"MIT\"\n\n[[mods]]\nmodId = \"{}\"\n"
                    "version = \"1.0.0\"\ndescription = \"",
                    id);
    while (document.size() + letter.size() + 2 <= largest_metadata)
        document += letter;
    return document + "\"\n";
}

/// A mod that nests `jars` at META-INF/jarjar/.
std::string nesting(const std::vector<std::string>& jars, std::string_view id, bool stored) {
    std::string listed;
    Entries entries = {
        {"META-INF/"}, {"META-INF/neoforge.mods.toml", fmt::format("[[mods]]\nmodId = \"{}\"\n", id)}, {}};
    for (std::size_t index = 0; index < jars.size(); ++index) {
        const std::string path = fmt::format("META-INF/jarjar/{}-{}.jar", id, index);
        listed += fmt::format("{}{{\"path\":\"{}\"}}", listed.empty() ? "" : ",", path);
        entries.push_back({.name = path, .content = jars[index], .stored = stored});
    }
    entries[2] = {"META-INF/jarjar/metadata.json", "{\"jars\":[" + listed + "]}"};
    return sandbox::make_zip(entries);
}

/// A mod that nests `outer` JARs of 50 JARs each, every one of which holds both files of a mod's metadata with a
/// description in `letter`: with 39 of them, some 75 KB, nearly all that the check may unpack.
std::string nested_mod(std::string_view letter, std::size_t outer) {
    const std::string leaf = sandbox::make_zip(
        {{"META-INF/mods.toml", metadata("leaf", letter)}, {"META-INF/neoforge.mods.toml", metadata("leaf", letter)}});
    const std::string middle = nesting(std::vector(50, leaf), "middle", true);
    return nesting(std::vector(outer, middle), "outer", false);
}

/// Ten letters in a row, `spelling` being `letters` of them.
std::string word_of(std::string_view spelling, std::size_t letters) {
    std::string word;
    for (std::size_t count = 0; count < 10; count += letters)
        word += spelling;
    return word + " ";
}

/// "A" in each way that the game's reader decodes: in ASCII's hexadecimal digits, as every reader does; and as only
/// the game's reader does, with a leading "+", and in the digits of other scripts that Java takes as hexadecimal ones,
/// of two, three and four bytes, fullwidth letters among them; and five letters of such escapes, each another.
constexpr std::pair<std::string_view, std::string_view> spellings[] = {
    {"ASCII", "\\u0041"},
    {"ASCII, eight digits", "\\U00000041"},
    {"plus", "\\U+0000041"},
    {"plus, four digits", "\\u+041"},
    {"plus and Arabic-Indic", "\\u+٠٤١"},
    {"Arabic-Indic", "\\u٠٠٤١"},
    {"Arabic-Indic, eight digits", "\\U٠٠٠٠٠٠٤١"},
    {"fullwidth", "\\u００４１"},
    {"fullwidth, eight digits", "\\U００００００４１"},
    {"fullwidth letter", "\\u００４Ａ"},
    {"Devanagari, eight digits", "\\U००००००४१"},
    {"Arabic-Indic and ASCII", "\\u0٠4١"},
    {"Mathematical", "\\u𝟎𝟎𝟒𝟏"},
    {"Mathematical, eight digits", "\\U𝟎𝟎𝟎𝟎𝟎𝟎𝟒𝟏"},
    {"Adlam", "\\u𞥐𞥐𞥔𞥑"},
    {"Osmanya, eight digits", "\\U𐒠𐒠𐒠𐒠𐒠𐒠𐒤𐒡"},
    {"plus and Arabic-Indic, each another", "\\u+٠٤١\\u٠٠٤٢\\u+٠٤٣\\u٠٠٤٤\\u+٠٤٥"},
};

/// The check of the mod that nests `outer` JARs, its descriptions once in words of `escape` and once in plain letters
/// of the same size. Ten escapes of a word cannot spell the auth mod's id.
Comparison escapes_against_letters(std::string_view escape, std::size_t outer, int rounds) {
    const support::TempDir folder;
    const auto letters = static_cast<std::size_t>(std::ranges::count(escape, '\\'));
    support::write_file(folder / "escaped.jar", nested_mod(word_of(escape, letters), outer));
    support::write_file(folder / "plain.jar", nested_mod(word_of(std::string(escape.size(), 'A'), letters), outer));
    const auto check = [&](const char* name) {
        return timed([&folder, name] {
            support::must(appearance::archive::validate_zip(folder / name, appearance::Kind::Mod));
        });
    };
    return compare(check("escaped.jar"), check("plain.jar"), rounds);
}

/// The dearest spelling, found on a mod of two nested JARs, measured on the largest mod.
const Benchmark escapes("addon-check-escapes", [] {
    std::pair<std::string_view, double> dearest{"", 0};
    for (const auto& [name, escape] : spellings) {
        const Comparison small = escapes_against_letters(escape, 2, 5);
        const double ratio = small.ours / small.reference;
        fmt::print("  {}: {:.2f}\n", name, ratio);
        if (ratio > dearest.second)
            dearest = {name, ratio};
    }
    fmt::print("  the dearest, on the largest mod: {}\n", dearest.first);
    const auto spelling =
        std::ranges::find(spellings, dearest.first, &std::pair<std::string_view, std::string_view>::first);
    return escapes_against_letters(spelling->second, 39, 9);
});

} // namespace
} // namespace bench
