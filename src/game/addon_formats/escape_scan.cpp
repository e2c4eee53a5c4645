#include "game/addon_formats/escape_scan.h"
#include "game/addon_formats/escape_scan_ways.h"

#include "base/byte_vectors.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// The scan in each instruction set side by side: the classes of a block's bytes sixteen bytes at a time (SSE2 on x86,
// NEON on arm64), thirty-two (AVX2) and sixty-four (AVX-512), and where the digits of escapes end, followed a character
// at a time or counted (BMI2). Nothing here but the standard library and the launcher's own vectors of bytes, so that
// the fuzz target and the build for arm64 can take this file alone.

namespace game::addon_formats {

namespace {

/// The length of the UTF-8 sequence that `lead` begins; 1 for a byte that begins none.
std::size_t sequence_length(char lead) {
    const auto byte = static_cast<unsigned char>(lead);
    return byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_white_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

constexpr std::uint64_t each_byte = 0x0101'0101'0101'0101;
constexpr std::uint64_t high_bits = 0x8080'8080'8080'8080;

/// Whether every byte of `eight` lies below "A" and is no "-", as digits, signs and most punctuation do: no such byte
/// is a letter of a word of letters, "_" and "-", nor a backslash.
bool below_letters(std::uint64_t eight) {
    const std::uint64_t at_least_a = ((eight & ~high_bits) + each_byte * (0x80 - 'A')) | eight;
    const std::uint64_t differs_from_dash = eight ^ each_byte * '-';
    const std::uint64_t dash = ~(((differs_from_dash & ~high_bits) + ~high_bits) | differs_from_dash);
    return ((at_least_a | dash) & high_bits) == 0;
}

/// Of the bytes of `eight`, all ASCII: the high bit of each from `low` to `high`.
std::uint64_t within(std::uint64_t eight, unsigned char low, unsigned char high) {
    const std::uint64_t at_least_low = eight + each_byte * (0x80 - low);
    const std::uint64_t above_high = eight + each_byte * (0x7f - high);
    return at_least_low & ~above_high & high_bits;
}

/// The words that `escapes_may_spell` looks for, followed all at once: each word has a range of bits, the k-th of
/// which stands for the readings that have spelt its first k letters, so that one step of a reading moves them all.
class Spelling {
public:
    explicit Spelling(std::span<const std::string_view> words) {
        std::size_t bit = 0;
        for (const std::string_view word : words) {
            begun_ |= std::uint64_t{1} << bit;
            for (const char letter : word) {
                const std::uint64_t state = std::uint64_t{1} << bit++;
                next_[static_cast<unsigned char>(ascii_lower(letter))] |= state;
                next_[static_cast<unsigned char>(ascii_upper(letter))] |= state;
            }
            spelt_ |= std::uint64_t{1} << bit++;
            shortest_ = std::min(shortest_, word.size());
        }
        for (std::size_t byte = 0; byte < next_.size(); ++byte) {
            goes_on_[byte] = byte == '\\' ? ~std::uint64_t{0} : next_[byte];
            if ((goes_on_[byte] & begun_) != 0)
                start_bytes_.push_back(static_cast<unsigned char>(byte));
        }
        begins_with_hexadecimal_letter_ = std::ranges::any_of(start_bytes_, [](unsigned char byte) {
            return (byte >= 'a' && byte <= 'f') || (byte >= 'A' && byte <= 'F');
        });
        for (const auto& [escape, digits] : {std::pair{'x', 2}, std::pair{'u', 4}, std::pair{'U', 8}}) {
            const auto byte = static_cast<unsigned char>(escape);
            wild_digits_[byte] = (goes_on_[byte] & begun_) != 0 ? 0 : digits;
        }
    }

    /// A reading may begin anywhere.
    std::uint64_t begun() const { return begun_; }

    /// The states after the character that is this byte of ASCII, ignoring its case. Any other byte spells nothing.
    std::uint64_t after(std::uint64_t states, unsigned char byte) const { return (states & next_[byte]) << 1; }

    /// The states after a character that may be any.
    std::uint64_t after_any(std::uint64_t states) const { return (states & ~spelt_) << 1; }

    bool spells(std::uint64_t states) const { return (states & spelt_) != 0; }

    /// Whether some of `states` may take a step from a character that begins with this byte.
    bool goes_on(std::uint64_t states, unsigned char byte) const { return (states & goes_on_[byte]) != 0; }

    /// The bytes from which a reading that begins there may take a step: first letters and the backslash.
    std::span<const unsigned char> start_bytes() const { return start_bytes_; }

    /// The number of digits of the escape that this byte names, where a reading that begins at it takes no step
    /// from it; otherwise 0.
    std::size_t wild_digits(unsigned char byte) const { return wild_digits_[byte]; }

    /// Whether a reading may begin at a hexadecimal digit.
    bool begins_with_hexadecimal_letter() const { return begins_with_hexadecimal_letter_; }

    /// The letters of the shortest word.
    std::size_t shortest() const { return shortest_; }

private:
    std::uint64_t begun_ = 0;
    std::uint64_t spelt_ = 0;
    /// By byte: the states that it takes one letter further.
    std::array<std::uint64_t, 256> next_{};
    /// By byte: the states that may take a step from it, a backslash taking every one.
    std::array<std::uint64_t, 256> goes_on_{};
    std::vector<unsigned char> start_bytes_;
    std::array<std::uint8_t, 256> wild_digits_{};
    bool begins_with_hexadecimal_letter_ = false;
    std::size_t shortest_ = 64;
};

/// Where `byte` first comes in the `length` bytes of `text` from `at` on, if it does.
std::optional<std::size_t> find_byte(std::span<const unsigned char> text, unsigned char byte, std::size_t at,
                                     std::size_t length) {
    const void* found = length == 0 ? nullptr : std::memchr(text.data() + at, byte, length);
    if (!found)
        return std::nullopt;
    return static_cast<std::size_t>(static_cast<const unsigned char*>(found) - text.data());
}

/// Where each byte that may begin a reading comes next in a text, looked up ahead and kept until passed. A byte is
/// looked for only so far ahead at a time, further each time, so that the search for a letter that comes late or
/// never does not run through all of a text that a stretch of escapes passes anyway.
class Starts {
public:
    Starts(std::span<const unsigned char> text, const Spelling& spelling) : text_(text) {
        for (const unsigned char byte : spelling.start_bytes()) {
            Next next{byte};
            find(next, 0);
            next_.push_back(next);
        }
    }

    /// A position from `at` on that may begin a reading, or the text's end: the first whose byte may, or the first
    /// that the search has not reached yet.
    std::size_t from(std::size_t at) {
        std::size_t first = text_.size();
        for (Next& next : next_) {
            if (next.at < at)
                find(next, at);
            first = std::min(first, next.at);
        }
        return first;
    }

private:
    static constexpr std::size_t first_reach = 4096;

    struct Next {
        unsigned char byte;
        /// Where the byte comes next, or where the search for it stopped.
        std::size_t at = 0;
        std::size_t reach = first_reach;
    };

    void find(Next& next, std::size_t at) const {
        const std::size_t length = std::min(next.reach, text_.size() - at);
        const std::optional<std::size_t> found = find_byte(text_, next.byte, at, length);
        next.at = found.value_or(at + length);
        next.reach = found ? first_reach : 2 * next.reach;
    }

    std::span<const unsigned char> text_;
    std::vector<Next> next_;
};

/// Of each byte of a block, one bit a class.
struct ByteClasses {
    std::uint64_t backslashes = 0;
    std::uint64_t continuations = 0;
    /// First bytes of sequences of two, three and four bytes or more.
    std::uint64_t from_two = 0;
    std::uint64_t from_three = 0;
    std::uint64_t from_four = 0;
    /// Bytes from "A" on in ASCII, and "-": every letter of a word, among others.
    std::uint64_t letters = 0;
    /// The letters of the escapes with digits.
    std::uint64_t x = 0;
    std::uint64_t u = 0;
    std::uint64_t big_u = 0;
    /// White space, control characters and bytes beyond ASCII: after a backslash, escapes whose reach is not
    /// found here.
    std::uint64_t others = 0;
};

ByteClasses classes_by_sixteen(const unsigned char* bytes) {
    using base::bytes::bits_of;
    using base::bytes::Signed;
    ByteClasses classes;
    // Sixteen bytes at a time, each class of them in one pass.
#pragma GCC unroll 4
    for (std::size_t part = 0; part < 4; ++part) {
        const Signed b = base::bytes::load(bytes + 16 * part);
        const auto bits = [&](Signed found) { return bits_of(found) << 16 * part; };
        classes.backslashes |= bits(b == '\\');
        // As signed numbers, the continuations 0x80 to 0xbf are those below -64, and the first bytes of sequences
        // of two, three and four bytes or more are the negative ones from -64, -32 and -16 on.
        classes.continuations |= bits(b < -64);
        classes.from_two |= bits(b < 0);
        classes.from_three |= bits(b >= -32);
        classes.from_four |= bits(b >= -16);
        classes.letters |= bits(b >= 'A' || b == '-');
        classes.x |= bits(b == 'x');
        classes.u |= bits(b == 'u');
        classes.big_u |= bits(b == 'U');
        classes.others |= bits(b <= ' ');
    }
    classes.from_three &= classes.from_two;
    classes.from_four &= classes.from_two;
    classes.from_two &= ~classes.continuations;
    return classes;
}

#if defined(__x86_64__)
/// The same classes found thirty-two bytes at a time, where the processor has AVX2.
using ThirtyTwo = signed char __attribute__((vector_size(32)));

[[gnu::target("avx2"), gnu::always_inline]] inline std::uint64_t bits_of(ThirtyTwo found, std::size_t part) {
    return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(reinterpret_cast<__m256i>(found)))}
           << 32 * part;
}

/// A byte thirty-two times over, hidden from the compiler, which would otherwise make it anew for each block rather
/// than keep it.
[[gnu::target("avx2"), gnu::always_inline]] inline ThirtyTwo thirty_two(signed char byte) {
    ThirtyTwo copies = byte - ThirtyTwo{};
    __asm__("" : "+x"(copies));
    return copies;
}

[[gnu::target("avx2")]] inline ByteClasses classes_by_thirty_two(const unsigned char* bytes) {
    const ThirtyTwo backslash = thirty_two('\\'), continuation = thirty_two(-64), from_three = thirty_two(-33),
                    from_four = thirty_two(-17), letter = thirty_two('A' - 1), dash = thirty_two('-'),
                    x = thirty_two('x'), u = thirty_two('u'), big_u = thirty_two('U'), other = thirty_two(' ' + 1);
    ByteClasses classes;
#pragma GCC unroll 2
    for (std::size_t part = 0; part < 2; ++part) {
        ThirtyTwo b;
        std::memcpy(&b, bytes + 32 * part, sizeof b);
        classes.backslashes |= bits_of(b == backslash, part);
        classes.continuations |= bits_of(b < continuation, part);
        classes.from_two |= bits_of(b, part);
        classes.from_three |= bits_of(b > from_three, part);
        classes.from_four |= bits_of(b > from_four, part);
        classes.letters |= bits_of(b > letter || b == dash, part);
        classes.x |= bits_of(b == x, part);
        classes.u |= bits_of(b == u, part);
        classes.big_u |= bits_of(b == big_u, part);
        classes.others |= bits_of(b < other, part);
    }
    classes.from_three &= classes.from_two;
    classes.from_four &= classes.from_two;
    classes.from_two &= ~classes.continuations;
    return classes;
}

/// A byte sixty-four times over, for comparing with sixty-four bytes at once, hidden from the compiler, which would
/// otherwise make it anew for each block rather than keep it.
[[gnu::target("avx512f,avx512bw"), gnu::always_inline]] inline __m512i sixty_four(char byte) {
    __m512i copies = _mm512_set1_epi8(byte);
    __asm__("" : "+v"(copies));
    return copies;
}

/// The same classes found sixty-four bytes at a time, each in one comparison, where the processor has AVX-512.
[[gnu::target("avx512f,avx512bw")]] inline ByteClasses classes_by_sixty_four(const unsigned char* bytes) {
    const __m512i b = _mm512_loadu_si512(bytes);
    ByteClasses classes;
    classes.backslashes = _mm512_cmpeq_epi8_mask(b, sixty_four('\\'));
    classes.continuations = _mm512_cmplt_epi8_mask(b, sixty_four(-64));
    classes.from_two = _mm512_movepi8_mask(b) & ~classes.continuations;
    classes.from_three = _mm512_cmpge_epi8_mask(b, sixty_four(-32)) & classes.from_two;
    classes.from_four = _mm512_cmpge_epi8_mask(b, sixty_four(-16)) & classes.from_two;
    classes.letters = _mm512_cmpge_epi8_mask(b, sixty_four('A')) | _mm512_cmpeq_epi8_mask(b, sixty_four('-'));
    classes.x = _mm512_cmpeq_epi8_mask(b, sixty_four('x'));
    classes.u = _mm512_cmpeq_epi8_mask(b, sixty_four('u'));
    classes.big_u = _mm512_cmpeq_epi8_mask(b, sixty_four('U'));
    classes.others = _mm512_cmple_epi8_mask(b, sixty_four(' '));
    return classes;
}

/// The first bytes of the characters that the digits of a block's escapes take, given the letters of its escapes of
/// each kind, found by counting characters where the processor moves bits to and from the places of a mask fast. In
/// the places of the block's characters, an escape's digits are the characters from the one after its letter on, as
/// many as it has digits; `carried` are those that escapes before take in this block, by the index of its characters,
/// and become those that escapes of this one take in the next.
[[gnu::target("bmi,bmi2,popcnt")]] inline std::uint64_t digits_by_counting(std::uint64_t x, std::uint64_t u,
                                                                           std::uint64_t big_u,
                                                                           std::uint64_t characters,
                                                                           std::uint64_t& carried) {
    x = _pext_u64(x, characters);
    u = _pext_u64(u, characters);
    big_u = _pext_u64(big_u, characters);
    // From the first digit's character to the one after the last, as a difference of two numbers of 128 bits, the
    // higher half the characters of the next block. As long as no digits hold a backslash, no two escapes' digits
    // overlap, and this is every digit. Only the last escape's digits go on into the next block, whose characters
    // they take up to the one after them, which the higher half of the second number holds alone.
    const std::uint64_t letters = x | u | big_u;
    const std::uint64_t after_high = x >> 61 | u >> 59 | big_u >> 55;
    const std::uint64_t low = ((x << 3 | u << 5 | big_u << 9) - (letters << 1)) | carried;
    const std::uint64_t high = after_high - static_cast<std::uint64_t>(after_high != 0);
    // The digits past the block's characters go on into the next block, which has at least one in UTF-8 and where
    // it has none, finds a trouble at once.
    const auto count = static_cast<unsigned>(std::popcount(characters));
    carried = (low >> 1 >> ((count - 1) & 63)) | high << ((64 - count) & 63);
    return _pdep_u64(low, characters);
}
#endif

/// Where the readings of a stretch of escapes all end, found for sixty-four bytes at a time from the bits of their
/// bytes. A reading takes each step from a backslash or from a letter, "_" or "-", and steps over a byte only from a
/// backslash before it, to at most where that escape's digits end. A byte that is neither and that no escape steps
/// over ends every reading that comes to it; between two such bytes, a reading takes at most as many steps as there
/// are backslashes and letters, and fewer than a word's letters spell none. The letter after a backslash, as the "u"
/// of \u, is no place for a step: a reading comes to it only from an escape whose digits hold that backslash, or from
/// \\, which stands for no letter. Escapes whose reach is not found so, a backslash before white space or a character
/// beyond ASCII, one among the digits of another escape, and bytes that are no UTF-8 end the stretch, whose last part
/// the readings then follow one at a time. `classify` finds the classes of a block's bytes; with `counting`, where
/// digits end is found by counting characters (BMI2); with `utf8`, the text is taken to be UTF-8.
template <ByteClasses (*classify)(const unsigned char*), bool counting, bool utf8>
class Stretch {
public:
    Stretch(std::span<const unsigned char> text, const Spelling& spelling)
        : text_(text), shortest_(spelling.shortest()), safe_x_(all_if(spelling.wild_digits('x') != 0)),
          safe_u_(all_if(spelling.wild_digits('u') != 0)), safe_big_u_(all_if(spelling.wild_digits('U') != 0)) {}

