#pragma once

#include <span>
#include <string_view>

namespace game::addon_formats {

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

} // namespace game::addon_formats
