#pragma once

#include <concepts>
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

/// Free-form JSON. For documents with a fixed shape see json_record.h.
namespace json {

/// What is wrong with a document. It never quotes a text value, which could be a secret.
struct Error {
    std::string message;
};

template <class T>
using Result = std::expected<T, Error>;

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;

/// The members of an object, sorted by key unless they were put in with `append`.
class Object {
public:
    Object();
    Object(std::initializer_list<Member> members);

    const Value* find(std::string_view key) const;
    Value* find(std::string_view key);

    /// Adds or replaces a member.
    void set(std::string key, Value value);
    void erase(std::string_view key);

    /// Adds a member after all others; this is how records keep their declared order.
    void append(std::string key, Value value);

    std::size_t size() const;
    std::vector<Member>::const_iterator begin() const;
    std::vector<Member>::const_iterator end() const;

    bool operator==(const Object& other) const;

private:
    friend class Value;
    std::vector<Member> members_;
};

/// Any JSON value. Accessors convert nothing: 21.0, -1 and "21" are not unsigned numbers.
class Value {
public:
    using Data = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object>;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(std::same_as<bool> auto flag) : data_(flag) {}
    Value(double number) : data_(number) {}
    Value(const char* text) : data_(std::string(text)) {}
    Value(std::string_view text) : data_(std::string(text)) {}
    Value(std::string text) : data_(std::move(text)) {}
    Value(Array items) : data_(std::move(items)) {}
    Value(Object members) : data_(std::move(members)) {}

    template <std::integral Integer, std::enable_if_t<!std::same_as<Integer, bool>, int> = 0>
    Value(Integer number)
        : data_(std::cmp_less(number, 0) ? Data(static_cast<std::int64_t>(number))
                                         : Data(static_cast<std::uint64_t>(number))) {}

    bool is_null() const { return std::holds_alternative<std::nullptr_t>(data_); }
    std::optional<bool> as_bool() const;
    std::optional<std::uint64_t> as_unsigned() const;
    std::optional<std::int64_t> as_signed() const;
    /// Any number, whole or not.
    std::optional<double> as_double() const;
    std::optional<std::string_view> as_string() const;
    const Array* as_array() const { return std::get_if<Array>(&data_); }
    Array* as_array() { return std::get_if<Array>(&data_); }
    const Object* as_object() const { return std::get_if<Object>(&data_); }
    Object* as_object() { return std::get_if<Object>(&data_); }

    /// The member `key`; null when there is none or this is no object, so look-ups can be chained.
    const Value& operator[](std::string_view key) const;

    /// The items; none when this is no array.
    const Array& items() const;

    /// Overwrites every text value inside with zeros. For documents that carry secrets.
    void wipe();

    const Data& data() const { return data_; }
    bool operator==(const Value& other) const;

private:
    Data data_;
};

enum class RepeatedKeys {
    Refuse,
    /// For other people's files, which their own readers accept this way.
    KeepLast,
};

/// Parses exactly one document, nested at most 128 deep.
Result<Value> parse(std::string_view text, RepeatedKeys repeated_keys = RepeatedKeys::Refuse);

/// One line without spaces.
std::string compact(const Value& value);

/// Indented by two spaces, without a final newline.
std::string pretty(const Value& value);

} // namespace json
