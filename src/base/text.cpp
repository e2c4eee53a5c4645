#include "base/text.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace base::text {
namespace {

constexpr char32_t replacement = 0xfffd;

struct Scalar {
    char32_t value = replacement;
    std::size_t length = 1;
    bool valid = false;
};

/// Decodes the start of a text that is not empty.
Scalar decode(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return {lead, 1, true};
    const std::size_t length = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : 2;
    if (lead < 0xc2 || lead > 0xf4 || text.size() < length)
        return {};
    char32_t value = lead & (0x7f >> length);
    for (const char byte : text.substr(1, length - 1)) {
        if ((byte & 0xc0) != 0x80)
            return {};
        value = value << 6 | (byte & 0x3f);
    }
    const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
    if (overlong || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return {};
    return {value, length, true};
}

/// Calls `visit(offset, scalar)` along the text.
void for_each_scalar(std::string_view text, auto visit) {
    for (std::size_t at = 0; at < text.size();) {
        const Scalar scalar = decode(text.substr(at));
        visit(at, scalar);
        at += scalar.length;
    }
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Sixteen bytes, which the compiler keeps in one vector register of SSE2 or of NEON alike, and what comparing them
/// gives: all ones in each byte where it holds.
using Block = unsigned char __attribute__((vector_size(16)));
using Mask = signed char __attribute__((vector_size(16)));
constexpr std::size_t block_size = sizeof(Block);

Block block_at(const unsigned char* bytes) {
    Block block;
    std::memcpy(&block, bytes, block_size);
    return block;
}

template <class Vector>
bool any(Vector block) {
    std::array<std::uint64_t, 2> halves{};
    std::memcpy(halves.data(), &block, block_size);
    return (halves[0] | halves[1]) != 0;
}

/// The sixteen bytes from `bytes` on less 0x80, as signed numbers: their order is that of the bytes, and SSE2, which
/// has no comparison of unsigned bytes, compares signed ones in one step.
Mask ordered_at(const unsigned char* bytes) {
    return reinterpret_cast<Mask>(block_at(bytes) ^ 0x80);
}

/// Of the bytes of a block less 0x80: those that are at least `byte`.
Mask at_least(Mask ordered, unsigned char byte) {
    return ordered > static_cast<signed char>(byte - 0x81);
}

/// Of the bytes of a block less 0x80: those that are `byte`.
Mask equal(Mask ordered, unsigned char byte) {
    return ordered == static_cast<signed char>(byte - 0x80);
}

/// The bytes of the block from `at` on that break the rules of UTF-8, where the three bytes before `at` can be read.
/// Each byte is judged with the three before it, which tell whether it must continue a sequence: so every block is
/// judged alone, multi-byte sequences as fast as ASCII, and a sequence cut short at the end of the text breaks the
/// rules at the zeros that follow it.
[[gnu::always_inline]] inline Mask broken_at(const unsigned char* at) {
    const Mask bytes = ordered_at(at);
    const Mask one_before = ordered_at(at - 1);
    // Continuations, 0x80 to 0xbf, are 0 to 0x3f less 0x80.
    const Mask continuation = (bytes & -0x40) == 0;
    const Mask expected =
        at_least(one_before, 0xc0) | at_least(ordered_at(at - 2), 0xe0) | at_least(ordered_at(at - 3), 0xf0);
    // Leads of overlong sequences or of none, then second bytes that make a sequence overlong, a surrogate or one
    // beyond U+10FFFF.
    const Mask bad_lead = ((bytes & ~1) == 0xc0 - 0x80) | at_least(bytes, 0xf5);
    const Mask from_a0 = at_least(bytes, 0xa0);
    const Mask from_90 = at_least(bytes, 0x90);
    const Mask bad_second = (equal(one_before, 0xe0) & ~from_a0) | (equal(one_before, 0xed) & from_a0) |
                            (equal(one_before, 0xf0) & ~from_90) | (equal(one_before, 0xf4) & from_90);
    return (continuation ^ expected) | bad_lead | bad_second;
}

/// The `Size` bytes of a text from `at` on, or as many as there are, with up to three before them, copied beside zeros,
/// which are ASCII: the first and the last block of a text, whose rules are judged at the copy's fourth byte.
template <std::size_t Size>
std::array<unsigned char, 3 + Size> padded_block(std::string_view text, std::size_t at) {
    std::array<unsigned char, 3 + Size> copy{};
    const std::size_t before = std::min<std::size_t>(at, 3);
    const std::size_t after = std::min(text.size() - at, Size);
    std::memcpy(copy.data() + 3 - before, text.data() + at - before, before + after);
    return copy;
}

/// UTF-8 judged sixteen bytes at a time with SSE2 or NEON.
bool is_utf8_by_sixteen(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto padded = [&](std::size_t at) { return broken_at(padded_block<block_size>(text, at).data() + 3); };
    if (text.empty())
        return true;
    if (any(padded(0)))
        return false;
    std::size_t at = block_size;
    // ASCII, of which most texts are made, continues nothing.
    for (; at + 2 * block_size <= text.size(); at += 2 * block_size) {
        const Block high = (block_at(bytes + at) | block_at(bytes + at + block_size) | block_at(bytes + at - 3)) & 0x80;
        if (any(high) && any(broken_at(bytes + at) | broken_at(bytes + at + block_size)))
            return false;
    }
    if (at + block_size <= text.size() && any(broken_at(bytes + at)))
        return false;
    at += at + block_size <= text.size() ? block_size : 0;
    return text.size() < block_size || !any(padded(at));
}

#if defined(__x86_64__)
/// UTF-8 judged thirty-two bytes at a time with AVX2 by looking up, for each byte and the one before, which of the
/// rules they may break: one table by the high half of the byte before, one by its low half, one by the high half of
/// the byte itself, each of sixteen sets of rules, which together narrow them down to those broken. A continuation
/// after a continuation breaks a rule unless the byte two or three before begins a sequence that long.
namespace by_lookup {

constexpr std::uint8_t too_short = 1 << 0;            // a first byte before anything but a continuation
constexpr std::uint8_t too_long = 1 << 1;             // a continuation after ASCII
constexpr std::uint8_t overlong_3 = 1 << 2;           // E0 80..9F
constexpr std::uint8_t too_large = 1 << 3;            // F4..FF 90..BF
constexpr std::uint8_t surrogate = 1 << 4;            // ED A0..BF
constexpr std::uint8_t overlong_2 = 1 << 5;           // C0 and C1 before anything
constexpr std::uint8_t overlong_4_or_beyond = 1 << 6; // F0 and F5..FF 80..8F
constexpr std::uint8_t two_continuations = 1 << 7;

constexpr std::uint8_t always = too_short | too_long | two_continuations;
constexpr std::uint8_t after_lead = too_long | two_continuations | overlong_2;

constexpr std::array<std::uint8_t, 16> by_high_before = {too_long,
                                                         too_long,
                                                         too_long,
                                                         too_long,
                                                         too_long,
                                                         too_long,
                                                         too_long,
                                                         too_long,
                                                         two_continuations,
                                                         two_continuations,
                                                         two_continuations,
                                                         two_continuations,
                                                         too_short | overlong_2,
                                                         too_short,
                                                         too_short | overlong_3 | surrogate,
                                                         too_short | too_large | overlong_4_or_beyond};
constexpr std::array<std::uint8_t, 16> by_low_before = {always | overlong_3 | overlong_2 | overlong_4_or_beyond,
                                                        always | overlong_2,
                                                        always,
                                                        always,
                                                        always | too_large,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond | surrogate,
                                                        always | too_large | overlong_4_or_beyond,
                                                        always | too_large | overlong_4_or_beyond};
constexpr std::array<std::uint8_t, 16> by_high = {too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  after_lead | overlong_3 | overlong_4_or_beyond,
                                                  after_lead | overlong_3 | too_large,
                                                  after_lead | surrogate | too_large,
                                                  after_lead | surrogate | too_large,
                                                  too_short,
                                                  too_short,
                                                  too_short,
                                                  too_short};

[[gnu::target("avx2")]] inline __m256i load(const unsigned char* at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

[[gnu::target("avx2")]] inline __m256i table(const std::array<std::uint8_t, 16>& rules) {
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rules.data())));
}

/// The rules that the bytes from `at` on break, where the three bytes before `at` can be read.
[[gnu::target("avx2")]] inline __m256i broken_at(const unsigned char* at) {
    const __m256i halves = _mm256_set1_epi8(0x0f);
    const __m256i bytes = load(at);
    const __m256i before = load(at - 1);
    const __m256i found =
        _mm256_and_si256(_mm256_and_si256(_mm256_shuffle_epi8(table(by_high_before),
                                                              _mm256_and_si256(_mm256_srli_epi16(before, 4), halves)),
                                          _mm256_shuffle_epi8(table(by_low_before), _mm256_and_si256(before, halves))),
                         _mm256_shuffle_epi8(table(by_high), _mm256_and_si256(_mm256_srli_epi16(bytes, 4), halves)));
    // From 0x80 on where the byte two before begins a sequence of three or more, or the byte three before one of four.
    const __m256i third = _mm256_subs_epu8(load(at - 2), _mm256_set1_epi8(static_cast<char>(0xe0 - 0x80)));
    const __m256i fourth = _mm256_subs_epu8(load(at - 3), _mm256_set1_epi8(static_cast<char>(0xf0 - 0x80)));
    const __m256i continuing =
        _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
    return _mm256_xor_si256(found, continuing);
}

[[gnu::target("avx2")]] inline bool any(__m256i bits) {
    return _mm256_testz_si256(bits, bits) == 0;
}

[[gnu::target("avx2")]] bool is_utf8(std::string_view text) {
    constexpr std::size_t size = 32;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto padded = [&](std::size_t at) { return padded_block<size>(text, at); };
    if (text.empty())
        return true;
    if (any(broken_at(padded(0).data() + 3)))
        return false;
    std::size_t at = size;
    __m256i broken = _mm256_setzero_si256();
    // ASCII, of which most texts are made, continues nothing.
    for (; at + 2 * size <= text.size(); at += 2 * size) {
        const __m256i high =
            _mm256_or_si256(_mm256_or_si256(load(bytes + at), load(bytes + at + size)), load(bytes + at - 3));
        if (_mm256_movemask_epi8(high) != 0)
            broken = _mm256_or_si256(broken, _mm256_or_si256(broken_at(bytes + at), broken_at(bytes + at + size)));
    }
    if (at + size <= text.size()) {
        broken = _mm256_or_si256(broken, broken_at(bytes + at));
        at += size;
    }
    return !any(broken) && (text.size() < size || !any(broken_at(padded(at).data() + 3)));
}

} // namespace by_lookup
#endif

using Utf8Checker = bool (*)(std::string_view);

/// Each way of checking UTF-8 that this processor can run, the fastest first.
std::span<const Utf8Checker> utf8_checkers() {
    static const std::vector<Utf8Checker> checkers = [] {
        std::vector<Utf8Checker> found;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2"))
            found.push_back(by_lookup::is_utf8);
#endif
        found.push_back(is_utf8_by_sixteen);
        return found;
    }();
    return checkers;
}

} // namespace

