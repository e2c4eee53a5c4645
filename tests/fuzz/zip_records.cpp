// An add-on archive that a player picked: the first byte chooses the kind it is checked as. It is checked on a stack
// as small as the one that macOS gives the add-on worker, since a mod's nested JARs are read within it.

#include "game/addon_formats/archive.h"
#include "support/small_stack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    using game::addon_formats::Kind;
    const Kind kinds[] = {Kind::ResourcePack, Kind::ShaderPack, Kind::Mod};
    const std::string_view zip(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Kind kind = kinds[data[0] % std::size(kinds)];
    (void)support::on_small_stack(512 << 10,
                                  [&] { return game::addon_formats::validate_zip_bytes(zip, kind).has_value(); });
    return 0;
}
