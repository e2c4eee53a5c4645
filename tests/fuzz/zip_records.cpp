// An add-on archive that a player picked: the first byte chooses the kind it is checked as.

#include "game/addon_formats/archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    using appearance::Kind;
    const Kind kinds[] = {Kind::ResourcePack, Kind::ShaderPack, Kind::Mod};
    const std::string_view zip(reinterpret_cast<const char*>(data) + 1, size - 1);
    (void)appearance::archive::validate_zip_bytes(zip, kinds[data[0] % std::size(kinds)]);
    return 0;
}