    /// Where the stretch from the backslash at `from` ends: after a byte where every reading that begins from `from`
    /// on has ended without spelling a word; `from` itself where none is found. Where it could not go on is noted in
    /// `stopped`.
    std::size_t end_from(std::size_t from) {
        Tally tally{.ended = from};
        Carried carried;
        std::size_t at = from;
        // Two blocks at a time, the parts of both found before either is counted, so that the processor finds those
        // of the second while it counts the first.
        for (; text_.size() - at >= 2 * block; at += 2 * block) {
            const Parts first = parts_of(classes_at(at), carried);
            const Parts second = parts_of(classes_at(at + block), carried);
            if (const std::optional<std::size_t> end = weighed(at, first, tally))
                return *end;
            if (const std::optional<std::size_t> end = weighed(at + block, second, tally))
                return *end;
        }
        for (; at < text_.size(); at += block)
            if (const std::optional<std::size_t> end = weighed(at, parts_of(classes_at(at), carried), tally))
                return *end;
        return at_end_of_text(tally);
    }

    /// Where the last stretch could not go on.
    std::size_t stopped() const { return stopped_; }

private:
    static constexpr std::size_t block = 64;

    static std::uint64_t all_if(bool holds) { return holds ? ~std::uint64_t{0} : 0; }

