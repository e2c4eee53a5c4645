// A mod's "neoforge.mods.toml" as the add-on check reads it: up to the check's cap of 256 KiB, on a stack as small as
// the one that macOS gives the add-on worker, and with the TOML reader's own assertions compiled in; then every
// reading of its escapes, as where that reader gives up, whose answer in every way that this processor can find it,
// and in those that take UTF-8 for granted where it is, must be that of the plain reading on the first 16 KiB.

#include "game/addon_formats/escapes_plainly.h"
#include "game/addon_formats/mods_toml.h"
#include "support/small_stack.h"
#include "support/utf8.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    (void)support::on_small_stack(512 << 10, [&] { return appearance::archive::read_mods_toml(document).has_value(); });
    constexpr std::string_view words[] = {"tavrel_auth", "tavrel-auth"};
    (void)appearance::archive::escapes_may_spell(document, words);
    // The plain reading takes a second or more for a whole document under the sanitizers: it is held to a part, long
    // enough for runs of every kind of escape.
    const std::string_view part = document.substr(0, 16 << 10);
    using appearance::archive::Encoding;
    const bool plainly = appearance::archive::escapes_may_spell_plainly(part, words);
    for (const bool answer : appearance::archive::escapes_may_spell_each_way(part, words))
        if (answer != plainly)
            __builtin_trap();
    if (support::decodes_as_utf8(part))
        for (const bool answer : appearance::archive::escapes_may_spell_each_way(part, words, Encoding::Utf8))
            if (answer != plainly)
                __builtin_trap();
    return 0;
}
