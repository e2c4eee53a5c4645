#pragma once

// The scan's ways one by one, for the tests and the fuzz target, which hold each to the plain reading; the check takes
// the fastest through escape_scan.h.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace game::addon_formats {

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

} // namespace game::addon_formats
