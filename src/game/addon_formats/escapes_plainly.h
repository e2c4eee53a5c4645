#pragma once

#include <span>
#include <string_view>

namespace game::addon_formats {

/// The answer of `escapes_may_spell`, found the plainest way, with nothing of the scan's own: from every position of
/// the document, each character and escape is decoded in each way that it may be read, and the letters that come one
/// after another are compared with each word. It costs the document's length times the letters of the words, and
/// serves to hold the scan to its rules.
bool escapes_may_spell_plainly(std::string_view document, std::span<const std::string_view> words);

} // namespace game::addon_formats
