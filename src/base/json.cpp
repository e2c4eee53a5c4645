#include "base/json.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <algorithm>
#include <map>

namespace json {
namespace {

constexpr std::size_t max_depth = 128;

Error error_at(std::string_view text, std::size_t offset, std::string_view what) {
    const auto before = text.substr(0, offset);
    const auto line = std::ranges::count(before, '\n') + 1;
    const auto column = before.size() - (before.rfind('\n') + 1);
    return {fmt::format("{} at line {} column {}", what, line, column)};
}

/// Builds a `Value` from the events of nlohmann's parser, whose own tree would swallow repeated keys.
class Builder {
public:
    Builder(std::string_view text, RepeatedKeys repeated_keys) : text_(text), repeated_keys_(repeated_keys) {}

    Result<Value> take() { return std::move(result_); }

    bool null() { return add(nullptr); }
    bool boolean(bool flag) { return add(flag); }
    bool number_integer(std::int64_t number) { return add(number); }
    bool number_unsigned(std::uint64_t number) { return add(number); }
    bool number_float(double number, const std::string&) { return add(number); }
    bool string(std::string& text) { return add(std::move(text)); }
    bool binary(nlohmann::json::binary_t&) { return false; }
    bool start_array(std::size_t) { return open(false); }
    bool start_object(std::size_t) { return open(true); }

    bool key(std::string& name) {
        if (repeated_keys_ == RepeatedKeys::Refuse && open_.back().members.contains(name))
            return fail({fmt::format("duplicate field `{}`", name)});
        open_.back().key = name;
        return true;
    }

    bool end_array() {
        Array items = std::move(open_.back().items);
        open_.pop_back();
        return add(std::move(items));
    }

    bool end_object() {
        Object object;
        for (auto& [name, value] : open_.back().members)
            object.append(name, std::move(value));
        open_.pop_back();
        return add(std::move(object));
    }

    bool parse_error(std::size_t offset, const std::string&, const nlohmann::json::exception&) {
        const auto what = complete_ ? "trailing characters" : offset > text_.size() ? "unexpected end" : "syntax error";
        return fail(error_at(text_, offset, what));
    }

private:
    struct Container {
        bool is_object = false;
        Array items;
        std::map<std::string, Value> members;
        std::string key;
    };

    bool open(bool is_object) {
        if (open_.size() == max_depth)
            return fail({"nesting is too deep"});
        open_.push_back({.is_object = is_object});
        return true;
    }

    bool add(Value value) {
        if (open_.empty()) {
            result_ = std::move(value);
            complete_ = true;
        } else if (auto& top = open_.back(); top.is_object) {
            top.members.insert_or_assign(top.key, std::move(value));
        } else {
            top.items.push_back(std::move(value));
        }
        return true;
    }

    bool fail(Error error) {
        result_ = std::unexpected(std::move(error));
        return false;
    }

    std::string_view text_;
    RepeatedKeys repeated_keys_;
    std::vector<Container> open_;
    Result<Value> result_;
    bool complete_ = false;
};

nlohmann::ordered_json printable(const Value& value) {
    struct {
        using Json = nlohmann::ordered_json;
        Json operator()(const Array& items) const {
            auto array = Json::array();
            for (const auto& item : items)
                array.push_back(printable(item));
            return array;
        }
        Json operator()(const Object& members) const {
            Json::object_t object;
            for (const auto& [key, member] : members)
                object.emplace_back(key, printable(member));
            return object;
        }
        Json operator()(const Json& scalar) const { return scalar; }
    } convert;
    return std::visit(convert, value.data());
}

std::string print(const Value& value, int indent) {
    return printable(value).dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class T>
std::optional<T> held(const Value::Data& data) {
    const T* value = std::get_if<T>(&data);
    return value ? std::optional(*value) : std::nullopt;
}

} // namespace

Object::Object() = default;

Object::Object(std::initializer_list<Member> members) {
    for (const auto& [key, value] : members)
        set(key, value);
}

const Value* Object::find(std::string_view key) const {
    const auto member = std::ranges::find(members_, key, &Member::first);
    return member == members_.end() ? nullptr : &member->second;
}

Value* Object::find(std::string_view key) {
    return const_cast<Value*>(std::as_const(*this).find(key));
}

void Object::set(std::string key, Value value) {
    if (Value* existing = find(key)) {
        *existing = std::move(value);
        return;
    }
    const auto later = std::ranges::find_if(members_, [&](const Member& member) { return member.first > key; });
    members_.emplace(later, std::move(key), std::move(value));
}

void Object::erase(std::string_view key) {
    std::erase_if(members_, [&](const Member& member) { return member.first == key; });
}

void Object::append(std::string key, Value value) {
    members_.emplace_back(std::move(key), std::move(value));
}

std::size_t Object::size() const {
    return members_.size();
}

std::vector<Member>::const_iterator Object::begin() const {
    return members_.begin();
}

std::vector<Member>::const_iterator Object::end() const {
    return members_.end();
}

bool Object::operator==(const Object& other) const {
    return size() == other.size() && std::ranges::all_of(members_, [&](const Member& member) {
               const Value* counterpart = other.find(member.first);
               return counterpart && *counterpart == member.second;
           });
}

std::optional<bool> Value::as_bool() const {
    return held<bool>(data_);
}

std::optional<std::uint64_t> Value::as_unsigned() const {
    return held<std::uint64_t>(data_);
}

std::optional<std::int64_t> Value::as_signed() const {
    if (const auto number = as_unsigned(); number && std::in_range<std::int64_t>(*number))
        return static_cast<std::int64_t>(*number);
    return held<std::int64_t>(data_);
}

std::optional<double> Value::as_double() const {
    if (const auto number = as_unsigned())
        return static_cast<double>(*number);
    if (const auto number = as_signed())
        return static_cast<double>(*number);
    return held<double>(data_);
}

std::optional<std::string_view> Value::as_string() const {
    const auto* text = std::get_if<std::string>(&data_);
    return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

const Value& Value::operator[](std::string_view key) const {
    static const Value null;
    const Value* member = as_object() ? as_object()->find(key) : nullptr;
    return member ? *member : null;
}

const Array& Value::items() const {
    static const Array none;
    return as_array() ? *as_array() : none;
}

void Value::wipe() {
    if (auto* text = std::get_if<std::string>(&data_)) {
        OPENSSL_cleanse(text->data(), text->size());
    } else if (auto* array = as_array()) {
        for (auto& item : *array)
            item.wipe();
    } else if (auto* object = as_object()) {
        for (auto& member : object->members_)
            member.second.wipe();
    }
}

bool Value::operator==(const Value& other) const {
    return data_ == other.data_;
}

Result<Value> parse(std::string_view text, RepeatedKeys repeated_keys) {
    // nlohmann would take a NUL for the end of the input and ignore whatever follows.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        return std::unexpected(error_at(text, nul + 1, "control character"));
    Builder builder(text, repeated_keys);
    nlohmann::json::sax_parse(text, &builder);
    return builder.take();
}

std::string compact(const Value& value) {
    return print(value, -1);
}

std::string pretty(const Value& value) {
    return print(value, 2);
}

} // namespace json
