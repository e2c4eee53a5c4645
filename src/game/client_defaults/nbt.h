#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Just enough of the game's binary NBT format to edit a server list. A tag keeps its name and payload as the bytes
/// that were read, so whatever is not changed is written back exactly.
namespace game::nbt {

enum class Type : std::uint8_t {
    End,
    Byte,
    Short,
    Int,
    Long,
    Float,
    Double,
    ByteArray,
    String,
    List,
    Compound,
    IntArray,
    LongArray,
};

/// The tags of a compound, in their order. Setting a key replaces its tag in place or adds one at the end.
class Compound {
public:
    /// Takes one compound's payload off the front of `bytes`; nothing when it is malformed.
    static std::optional<Compound> take(std::string_view& bytes);
    std::string encode() const;

    /// Each gives nothing when the key is missing or has another type.
    std::optional<std::uint8_t> byte(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;

    /// A missing key is an empty list; anything but a list of compounds gives nothing.
    std::optional<std::vector<Compound>> compounds(std::string_view key) const;

    void set_byte(std::string_view key, std::uint8_t value);
    /// `value` is UTF-8 of a few hundred bytes at most.
    void set_string(std::string_view key, std::string_view value);
    void set_compounds(std::string_view key, const std::vector<Compound>& items);

private:
    struct Tag {
        Type type;
        std::string name;
        std::string payload;
    };

    /// Of several tags with one name the game reads the last, and so does this.
    const Tag* find(std::string_view key) const;
    void set(Tag tag);

    std::vector<Tag> tags_;
};

/// An uncompressed file: one named compound.
struct Document {
    /// As stored, in modified UTF-8.
    std::string root_name;
    Compound root;

    /// Nothing unless `bytes` are exactly one well-formed document.
    static std::optional<Document> decode(std::string_view bytes);
    std::string encode() const;
};

} // namespace game::nbt