bool is_utf8(std::string_view text) {
    return utf8_checkers().front()(text);
}

std::vector<bool> is_utf8_each_way(std::string_view text) {
    std::vector<bool> answers;
    for (const Utf8Checker check : utf8_checkers())
        answers.push_back(check(text));
    return answers;
}

std::string lossy_utf8(std::string_view bytes) {
    std::string text;
    for_each_scalar(bytes, [&](std::size_t at, Scalar scalar) {
        text += scalar.valid ? bytes.substr(at, scalar.length) : "\uFFFD";
    });
    return text;
}

std::u32string scalars(std::string_view text) {
    std::u32string values;
    for_each_scalar(text, [&](std::size_t, Scalar scalar) { values += scalar.value; });
    return values;
}

std::u16string to_utf16(std::string_view text) {
    std::u16string units;
    for_each_scalar(text, [&](std::size_t, Scalar scalar) {
        for (const char16_t unit : QChar::fromUcs4(scalar.value))
            units += unit;
    });
    return units;
}

std::string from_utf16(std::u16string_view units) {
    return QStringView(units.data(), static_cast<qsizetype>(units.size())).toUtf8().toStdString();
}

std::string_view first_scalars(std::string_view text, std::size_t count) {
    std::size_t end = 0;
    for (; count > 0 && end < text.size(); --count)
        end += decode(text.substr(end)).length;
    return text.substr(0, end);
}

