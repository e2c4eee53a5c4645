#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace support {

/// Whether `bytes` are UTF-8, judged one sequence at a time as a decoder reads them: each first byte says how long its
/// sequence is, and the value that the sequence makes is neither overlong, nor a surrogate, nor beyond U+10FFFF.
inline bool decodes_as_utf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto first = static_cast<unsigned char>(bytes[at]);
        const std::size_t length = first < 0x80 ? 1 : first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 0;
        if (length == 0 || bytes.size() - at < length)
            return false;
        std::uint32_t value = length == 1 ? first : first & (0x7f >> length);
        for (std::size_t next = 1; next < length; ++next) {
            const auto byte = static_cast<unsigned char>(bytes[at + next]);
            if ((byte & 0xc0) != 0x80)
                return false;
            value = value << 6 | (byte & 0x3f);
        }
        constexpr std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < least[length] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;
        at += length;
    }
    return true;
}

} // namespace support
