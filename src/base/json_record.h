#pragma once

#include "base/json.h"
#include "base/try.h"

#include <filesystem>
#include <map>
#include <span>

/// The strict reader and writer of JSON with a fixed shape. A struct becomes a record by describing itself:
///
///     struct PackFile {
///         std::string path;
///         std::optional<std::uint64_t> size;
///         Rule rule = Rule::Replace;
///
///         static constexpr json::Record json_record{"PackFile", json::UnknownKeys::Refuse};
///         static void json_fields(auto& self, auto& field) {
///             field("path", self.path);
///             field("size", self.size);
///             field("rule", self.rule, json::Presence::Defaulted);
///         }
///     };
///
/// An enum is stored by name when its namespace has a `json_names(Enum)` that returns the names in the order of its
/// values, which count from 0. Any other type needs a specialisation of `Codec`.
namespace json {

enum class UnknownKeys { Ignore, Refuse };

/// Whether a record may also arrive as the array of its field values in declared order.
enum class ArrayForm { Refuse, Accept };

enum class Presence {
    /// The key must be there, unless the field is a `std::optional`. An empty optional is written as null.
    Required,
    /// A missing key leaves the field at its initial value.
    Defaulted,
    /// As `Defaulted`, and not written while it is null, false, or an empty text, array or object.
    OmittedWhenEmpty,
};

struct Record {
    /// Appears in error messages.
    std::string_view name;
    UnknownKeys unknown_keys = UnknownKeys::Ignore;
    ArrayForm array_form = ArrayForm::Refuse;
};

/// Has `static Result<T> read(const Value&)` and `static Value write(const T&)`.
template <class T>
struct Codec;

template <class T>
Result<T> from_value(const Value& value) {
    return Codec<T>::read(value);
}

template <class T>
Value to_value(const T& object) {
    return Codec<T>::write(object);
}

template <class T>
Result<T> from_text(std::string_view text) {
    const Value value = TRY(parse(text));
    return from_value<T>(value);
}

/// The error for a value that is not of the `expected` shape.
std::unexpected<Error> mismatch(const Value& found, std::string_view expected);

namespace detail {

/// Hands out the values of one record's fields in declared order and keeps the first error.
class RecordReader {
public:
    RecordReader(const Record& record, const Value& value);

    template <class T>
    void operator()(std::string_view key, T& field, Presence presence = Presence::Required) {
        constexpr bool is_optional = requires {
            field = std::nullopt;
        };
        if (const Value* value = next(key, presence != Presence::Required, is_optional)) {
            if (auto read = from_value<T>(*value))
                field = std::move(*read);
            else
                fail_in(key, read.error());
        }
    }

    Result<void> finish();

private:
    const Value* next(std::string_view key, bool defaulted, bool is_optional);
    void fail_in(std::string_view key, const Error& error);

    const Record& record_;
    const Value& value_;
    std::vector<std::string_view> keys_;
    std::optional<Error> error_;
};

bool is_empty(const Value& value);
Result<std::size_t> variant_index(const Value& value, std::span<const std::string_view> names);

// clang-format off
template <class T>
concept DescribedRecord = requires { T::json_record; };

template <class T>
concept NamedEnum = requires(T value) { json_names(value); };
// clang-format on

} // namespace detail

template <>
struct Codec<Value> {
    static Result<Value> read(const Value& value) { return value; }
    static Value write(const Value& value) { return value; }
};

template <>
struct Codec<bool> {
    static Result<bool> read(const Value& value);
    static Value write(bool flag) { return flag; }
};

template <>
struct Codec<double> {
    static Result<double> read(const Value& value);
    static Value write(double number) { return number; }
};

template <>
struct Codec<std::string> {
    static Result<std::string> read(const Value& value);
    static Value write(const std::string& text) { return text; }
};

template <>
struct Codec<std::filesystem::path> {
    static Result<std::filesystem::path> read(const Value& value);
    static Value write(const std::filesystem::path& path) { return path.string(); }
};

template <std::integral T>
struct Codec<T> {
    static Result<T> read(const Value& value) {
        if (const auto number = value.as_unsigned(); number && std::in_range<T>(*number))
            return static_cast<T>(*number);
        if (const auto number = value.as_signed(); number && std::in_range<T>(*number))
            return static_cast<T>(*number);
        return mismatch(value, (std::is_signed_v<T> ? "i" : "u") + std::to_string(sizeof(T) * 8));
    }
    static Value write(T number) { return number; }
};

template <detail::NamedEnum T>
struct Codec<T> {
    static Result<T> read(const Value& value) {
        const std::size_t index = TRY(detail::variant_index(value, json_names(T{})));
        return static_cast<T>(index);
    }
    static Value write(T variant) { return json_names(variant)[static_cast<std::size_t>(variant)]; }
};

template <class T>
struct Codec<std::optional<T>> {
    static Result<std::optional<T>> read(const Value& value) {
        if (value.is_null())
            return std::optional<T>();
        T present = TRY(from_value<T>(value));
        return std::optional<T>(std::move(present));
    }
    static Value write(const std::optional<T>& value) { return value ? to_value(*value) : Value(); }
};

template <class T>
struct Codec<std::vector<T>> {
    static Result<std::vector<T>> read(const Value& value) {
        if (!value.as_array())
            return mismatch(value, "a sequence");
        std::vector<T> items;
        for (const auto& item : value.items()) {
            T read = TRY(from_value<T>(item));
            items.push_back(std::move(read));
        }
        return items;
    }
    static Value write(const std::vector<T>& items) {
        Array array;
        for (const auto& item : items)
            array.push_back(to_value(item));
        return array;
    }
};

template <class T, class Compare>
struct Codec<std::map<std::string, T, Compare>> {
    using Map = std::map<std::string, T, Compare>;
    static Result<Map> read(const Value& value) {
        if (!value.as_object())
            return mismatch(value, "a map");
        Map map;
        for (const auto& [key, member] : *value.as_object()) {
            T read = TRY(from_value<T>(member));
            map.emplace(key, std::move(read));
        }
        return map;
    }
    static Value write(const Map& map) {
        Object object;
        for (const auto& [key, member] : map)
            object.append(key, to_value(member));
        return object;
    }
};

template <detail::DescribedRecord T>
struct Codec<T> {
    static Result<T> read(const Value& value) {
        T record{};
        detail::RecordReader reader(T::json_record, value);
        T::json_fields(record, reader);
        TRY(reader.finish());
        return record;
    }
    static Value write(const T& record) {
        Object object;
        auto writer = [&](std::string_view key, const auto& field, Presence presence = Presence::Required) {
            Value value = to_value(field);
            if (presence != Presence::OmittedWhenEmpty || !detail::is_empty(value))
                object.append(std::string(key), std::move(value));
        };
        T::json_fields(record, writer);
        return object;
    }
};

} // namespace json