std::string shorten_middle(std::string_view text, std::size_t count) {
    std::string whole = lossy_utf8(text);
    const std::size_t length = scalars(whole).size();
    if (length <= count || count == 0)
        return whole;
    const std::size_t head = count / 2;
    const std::size_t tail = count - 1 - head;
    return std::string(first_scalars(whole, head)) + "…" + whole.substr(first_scalars(whole, length - tail).size());
}

bool is_space(char32_t c) {
    return QChar::isSpace(c);
}

bool has_control(std::string_view text) {
    return std::ranges::any_of(scalars(text), is_control);
}

std::string_view trim(std::string_view text) {
    std::size_t first = text.size();
    std::size_t end = 0;
    for_each_scalar(text, [&](std::size_t at, Scalar scalar) {
        if (is_space(scalar.value))
            return;
        first = std::min(first, at);
        end = at + scalar.length;
    });
    return first < end ? text.substr(first, end - first) : text.substr(0, 0);
}

bool is_hex(std::string_view text, std::size_t length) {
    return text.size() == length && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

std::string to_hex(std::string_view bytes) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string hex;
    for (const char byte : bytes) {
        hex += digits[(byte >> 4) & 0xf];
        hex += digits[byte & 0xf];
    }
    return hex;
}

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered)
        c = ascii_lower(c);
    return lowered;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

std::string lower(std::string_view text) {
    return QString::fromUtf8(text).toLower().toStdString();
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (auto at = text.find(separator); at != std::string_view::npos; at = text.find(separator)) {
        pieces.push_back(text.substr(0, at));
        text.remove_prefix(at + 1);
    }
    pieces.push_back(text);
    return pieces;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string replaced;
    for (auto at = text.find(from); !from.empty() && at != std::string_view::npos; at = text.find(from)) {
        replaced.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return replaced.append(text);
}

} // namespace base::text
