// A skin file that a player picked. An odd first byte asks for a slim figure; an even one first mends the checksum of
// every chunk, so that the walk is tried past the checksums too.

#include "profile/skin/decode.h"

#include <zlib.h>

namespace {

std::uint32_t big_endian(std::string_view bytes) {
    std::uint32_t number = 0;
    for (const char byte : bytes)
        number = number << 8 | static_cast<std::uint8_t>(byte);
    return number;
}

void mend_checksums(std::string& png) {
    for (std::size_t chunk = 8; chunk + 12 <= png.size();) {
        const std::size_t length = big_endian(std::string_view(png).substr(chunk, 4));
        if (length > png.size() - chunk - 12)
            return;
        const auto* covered = reinterpret_cast<const Bytef*>(png.data() + chunk + 4);
        const uLong crc = crc32_z(0, covered, length + 4);
        for (int i = 0; i < 4; ++i)
            png[chunk + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        chunk += length + 12;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const bool slim = data[0] & 1;
    std::string png(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (!slim)
        mend_checksums(png);
    (void)profile::skin::decode(png, slim);
    return 0;
}
