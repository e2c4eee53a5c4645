#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace appearance::archive {

/// What the add-on check asks of a mod's "mods.toml" or "neoforge.mods.toml".
struct ModsToml {
    /// The `modId` of each table in the document's `mods`, with its escapes decoded as the game reads them.
    std::vector<std::string> mod_ids;
    /// Whether `mods` is a list of tables that each name a mod, in either form that TOML has for one: an array of
    /// tables, or an inline array as the wrappers of data packs write it.
    bool lists_mods = false;
};

/// Nothing when the document does not parse, which includes one nested deeper than any mod's metadata goes. Any
/// document ends in an answer, on a thread's stack as small as 512 KiB.
std::optional<ModsToml> read_mods_toml(std::string_view document);

/// Whether some reading of the document's backslash escapes could make it hold one of `words` (ASCII letters, "_" and
/// "-"; each word counts its letters and one more, all together at most 64), ignoring ASCII case; for a document that
/// `read_mods_toml` does not take, where the game's reader may still go on. The escapes that every reader takes alike
/// stand for their own characters: those of TOML's table that stand for one character, and \x, \u and \U with two,
/// four and eight ASCII hexadecimal digits. Any other escape may stand for any one character, whatever its digits are
/// and however many characters they take, and a backslash before white space may stand for nothing, as at the end of a
/// line in a multi-line string. Backslashes are read as escapes everywhere, in comments and literal strings too, so
/// that no reading of the document's layout matters. It costs one pass over the document, whatever the document holds.
bool escapes_may_spell(std::string_view document, std::span<const std::string_view> words);

/// `escapes_may_spell` of a document that is UTF-8, which it takes for granted: it finds where characters end by their
/// first bytes alone, and so costs less.
bool escapes_may_spell_in_utf8(std::string_view document, std::span<const std::string_view> words);

/// What a document is known to be made of: any bytes, or UTF-8.
enum class Encoding : std::uint8_t { AnyBytes, Utf8 };

/// The answers of `escapes_may_spell`, or of `escapes_may_spell_in_utf8` for a document of UTF-8, in each of the ways
/// that this processor can find them, as wide as its vector instructions go and with the base instructions alone,
/// which must all agree.
std::vector<bool> escapes_may_spell_each_way(std::string_view document, std::span<const std::string_view> words,
                                             Encoding encoding = Encoding::AnyBytes);

/// Of each way of `escapes_may_spell_each_way`, how many of the document's bytes it passes many at a time, where no
/// reading can spell a word: what its speed over a document written in escapes rests on.
std::vector<std::size_t> escapes_passed_at_once_each_way(std::string_view document,
                                                         std::span<const std::string_view> words,
                                                         Encoding encoding = Encoding::AnyBytes);

} // namespace appearance::archive
