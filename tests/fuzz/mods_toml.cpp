// A mod's "neoforge.mods.toml" as the add-on check reads it: on a stack as small as the one that macOS gives the add-on
// worker, and with the TOML reader's own assertions compiled in; then every reading of its escapes, as where that
// reader gives up. The scan's answer for the whole input, in every way that this processor can find it and in those
// that take UTF-8 for granted where it is, must be that of the plain reading.

#include "game/addon_formats/mods_toml.h"
#include "game/addon_formats/escape_scan.h"
#include "game/addon_formats/escape_scan_ways.h"
#include "game/addon_formats/escapes_plainly.h"
#include "support/small_stack.h"
#include "support/utf8.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    (void)support::on_small_stack(512 << 10, [&] { return game::addon_formats::read_mods_toml(document).has_value(); });
    constexpr std::string_view words[] = {"tavrel_auth", "tavrel-auth"};
    using game::addon_formats::Encoding;
    const bool plainly = game::addon_formats::escapes_may_spell_plainly(document, words);
    if (game::addon_formats::escapes_may_spell(document, words) != plainly)
        __builtin_trap();
    for (const bool answer : game::addon_formats::escapes_may_spell_each_way(document, words))
        if (answer != plainly)
            __builtin_trap();
    if (support::decodes_as_utf8(document)) {
        if (game::addon_formats::escapes_may_spell_in_utf8(document, words) != plainly)
            __builtin_trap();
        for (const bool answer : game::addon_formats::escapes_may_spell_each_way(document, words, Encoding::Utf8))
            if (answer != plainly)
                __builtin_trap();
    }
    return 0;
}
