#include "bench.h"

#include "game/addon_formats/archive.h"
#include "sandbox/archives.h"
#include "support/files.h"
#include "support/results.h"

#include <fmt/format.h>

#include <algorithm>
#include <tuple>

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

/// How the escapes of near misses write a letter: all their digits but the last two, which are of the script whose zero
/// is `zero`, its letters ASCII's but in the fullwidth script. Every reader takes those of ASCII, only the game's the
/// others and a leading "+".
struct NearMissSpelling {
    std::string_view name;
    std::string_view lead;
    char32_t zero;
};

constexpr NearMissSpelling near_miss_spellings[] = {
    {"ASCII", "\\u00", U'0'},
    {"ASCII, eight digits", "\\U000000", U'0'},
    {"ASCII, two digits", "\\x", U'0'},
    {"plus", "\\U+00000", U'0'},
    {"plus, four digits", "\\u+0", U'0'},
    {"plus and Arabic-Indic", "\\u+٠", U'٠'},
    {"Arabic-Indic", "\\u٠٠", U'٠'},
    {"Arabic-Indic, eight digits", "\\U٠٠٠٠٠٠", U'٠'},
    {"fullwidth", "\\u００", U'０'},
    {"fullwidth, eight digits", "\\U００００００", U'０'},
    {"Devanagari, eight digits", "\\U००००००", U'०'},
    {"Mathematical", "\\u𝟎𝟎", U'𝟎'},
    {"Mathematical, eight digits", "\\U𝟎𝟎𝟎𝟎𝟎𝟎", U'𝟎'},
    {"Adlam", "\\u𞥐𞥐", U'𞥐'},
    {"Osmanya, eight digits", "\\U𐒠𐒠𐒠𐒠𐒠𐒠", U'𐒠'},
};

std::string utf8(char32_t code) {
    if (code < 0x80)
        return std::string(1, static_cast<char>(code));
    if (code < 0x800)
        return {static_cast<char>(0xC0 | code >> 6), static_cast<char>(0x80 | (code & 0x3F))};
    if (code < 0x10000)
        return {static_cast<char>(0xE0 | code >> 12), static_cast<char>(0x80 | (code >> 6 & 0x3F)),
                static_cast<char>(0x80 | (code & 0x3F))};
    return {static_cast<char>(0xF0 | code >> 18), static_cast<char>(0x80 | (code >> 12 & 0x3F)),
            static_cast<char>(0x80 | (code >> 6 & 0x3F)), static_cast<char>(0x80 | (code & 0x3F))};
}

/// The auth mod's id but its last letter, each letter in an escape of this spelling, and a space.
std::string near_miss(const NearMissSpelling& spelling) {
    const auto digit = [&](unsigned value) {
        if (value < 10)
            return utf8(spelling.zero + value);
        return utf8((spelling.zero == U'０' ? U'Ａ' : U'A') + value - 10);
    };
    std::string word;
    for (const char letter : std::string_view("tavrel_aut")) {
        const auto code = static_cast<unsigned char>(letter);
        word += std::string(spelling.lead) + digit(code >> 4) + digit(code & 15);
    }
    return word + " ";
}

/// The check of the mod that nests `outer` JARs, its descriptions once in `escaped` words and once in `plain` ones.
Comparison escaped_against_plain(const std::string& escaped, const std::string& plain, std::size_t outer, int rounds) {
    const support::TempDir folder;
    support::write_file(folder / "escaped.jar", nested_mod(escaped, outer));
    support::write_file(folder / "plain.jar", nested_mod(plain, outer));
    const auto check = [&](const char* name) {
        return timed([&folder, name] {
            support::must(game::addon_formats::validate_zip(folder / name, game::addon_formats::Kind::Mod));
        });
    };
    return compare(check("escaped.jar"), check("plain.jar"), rounds);
}

/// Ten letters in escapes, which cannot spell the auth mod's id, against as many bytes of plain letters; and the id
/// but its last letter in escapes, against the same words in plain letters. Both end in a space.
struct Twins {
    std::string name;
    std::string escaped;
    std::string plain;
};

std::vector<Twins> twins() {
    std::vector<Twins> all;
    for (const auto& [name, escape] : spellings) {
        const auto letters = static_cast<std::size_t>(std::ranges::count(escape, '\\'));
        all.push_back({std::string(name), word_of(escape, letters), word_of(std::string(escape.size(), 'A'), letters)});
    }
    for (const NearMissSpelling& spelling : near_miss_spellings)
        all.push_back({fmt::format("near miss, {}", spelling.name), near_miss(spelling), "tavrel_aut "});
    return all;
}

/// The dearest spelling, found on a mod of two nested JARs, measured on the largest mod.
const Benchmark escapes("addon-check-escapes", [] {
    const std::vector<Twins> all = twins();
    const Twins* dearest = &all.front();
    double dearest_ratio = 0;
    for (const Twins& twin : all) {
        const Comparison small = escaped_against_plain(twin.escaped, twin.plain, 2, 5);
        const double ratio = small.ours / small.reference;
        fmt::print("  {}: {:.2f} ({:.1f} ms against {:.1f} ms)\n", twin.name, ratio, small.ours, small.reference);
        if (ratio > dearest_ratio)
            std::tie(dearest, dearest_ratio) = std::pair(&twin, ratio);
    }
    fmt::print("  the dearest, on the largest mod: {}\n", dearest->name);
    return escaped_against_plain(dearest->escaped, dearest->plain, 39, 9);
});

} // namespace
} // namespace bench