    ByteClasses classes_at(std::size_t at) const {
        if (text_.size() - at >= block) [[likely]]
            return classify(text_.data() + at);
        return classes_of_last(at);
    }

    /// Of the last block, which the text does not fill: past the text, bytes of no class.
    [[gnu::noinline]] ByteClasses classes_of_last(std::size_t at) const {
        std::array<unsigned char, block> copy{};
        std::memcpy(copy.data(), text_.data() + at, text_.size() - at);
        return classify(copy.data());
    }

    /// The digits of escapes of one kind, followed one character at a time over the text, a block after another:
    /// of each step, where its markers are carried over into the next block.
    template <std::size_t Digits>
    struct Marching {
        /// An escape's letter at the end of the block before, whose digits begin in this one.
        std::uint64_t letter = 0;
        /// Of each step, a marker that it moves into the next block, which comes there as to its first byte: out of
        /// the last byte, or out of continuations that go on into the next.
        std::array<std::uint64_t, Digits> over{};
        /// Whether escapes of the kind have been met, and so may be under way.
        bool met = false;

        /// Adds the first digits of the escapes whose letters are `letters` to `starts`, and where the character
        /// after the last digit of an escape begins to `ends`.
        void march(std::uint64_t letters, std::uint64_t continuations, std::uint64_t& starts, std::uint64_t& ends) {
            met |= letters != 0;
            if (!met)
                return;
            std::uint64_t markers = letters << 1 | std::exchange(letter, letters >> 63);
            starts |= markers;
#pragma GCC unroll 8
            for (std::size_t step = 0; step < Digits; ++step) {
                // A marker moves on by one byte and past the continuations of the character there. A marker that
                // leaves the last byte cannot also be one among continuations there.
                std::uint64_t sum = 0;
                const bool out = __builtin_add_overflow(markers << 1 | over[step], continuations, &sum);
                over[step] = markers >> 63 | static_cast<std::uint64_t>(out);
                markers = sum & ~continuations;
            }
            ends |= markers;
        }
    };

