#include "base/json_record.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <algorithm>

namespace json {
namespace {

std::string describe(const Value& value) {
    if (value.as_string())
        return "a string";
    if (value.as_array())
        return "a sequence";
    if (value.as_object())
        return "a map";
    return fmt::format("`{}`", compact(value));
}

} // namespace

std::unexpected<Error> mismatch(const Value& found, std::string_view expected) {
    return std::unexpected(Error{fmt::format("found {}, expected {}", describe(found), expected)});
}

Result<bool> Codec<bool>::read(const Value& value) {
    if (const auto flag = value.as_bool())
        return *flag;
    return mismatch(value, "a boolean");
}

Result<double> Codec<double>::read(const Value& value) {
    if (const auto number = value.as_double())
        return *number;
    return mismatch(value, "a number");
}

Result<std::string> Codec<std::string>::read(const Value& value) {
    if (const auto text = value.as_string())
        return std::string(*text);
    return mismatch(value, "a string");
}

Result<std::filesystem::path> Codec<std::filesystem::path>::read(const Value& value) {
    if (const auto text = value.as_string())
        return std::filesystem::path(*text);
    return mismatch(value, "path string");
}

namespace detail {

RecordReader::RecordReader(const Record& record, const Value& value) : record_(record), value_(value) {
    if (!value.as_object() && !(value.as_array() && record.array_form == ArrayForm::Accept))
        error_ = mismatch(value, fmt::format("struct {}", record.name)).error();
}

const Value* RecordReader::next(std::string_view key, bool defaulted, bool is_optional) {
    const std::size_t position = keys_.size();
    keys_.push_back(key);
    if (error_)
        return nullptr;

    const Object* object = value_.as_object();
    const Value* field = object ? object->find(key) : nullptr;
    if (position < value_.items().size())
        field = &value_.items()[position];
    // The array form has no keys to leave out, so there even an optional field needs its null.
    if (!field && !defaulted && !(object && is_optional))
        error_ = Error{fmt::format("missing field `{}` of struct {}", key, record_.name)};
    return field;
}

void RecordReader::fail_in(std::string_view key, const Error& error) {
    error_ = Error{fmt::format("`{}`: {}", key, error.message)};
}

Result<void> RecordReader::finish() {
    if (error_)
        return std::unexpected(*error_);
    if (value_.items().size() > keys_.size())
        return mismatch(value_, fmt::format("struct {} with {} elements", record_.name, keys_.size()));
    if (value_.as_object() && record_.unknown_keys == UnknownKeys::Refuse) {
        for (const auto& [key, member] : *value_.as_object()) {
            if (std::ranges::find(keys_, key) == keys_.end())
                return std::unexpected(Error{fmt::format("unknown field `{}` of struct {}", key, record_.name)});
        }
    }
    return {};
}

bool is_empty(const Value& value) {
    return value.is_null() || value == false || value == "" || value == Array() || value == Object();
}

Result<std::size_t> variant_index(const Value& value, std::span<const std::string_view> names) {
    const auto text = value.as_string();
    if (!text)
        return mismatch(value, "variant identifier");
    const auto name = std::ranges::find(names, *text);
    if (name == names.end())
        return std::unexpected(Error{fmt::format("unknown variant, expected one of `{}`", fmt::join(names, "`, `"))});
    return name - names.begin();
}

} // namespace detail
} // namespace json
