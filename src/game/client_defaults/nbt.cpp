#include "game/client_defaults/nbt.h"

#include "base/text.h"

#include <algorithm>

namespace game::nbt {

namespace {

/// The game's own limit.
constexpr int max_depth = 512;

/// Consumes big-endian data. After the first fault it stays failed and yields zeros, which end every compound.
class Reader {
public:
    explicit Reader(std::string_view bytes) : rest_(bytes) {}

    bool ok() const { return ok_; }
    std::string_view rest() const { return rest_; }

    Type type() { return static_cast<Type>(number(1)); }
    std::string_view string() { return take(number(2)); }
    std::uint64_t count() { return number(4); }

    std::string_view payload(Type type) {
        const std::string_view start = rest_;
        skip(type, 0);
        return start.substr(0, start.size() - rest_.size());
    }

private:
    void fail() {
        ok_ = false;
        rest_ = {};
    }

    std::string_view take(std::uint64_t size) {
        if (size > rest_.size())
            fail();
        const std::string_view taken = rest_.substr(0, size);
        rest_.remove_prefix(taken.size());
        return taken;
    }

    std::uint64_t number(std::size_t size) {
        std::uint64_t value = 0;
        for (const char byte : take(size))
            value = value << 8 | static_cast<std::uint8_t>(byte);
        return value;
    }

    void skip(Type type, int depth) {
        if (depth > max_depth)
            fail();
        else if (type == Type::List)
            skip_list(depth);
        else if (type == Type::Compound)
            skip_compound(depth);
        else
            take(data_size(type));
    }

    void skip_list(int depth) {
        const Type item = type();
        for (std::uint64_t left = count(); left > 0 && ok_; --left)
            skip(item, depth + 1);
    }

    void skip_compound(int depth) {
        for (Type member = type(); member != Type::End; member = type()) {
            string();
            skip(member, depth + 1);
        }
    }

    /// For a tag that holds no other tags. Consumes its length, if it has one.
    std::uint64_t data_size(Type type) {
        switch (type) {
        case Type::Byte:
            return 1;
        case Type::Short:
            return 2;
        case Type::Int:
        case Type::Float:
            return 4;
        case Type::Long:
        case Type::Double:
            return 8;
        case Type::String:
            return number(2);
        case Type::ByteArray:
            return count();
        case Type::IntArray:
            return count() * 4;
        case Type::LongArray:
            return count() * 8;
        default:
            fail();
            return 0;
        }
    }

    std::string_view rest_;
    bool ok_ = true;
};

std::string big_endian(std::uint64_t value, int size) {
    std::string bytes;
    for (int shift = 8 * (size - 1); shift >= 0; shift -= 8)
        bytes += static_cast<char>(value >> shift);
    return bytes;
}

std::string with_length(std::string_view bytes) {
    return big_endian(bytes.size(), 2).append(bytes);
}

/// Java's encoding of text: each UTF-16 unit as if it were a character, and NUL in two bytes.
std::string modified_utf8(std::string_view text) {
    std::string bytes;
    const auto continuation = [](int bits) { return static_cast<char>(0x80 | (bits & 0x3F)); };
    for (const char16_t unit : base::text::to_utf16(text)) {
        if (unit != 0 && unit < 0x80)
            bytes += static_cast<char>(unit);
        else if (unit < 0x800)
            bytes += {static_cast<char>(0xC0 | unit >> 6), continuation(unit)};
        else
            bytes += {static_cast<char>(0xE0 | unit >> 12), continuation(unit >> 6), continuation(unit)};
    }
    return bytes;
}

std::string from_modified_utf8(std::string_view bytes) {
    std::u16string units;
    for (const unsigned char byte : bytes) {
        if (byte >> 6 == 0b10 && !units.empty())
            units.back() = units.back() << 6 | (byte & 0x3F);
        else
            units += static_cast<char16_t>(byte < 0x80 ? byte : byte & (byte < 0xE0 ? 0x1F : 0x0F));
    }
    return base::text::from_utf16(units);
}

} // namespace

std::optional<Compound> Compound::take(std::string_view& bytes) {
    Reader reader(bytes);
    Compound compound;
    for (Type type = reader.type(); type != Type::End; type = reader.type()) {
        const std::string_view name = reader.string();
        compound.tags_.push_back({type, std::string(name), std::string(reader.payload(type))});
    }
    if (!reader.ok())
        return std::nullopt;
    bytes = reader.rest();
    return compound;
}

std::string Compound::encode() const {
    std::string bytes;
    for (const Tag& tag : tags_)
        bytes += static_cast<char>(tag.type) + with_length(tag.name) + tag.payload;
    return bytes + static_cast<char>(Type::End);
}

std::optional<std::uint8_t> Compound::byte(std::string_view key) const {
    const Tag* tag = find(key);
    if (!tag || tag->type != Type::Byte)
        return std::nullopt;
    return tag->payload.front();
}

std::optional<std::string> Compound::string(std::string_view key) const {
    const Tag* tag = find(key);
    if (!tag || tag->type != Type::String)
        return std::nullopt;
    return from_modified_utf8(Reader(tag->payload).string());
}

std::optional<std::vector<Compound>> Compound::compounds(std::string_view key) const {
    std::vector<Compound> items;
    const Tag* tag = find(key);
    if (!tag)
        return items;
    Reader list(tag->payload);
    const Type item_type = list.type();
    if (tag->type != Type::List || (item_type != Type::Compound && item_type != Type::End))
        return std::nullopt;
    items.reserve(list.count());
    for (std::string_view rest = list.rest(); auto item = take(rest);)
        items.push_back(std::move(*item));
    return items;
}

void Compound::set_byte(std::string_view key, std::uint8_t value) {
    set({Type::Byte, std::string(key), big_endian(value, 1)});
}

void Compound::set_string(std::string_view key, std::string_view value) {
    set({Type::String, std::string(key), with_length(modified_utf8(value))});
}

void Compound::set_compounds(std::string_view key, const std::vector<Compound>& items) {
    std::string payload = static_cast<char>(Type::Compound) + big_endian(items.size(), 4);
    for (const Compound& item : items)
        payload += item.encode();
    set({Type::List, std::string(key), std::move(payload)});
}

const Compound::Tag* Compound::find(std::string_view key) const {
    const auto found = std::ranges::find(tags_.rbegin(), tags_.rend(), key, &Tag::name);
    return found == tags_.rend() ? nullptr : &*found;
}

void Compound::set(Tag tag) {
    if (const Tag* existing = find(tag.name))
        tags_[existing - tags_.data()] = std::move(tag);
    else
        tags_.push_back(std::move(tag));
}

std::optional<Document> Document::decode(std::string_view bytes) {
    Reader header(bytes);
    const Type type = header.type();
    const std::string_view name = header.string();
    std::string_view rest = header.rest();
    auto root = Compound::take(rest);
    if (type != Type::Compound || !root || !rest.empty())
        return std::nullopt;
    return Document{std::string(name), std::move(*root)};
}

std::string Document::encode() const {
    return static_cast<char>(Type::Compound) + with_length(root_name) + root.encode();
}

} // namespace game::nbt
