#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__ARM_NEON)
#include <arm_neon.h>
#endif

/// Sixteen bytes at a time, which the compiler keeps in one vector register of SSE2 or of NEON alike, and the bits of
/// sixty-four bytes that a comparison found, the first byte's the lowest. Only the gathering of those bits differs
/// between the two: each has an instruction of its own for it.
namespace base::bytes {

/// The bytes as signed numbers, which is how both compare them in one step, and what comparing gives: all ones in each
/// byte where it holds.
using Signed = signed char __attribute__((vector_size(16)));

inline Signed load(const unsigned char* at) {
    Signed bytes;
    std::memcpy(&bytes, at, sizeof bytes);
    return bytes;
}

/// One bit for each byte of a comparison's result.
inline std::uint64_t bits_of(Signed found) {
#if defined(__SSE2__)
    return static_cast<std::uint16_t>(_mm_movemask_epi8(std::bit_cast<__m128i>(found)));
#elif defined(__ARM_NEON)
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128, 1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t weighted = vandq_u8(std::bit_cast<uint8x16_t>(found), weights);
    return vaddv_u8(vget_low_u8(weighted)) | static_cast<std::uint64_t>(vaddv_u8(vget_high_u8(weighted))) << 8;
#else
    std::uint64_t bits = 0;
    for (std::size_t byte = 0; byte < sizeof found; ++byte)
        bits |= static_cast<std::uint64_t>(found[byte] < 0) << byte;
    return bits;
#endif
}

/// The bits of up to sixty-four bytes, found sixteen at a time.
template <std::size_t Blocks, class Find>
requires(Blocks <= 4) std::uint64_t bits_of(const Signed (&blocks)[Blocks], Find find) {
    std::uint64_t bits = 0;
    for (std::size_t block = 0; block < Blocks; ++block)
        bits |= bits_of(find(blocks[block])) << 16 * block;
    return bits;
}

} // namespace base::bytes