    /// What a block tells of the next: a backslash at its end, the digits of escapes (followed a character at a time,
    /// with the borrow of their lengths, or counted) and the continuations that its characters call for.
    struct Carried {
        std::uint64_t backslash = 0;
        Marching<2> x;
        Marching<4> u;
        Marching<8> big_u;
        std::uint64_t borrowed = 0;
        /// By counting: the characters of the next block that digits take, by their index.
        std::uint64_t counted = 0;
        std::uint64_t called = 0;
    };

    /// The letters of escapes, after their backslashes: all of them, and those of \x, \u and \U.
    struct Letters {
        std::uint64_t all = 0;
        std::uint64_t x = 0;
        std::uint64_t u = 0;
        std::uint64_t big_u = 0;
    };

    /// The bytes of the block that its escapes and those before reach past their backslashes (by counting, of the
    /// characters there only the first bytes), given the letters of its escapes, and in `troubles` the bytes from
    /// which that is no longer known.
    static std::uint64_t reach_of(const ByteClasses& classes, const Letters& letters, Carried& carried,
                                  std::uint64_t& troubles) {
        std::uint64_t digits = 0;
#if defined(__x86_64__)
        if constexpr (counting)
            digits = digits_by_counting(letters.x, letters.u, letters.big_u, ~classes.continuations, carried.counted);
#endif
        if constexpr (!counting) {
            std::uint64_t starts = 0;
            std::uint64_t ends = 0;
            carried.x.march(letters.x, classes.continuations, starts, ends);
            carried.u.march(letters.u, classes.continuations, starts, ends);
            carried.big_u.march(letters.big_u, classes.continuations, starts, ends);
            // As long as no digits hold a backslash, no two escapes' digits overlap, and this is every digit.
            const bool under = __builtin_sub_overflow(ends, starts, &digits);
            carried.borrowed =
                static_cast<std::uint64_t>(under | __builtin_sub_overflow(digits, carried.borrowed, &digits));
        }
        troubles = (classes.backslashes & digits) | (letters.all & classes.others);
        // Where the characters that begin in the block call for continuations other than those there, those before
        // are still found as the game's reader finds them. In UTF-8 they never do.
        if constexpr (!utf8) {
            const std::uint64_t called =
                classes.from_two << 1 | classes.from_three << 2 | classes.from_four << 3 |
                std::exchange(carried.called,
                              classes.from_two >> 63 | classes.from_three >> 62 | classes.from_four >> 61);
            troubles |= called ^ classes.continuations;
        }
        return letters.all | digits;
    }

    /// The letters after backslashes from which no reading that begins there goes on.
    std::uint64_t kinds(const Letters& letters) const {
        return (letters.x & safe_x_) | (letters.u & safe_u_) | (letters.big_u & safe_big_u_);
    }

    /// Where the stretch may end so far, and the steps that a reading may take since then.
    struct Tally {
        std::size_t ended = 0;
        std::size_t open = 0;
    };

    /// Of a block: the bytes from which a reading may take a step, the first bytes of the characters that end every
    /// reading, and those from which what its escapes reach is no longer known.
    struct Parts {
        std::uint64_t steps;
        std::uint64_t ends;
        std::uint64_t troubles;
        /// Whether the block holds a backslash.
        bool escapes;
    };

    /// Where the stretch ends at the block at `at`, or nothing where it goes on past it.
    std::optional<std::size_t> weighed(std::size_t at, const Parts& parts, Tally& tally) {
        if (parts.troubles != 0) [[unlikely]]
            return end_at_trouble(at, parts, tally);
        if (!counted(at, parts, block, tally))
            return tally.ended;
        // Past the last escape, the stretch ends at the last end of the block, which the digits of escapes before
        // reach no further than. Where another escape comes soon, the stretch rather goes on to it, more cheaply than
        // it would begin there anew: always after one block without escapes, and after more where one is near.
        if (!parts.escapes && follows_plain_block(at) && !escape_soon_after(at + block)) {
            stopped_ = at;
            // Past the text, the last block's bytes end every reading too.
            return std::min(tally.ended, text_.size());
        }
        return std::nullopt;
    }

    static constexpr std::size_t escape_soon = 4 * block;

    /// Of a block without a backslash at `at`: whether the block before had none either.
    bool follows_plain_block(std::size_t at) {
        return std::exchange(after_plain_, at + block) == at;
    }

