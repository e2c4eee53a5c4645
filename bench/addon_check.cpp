#include "bench.h"

#include "game/addon_formats/archive.h"
#include "sandbox/archives.h"
#include "support/files.h"
#include "support/results.h"

#include <fmt/format.h>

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

/// A mod of some 75 KB that nests 39 JARs of 50 JARs each, every one of which holds both files of a mod's metadata
/// with a description in `letter`: nearly all that the check may unpack.
std::string nested_mod(std::string_view letter) {
    const std::string leaf = sandbox::make_zip(
        {{"META-INF/mods.toml", metadata("leaf", letter)}, {"META-INF/neoforge.mods.toml", metadata("leaf", letter)}});
    const std::string middle = nesting(std::vector(50, leaf), "middle", true);
    return nesting(std::vector(39, middle), "outer", false);
}

/// Ten letters in a row.
std::string word_of(std::string_view letter) {
    std::string word;
    for (int count = 0; count < 10; ++count)
        word += letter;
    return word + " ";
}

/// The same mod, its descriptions once in words of escapes that only the game's reader decodes, "\U+0000041" for "A",
/// and once in plain letters of the same size. Ten escapes of a word cannot spell the auth mod's id.
const Benchmark escapes("addon-check-escapes", [] {
    const support::TempDir folder;
    support::write_file(folder / "escaped.jar", nested_mod(word_of("\\U+0000041")));
    support::write_file(folder / "plain.jar", nested_mod(word_of("AAAAAAAAAA")));
    const auto check = [&](const char* name) {
        return timed([&folder, name] {
            support::must(appearance::archive::validate_zip(folder / name, appearance::Kind::Mod));
        });
    };
    return compare(check("escaped.jar"), check("plain.jar"), 9);
});

} // namespace
} // namespace bench