    /// Whether a backslash comes within a few blocks from `at` on. The last one found ahead is kept until the stretch
    /// passes it.
    bool escape_soon_after(std::size_t at) {
        if (escape_ahead_ < at) [[unlikely]]
            escape_ahead_ = next_escape(at);
        return escape_ahead_ - at < escape_soon;
    }

    /// Where the first backslash from `at` on lies, if within `escape_soon`; otherwise past all. Out of the scan's
    /// way, which seldom asks.
    [[gnu::noinline]] std::size_t next_escape(std::size_t at) const {
        const std::size_t length = at < text_.size() ? std::min(escape_soon, text_.size() - at) : 0;
        return find_byte(text_, '\\', at, length).value_or(std::numeric_limits<std::size_t>::max());
    }

    Parts parts_of(const ByteClasses& classes, Carried& carried) const {
        Letters letters;
        letters.all = classes.backslashes << 1 | std::exchange(carried.backslash, classes.backslashes >> 63);
        letters.x = letters.all & classes.x;
        letters.u = letters.all & classes.u;
        letters.big_u = letters.all & classes.big_u;
        std::uint64_t troubles = 0;
        const std::uint64_t reach = reach_of(classes, letters, carried, troubles);
        // A backslash is among the letters.
        return {classes.letters & ~kinds(letters), ~(classes.letters | classes.continuations | reach), troubles,
                classes.backslashes != 0};
    }

    /// Where the stretch ends at the block at `at`, whose escapes' reach is known only up to its first trouble.
    std::size_t end_at_trouble(std::size_t at, Parts parts, Tally& tally) {
        const auto known = static_cast<std::size_t>(std::countr_zero(parts.troubles));
        parts.steps &= (std::uint64_t{1} << known) - 1;
        parts.ends &= (std::uint64_t{1} << known) - 1;
        if (!counted(at, parts, known, tally))
            return tally.ended;
        // Where the trouble is past the text, as after a backslash at its end, the text ends first.
        if (known >= text_.size() - at)
            return at_end_of_text(tally);
        stopped_ = at + known;
        return tally.ended;
    }

    /// Where the stretch ends as the text does. The end of the text ends every reading, but the steps since the last
    /// byte that ended them, which no block after counts, may spell a word before it: then the stretch ends after that
    /// byte, and the readings from there on are followed one at a time.
    std::size_t at_end_of_text(const Tally& tally) {
        if (tally.open < shortest_)
            return text_.size();
        stopped_ = text_.size();
        return tally.ended;
    }

    /// Counts the steps of the first `known` bytes of the block at `at` into the parts between the bytes that end
    /// every reading, and notes in `tally` after which such byte the stretch may end: false where a part is long
    /// enough for a word, where `stopped_` says where the stretch could not go on.
    bool counted(std::size_t at, const Parts& parts, std::size_t known, Tally& tally) {
        const std::size_t shortest = shortest_;
        const std::uint64_t steps = parts.steps;
        std::uint64_t ends = parts.ends;
        // The steps before the block's first end, which go on from those since the last end before, between its
        // first and its last, and after its last, which the next block goes on from. An end is never a step.
        // Without an end, all the block's steps are before the first and after the last alike, and none lies below
        // the last, which is then taken to be the first byte. Where no part is long enough, which is how blocks of
        // escapes mostly are, the tally takes a branch on whether the block has an end: chosen without a branch, it
        // would keep each block waiting for all the bits of the one before.
        const auto first = static_cast<std::size_t>(std::countr_zero(ends));
        const auto last = static_cast<std::size_t>(63 - std::countl_zero(ends | 1));
        const auto on =
            static_cast<std::size_t>(std::popcount(first >= block ? steps : steps & ((std::uint64_t{1} << first) - 1)));
        const auto next = static_cast<std::size_t>(std::popcount(steps >> last));
        const auto between =
            static_cast<std::size_t>(std::popcount((steps & ((std::uint64_t{1} << last) - 1)) >> (first % block)));
        if (tally.open + on < shortest && between < shortest) [[likely]] {
            const bool none = ends == 0;
            tally.ended = none ? tally.ended : at + last + 1;
            tally.open = next + (none ? tally.open : 0);
            return true;
        }
        std::uint64_t counted = 0;
        for (; ends != 0; ends &= ends - 1) {
            const auto end = static_cast<std::size_t>(std::countr_zero(ends));
            const std::uint64_t below = (std::uint64_t{1} << end) - 1;
            if (tally.open + static_cast<std::size_t>(std::popcount(steps & below & ~counted)) >= shortest) {
                stopped_ = at + end;
                return false;
            }
            tally.open = 0;
            counted = below | std::uint64_t{1} << end;
            tally.ended = at + end + 1;
        }
        tally.open += static_cast<std::size_t>(std::popcount(steps & ~counted));
        if (tally.open >= shortest) {
            stopped_ = at + known;
            return false;
        }
        return true;
    }

    std::span<const unsigned char> text_;
    /// The letters of the shortest word.
    std::size_t shortest_;
    /// All ones where a reading that begins at the letter of \x, \u and \U takes no step from it, and none otherwise.
    std::uint64_t safe_x_;
    std::uint64_t safe_u_;
    std::uint64_t safe_big_u_;
    std::size_t stopped_ = 0;
    /// A backslash ahead of the stretch.
    std::size_t escape_ahead_ = 0;
    /// Where the last block without a backslash ended.
    std::size_t after_plain_ = 0;
};

/// Where a stretch from `from` ends, and where it could not go on.
struct StretchEnd {
    std::size_t end;
    std::size_t stopped;
};

using StretchFinder = StretchEnd (*)(std::span<const unsigned char> text, const Spelling& spelling, std::size_t from);

template <ByteClasses (*classify)(const unsigned char*), bool counting, bool utf8>
StretchEnd stretch_end(std::span<const unsigned char> text, const Spelling& spelling, std::size_t from) {
    Stretch<classify, counting, utf8> stretch(text, spelling);
    const std::size_t end = stretch.end_from(from);
    return {end, stretch.stopped()};
}

#if defined(__x86_64__)
// With all that they call compiled for the instructions that the processor has beyond the base set.
template <bool utf8>
[[gnu::target("avx2,bmi,popcnt"), gnu::flatten]] StretchEnd
stretch_end_by_thirty_two(std::span<const unsigned char> text, const Spelling& spelling, std::size_t from) {
    return stretch_end<classes_by_thirty_two, false, utf8>(text, spelling, from);
}

template <bool utf8>
[[gnu::target("avx2,bmi,bmi2,popcnt"), gnu::flatten]] StretchEnd
stretch_end_by_thirty_two_counting(std::span<const unsigned char> text, const Spelling& spelling, std::size_t from) {
    return stretch_end<classes_by_thirty_two, true, utf8>(text, spelling, from);
}

template <bool utf8>
[[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2,popcnt"), gnu::flatten]] StretchEnd
stretch_end_by_sixty_four_counting(std::span<const unsigned char> text, const Spelling& spelling, std::size_t from) {
    return stretch_end<classes_by_sixty_four, true, utf8>(text, spelling, from);
}

/// Whether the processor moves bits to and from the places of a mask in a few cycles, as all with BMI2 do but AMD's
/// first two Zen designs, which take hundreds.
bool moves_bits_fast() {
    return __builtin_cpu_supports("bmi2") && !__builtin_cpu_is("znver1") && !__builtin_cpu_is("znver2");
}
#endif

/// Each way of finding stretches that this processor can run, the fastest first: in any bytes, or in UTF-8, where
/// every character is as long as its first byte says.
template <bool utf8>
std::span<const StretchFinder> stretch_finders() {
    static const std::vector<StretchFinder> finders = [] {
        std::vector<StretchFinder> found;
#if defined(__x86_64__)
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt")) {
            if (moves_bits_fast() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"))
                found.push_back(stretch_end_by_sixty_four_counting<utf8>);
            if (moves_bits_fast())
                found.push_back(stretch_end_by_thirty_two_counting<utf8>);
            found.push_back(stretch_end_by_thirty_two<utf8>);
        }
#endif
        found.push_back(stretch_end<classes_by_sixteen, false, utf8>);
        return found;
    }();
    return finders;
}

/// One pass over a document that follows every reading of its escapes at once, as `escapes_may_spell` counts them.
/// Only the positions where some reading may take a step are visited, so that the pass passes over plain text as fast
/// as it reads it.
class Readings {
public:
    Readings(std::string_view document, std::span<const std::string_view> words,
             StretchFinder find_stretch = stretch_finders<false>().front())
        : text_(reinterpret_cast<const unsigned char*>(document.data()), document.size()), spelling_(words),
          starts_(text_, spelling_), find_stretch_(find_stretch) {}

    /// How many bytes stretches have passed.
    std::size_t passed() const { return passed_; }

    bool spell() {
        while (at_ < text_.size()) {
            const unsigned char byte = text_[at_];
            std::uint64_t states = spelling_.begun() | std::exchange(next_, 0);
            if (pending_ & 1)
                states |= std::exchange(ahead_[at_ % window], 0);
            if (over_space_ != 0 && !is_white_space(static_cast<char>(byte)))
                states |= std::exchange(over_space_, 0);
            if (byte == '\\') {
                if (step_from_backslash(states))
                    return true;
            } else {
                next_ = spelling_.after(states, byte);
                if (spelling_.spells(next_))
                    return true;
            }
            move_on();
        }
        return false;
    }

private:
    /// A step takes a reading at most 34 bytes further, an escape of eight digits of four bytes each; only the step
    /// over the white space after a backslash goes further, and it is carried in `over_space_`.
    static constexpr std::size_t window = 64;
    static constexpr std::size_t most_digits = 8;
    /// The bytes that the digits of an escape that `follow_escapes` follows may take: eight of four bytes each.
    static constexpr std::size_t window_digits = 32;

    enum class Run : std::uint8_t {
        /// A reading has spelt a word.
        Spelt,
        /// The run has been followed, and the readings after it left for the position after it.
        Left,
        /// The escape at the position begins no run.
        None,
    };

    /// Takes every step that a reading in `states` may take from the backslash at `at_`; true once one of them spells
    /// a word.
    bool step_from_backslash(std::uint64_t states) {
        // Where no reading is under way, a stretch of escapes is passed as far as none can spell a word in it.
        if (pending_ >> 1 == 0 && states == spelling_.begun() && at_ >= stretch_from_) {
            const auto [end, stopped] = find_stretch_(text_, spelling_, at_);
            stretch_from_ = std::max(stopped, at_ + 64);
            if (end > at_) {
                passed_ += end - at_;
                leave(end, 0);
                return false;
            }
        }
        // A run of escapes, as a document written in escapes holds, is followed from one backslash to the next, where
        // no reading waits ahead.
        if (pending_ >> 1 == 0) {
            switch (follow_escapes(states)) {
            case Run::Spelt:
                return true;
            case Run::Left:
                return false;
            case Run::None:
                break;
            }
        }
        if (at_ + 1 == text_.size())
            return false;
        std::size_t digits = 0;
        switch (text_[at_ + 1]) {
        // A backslash before white space may stand for nothing, up to the next character of another kind.
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            over_space_ |= states;
            return false;
        // They stand for control characters, a quote and a backslash, none of which a word holds.
        case 'b':
        case 't':
        case 'n':
        case 'f':
        case 'r':
        case '"':
        case '\\':
            return false;
        case 'x':
            digits = 2;
            break;
        case 'u':
            digits = 4;
            break;
        case 'U':
            digits = 8;
            break;
        default:
            return reach(end_of(at_ + 1), spelling_.after_any(states));
        }
        const std::size_t from = at_ + 2;
        if (const auto code = hex_value(from, digits))
            return reach(from + digits, spelling_.after(states, *code < 0x80 ? *code : 0));
        // A reader may count the digits in characters or in UTF-16 units, and take any character for one.
        const std::uint64_t any = spelling_.after_any(states);
        bool spelt = false;
        for (std::size_t end = from; digits > 0; --digits)
            spelt |= reach(end = end_of(end), any);
        return spelt;
    }

    /// Follows the escapes from the backslash at `at_`, with readings `states` there, one after another for as long as
    /// each begins where the one before ends and its digits are of the kinds that such runs hold: ASCII hexadecimal
    /// digits, which make one character; or digits that make any character, either below "A" but "-" and not all
    /// decimal digits of ASCII, or some beyond ASCII, as Unicode's other decimal digits and the fullwidth letters are.
    /// No reading that begins inside such an escape goes on, nor one that an escape of the second kind leaves before
    /// the end of its digits, so that no position inside needs a visit. A character between two escapes from which no
    /// reading goes on ends every reading. The readings that the last escape brings to the position after it are left
    /// there, as those that a plain character brings. It is kept out of line, where the registers are its own.
    [[gnu::noinline]] Run follow_escapes(std::uint64_t states) {
        const std::uint64_t begun = spelling_.begun();
        for (std::size_t at = at_;;) {
            // The digits are read from a window of bytes that must lie inside the text, and so must the two bytes
            // after it, which may follow the escape.
            if (text_.size() - at < 2 + window_digits + 2)
                return at == at_ ? Run::None : leave(at, states & ~begun);
            const std::size_t digits = spelling_.wild_digits(text_[at + 1]);
            const std::optional<Escape> escape = digits == 0 ? std::nullopt : escape_of(at + 2, digits);
            if (!escape)
                return at == at_ ? Run::None : leave(at, states & ~begun);
            const std::uint64_t arriving =
                escape->character ? spelling_.after(states, *escape->character) : spelling_.after_any(states);
            if (spelling_.spells(arriving)) [[unlikely]]
                return Run::Spelt;
            at = escape->end;
            if (text_[at] == '\\') {
                states = begun | arriving;
                continue;
            }
            // A byte from which no reading goes on, as a space between words, ends every reading.
            if (spelling_.goes_on(~std::uint64_t{0}, text_[at]) || text_[at + 1] != '\\')
                return leave(at, arriving);
            states = begun;
            ++at;
        }
    }

    /// What an escape that `follow_escapes` follows stands for, and where it ends.
    struct Escape {
        /// Its character, 0 for one beyond ASCII; nothing where it may stand for any.
        std::optional<unsigned char> character;
        std::size_t end;
    };

    /// The escape whose `digits` digits begin at `from`, where they are of the kinds that `follow_escapes` follows.
    std::optional<Escape> escape_of(std::size_t from, std::size_t digits) {
        std::uint64_t eight = 0;
        std::memcpy(&eight, text_.data() + from, sizeof eight);
        // The bytes past the digits, the word's high ones on the little-endian machines that run the launcher, are
        // made "0", which is a decimal digit and below "A" alike.
        static_assert(std::endian::native == std::endian::little);
        const std::uint64_t taken = digits == most_digits ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * digits) - 1;
        if ((eight & taken & high_bits) != 0)
            return escape_beyond_ascii(from, digits);
        const std::uint64_t padded = (eight & taken) | (~taken & each_byte * '0');
        const std::uint64_t decimal = within(padded, '0', '9');
        const std::uint64_t letter = within(padded | each_byte * 0x20, 'a', 'f');
        if ((decimal | letter) == high_bits) {
            // A reading may begin at a hexadecimal letter.
            if (letter != 0 && spelling_.begins_with_hexadecimal_letter())
                return std::nullopt;
            // The value of each digit, a byte each, the first digit's the lowest byte.
            const std::uint64_t values = (padded & each_byte * 0x0f) + (letter >> 7) * 9;
            const auto value_at = [&](std::size_t digit) { return values >> 8 * digit & 0xff; };
            const std::uint64_t above = values & ((std::uint64_t{1} << 8 * (digits - 2)) - 1);
            const bool ascii = above == 0 && value_at(digits - 2) < 8;
            return Escape{static_cast<unsigned char>(ascii ? value_at(digits - 2) << 4 | value_at(digits - 1) : 0),
                          from + digits};
        }
        if (!below_letters(padded))
            return std::nullopt;
        return Escape{std::nullopt, from + digits};
    }

    /// The escape whose `digits` digits begin at `from` with some beyond ASCII, where none is a letter: where each
    /// character is as long as its first byte says, within `window_digits` bytes.
    std::optional<Escape> escape_beyond_ascii(std::size_t from, std::size_t digits) {
        // Runs mostly repeat one escape, or a few.
        if (shape_.matches(text_, from, digits))
            return Escape{std::nullopt, from + shape_.size};
        using base::bytes::Signed;
        const Signed blocks[2] = {base::bytes::load(text_.data() + from), base::bytes::load(text_.data() + from + 16)};
        const auto bits = [&](auto find) { return base::bytes::bits_of(blocks, find); };
        // As signed numbers, the continuations 0x80 to 0xbf are those below -64, and the first bytes of sequences of
        // two, three and four bytes or more are the negative ones from -64, -32 and -16 on.
        const std::uint64_t beyond = bits([](Signed b) { return b < 0; });
        const std::uint64_t continuations = bits([](Signed b) { return b < -64; });
        // The digits end where the character after the last begins, at most right after the window.
        std::uint64_t starts = ~continuations & ((std::uint64_t{1} << window_digits) - 1);
        starts |= std::uint64_t{1} << window_digits;
        for (std::size_t digit = 0; digit < digits; ++digit)
            starts &= starts - 1;
        if (starts == 0)
            return std::nullopt;
        const auto size = static_cast<std::size_t>(std::countr_zero(starts));
        const std::uint64_t inside = (std::uint64_t{1} << size) - 1;
        const std::uint64_t firsts = beyond & ~continuations & inside;
        const std::uint64_t from_three = firsts & bits([](Signed b) { return b >= -32; });
        const std::uint64_t from_four = firsts & bits([](Signed b) { return b >= -16; });
        const std::uint64_t called = firsts << 1 | from_three << 2 | from_four << 3;
        const std::uint64_t others = bits([](Signed b) { return b >= 'A' || b == '-'; });
        if (called != (continuations & inside) || (others & inside) != 0)
            return std::nullopt;
        shape_.take(text_, from, size, digits);
        return Escape{std::nullopt, from + size};
    }

    /// The digits of the last escape beyond ASCII that `escape_beyond_ascii` took, as far as they tell where the
    /// characters that they make end and that none is a letter: of each byte beyond ASCII, the high bits that tell
    /// whether it begins a sequence and of how many bytes; of ASCII, every bit. Digits of this shape are as many
    /// characters in as many bytes, and digits of the same kind.
    struct Shape {
        static constexpr std::size_t most_words = window_digits / 8;
        std::size_t digits = 0;
        std::size_t size = 0;
        std::size_t words = 0;
        std::array<std::uint64_t, most_words> bits{};
        /// Of each word, the bytes that the digits take.
        std::array<std::uint64_t, most_words> taken{};

        static std::uint64_t of(std::span<const unsigned char> text, std::size_t at) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, text.data() + at, sizeof eight);
            return eight & ~(((eight & high_bits) >> 7) * 0x0f);
        }

        bool matches(std::span<const unsigned char> text, std::size_t from, std::size_t count) const {
            if (count != digits)
                return false;
            std::uint64_t differ = 0;
            for (std::size_t word = 0; word < words; ++word)
                differ |= (of(text, from + 8 * word) ^ bits[word]) & taken[word];
            return differ == 0;
        }

        void take(std::span<const unsigned char> text, std::size_t from, std::size_t bytes, std::size_t count) {
            size = bytes;
            words = (size + 7) / 8;
            for (std::size_t word = 0; word < words; ++word) {
                const std::size_t in_word = std::min(size - word * 8, std::size_t{8});
                taken[word] = in_word == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << 8 * in_word) - 1;
                bits[word] = of(text, from + 8 * word) & taken[word];
            }
            digits = count;
        }
    };

    /// Leaves `arriving` for the position `at`, after a run of escapes.
    Run leave(std::size_t at, std::uint64_t arriving) {
        at_ = at - 1;
        next_ = arriving;
        pending_ = 0;
        return Run::Left;
    }

    /// Where the character from `at` on ends, or the document's end.
    std::size_t end_of(std::size_t at) const {
        return at < text_.size() ? std::min(at + sequence_length(static_cast<char>(text_[at])), text_.size())
                                 : text_.size();
    }

    /// Notes that readings in `states` reach `end`, where they are kept only if they may go on; true where one has
    /// spelt a word.
    bool reach(std::size_t end, std::uint64_t states) {
        if (end < text_.size() && spelling_.goes_on(states, text_[end]))
            keep(end, states);
        return spelling_.spells(states);
    }

    void keep(std::size_t end, std::uint64_t states) {
        ahead_[end % window] |= states;
        pending_ |= std::uint64_t{1} << (end - at_);
    }

    /// Steps to the next position, or where no reading is under way, past every position where none begins.
    void move_on() {
        std::size_t to = at_ + 1;
        if (next_ == 0 && over_space_ == 0) {
            const std::size_t reached = pending_ >> 1 == 0 ? text_.size() : at_ + 1 + std::countr_zero(pending_ >> 1);
            if (reached > to)
                to = std::min(reached, starts_.from(to));
        }
        pending_ = to - at_ < window ? pending_ >> (to - at_) : 0;
        at_ = to;
    }

    /// The number that `digits` ASCII hexadecimal digits from `at` on make, if they are there.
    std::optional<std::uint32_t> hex_value(std::size_t at, std::size_t digits) const {
        if (text_.size() - at < digits)
            return std::nullopt;
        std::uint32_t value = 0;
        for (const unsigned char digit : text_.subspan(at, digits)) {
            const int digit_value = hex_digit_value(static_cast<char>(digit));
            if (digit_value < 0)
                return std::nullopt;
            value = value << 4 | static_cast<std::uint32_t>(digit_value);
        }
        return value;
    }

    std::span<const unsigned char> text_;
    Spelling spelling_;
    Starts starts_;
    std::size_t at_ = 0;
    /// The readings that the plain character before brings here, kept apart from `ahead_`, since most are such.
    std::uint64_t next_ = 0;
    /// By position, modulo the window: the readings that steps taken so far have brought there.
    std::array<std::uint64_t, window> ahead_{};
    /// Which positions from `at_` on have readings in `ahead_`, `at_` itself first.
    std::uint64_t pending_ = 0;
    /// The readings that a backslash before white space carries to the next character of another kind.
    std::uint64_t over_space_ = 0;
    Shape shape_;
    StretchFinder find_stretch_;
    /// Where a stretch may be tried again, past the one that the last could not pass.
    std::size_t stretch_from_ = 0;
    std::size_t passed_ = 0;
};

} // namespace

bool escapes_may_spell(std::string_view document, std::span<const std::string_view> words) {
    return Readings(document, words).spell();
}

bool escapes_may_spell_in_utf8(std::string_view document, std::span<const std::string_view> words) {
    return Readings(document, words, stretch_finders<true>().front()).spell();
}

std::vector<bool> escapes_may_spell_each_way(std::string_view document, std::span<const std::string_view> words,
                                             Encoding encoding) {
    std::vector<bool> answers;
    for (const StretchFinder find_stretch :
         encoding == Encoding::Utf8 ? stretch_finders<true>() : stretch_finders<false>())
        answers.push_back(Readings(document, words, find_stretch).spell());
    return answers;
}

std::vector<std::size_t> escapes_passed_at_once_each_way(std::string_view document,
                                                         std::span<const std::string_view> words, Encoding encoding) {
    std::vector<std::size_t> passed;
    for (const StretchFinder find_stretch :
         encoding == Encoding::Utf8 ? stretch_finders<true>() : stretch_finders<false>()) {
        Readings readings(document, words, find_stretch);
        (void)readings.spell();
        passed.push_back(readings.passed());
    }
    return passed;
}

} // namespace game::addon_formats
