#include "game/addon_formats/archive.h"

#include "base/json.h"
#include "base/text.h"

#include <limits>
#include <optional>
#include <string>

namespace game::addon_formats {

using game::invalid;
using game::Result;

namespace {

/// The resource pack format of the game version that the launcher installs.
constexpr std::uint64_t game_format = 34;

/// The game reads a format as a whole number, so 75.0 is 75 and 34.9 is 34. Nothing for a negative number or for
/// anything that is no number.
std::optional<std::uint64_t> whole_part(const json::Value& number) {
    if (const auto whole = number.as_unsigned())
        return whole;
    const auto real = number.as_double();
    if (!real || *real < 0)
        return std::nullopt;
    return *real < 0x1p64 ? static_cast<std::uint64_t>(*real) : std::numeric_limits<std::uint64_t>::max();
}

/// The game asks of a range only that it is in order. Packs made for several versions begin theirs at 0.
Result<bool> range_has_game_format(const json::Value& first, const json::Value& last) {
    const std::optional<std::uint64_t> min = whole_part(first);
    const std::optional<std::uint64_t> max = whole_part(last);
    if (!min || !max || *max < 1 || *min > *max)
        return invalid("В pack.mcmeta неверный диапазон supported_formats.");
    return *min <= game_format && game_format <= *max;
}

/// The game's reader takes raw control characters inside strings, and descriptions hold line breaks as they were
/// typed; the strict reader gets them escaped. Nothing outside strings changes, so bad syntax stays bad.
std::string escape_controls_in_strings(std::string_view json) {
    constexpr std::string_view hex = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(json.size());
    bool in_string = false;
    for (std::size_t at = 0; at < json.size(); ++at) {
        const auto c = static_cast<unsigned char>(json[at]);
        if (in_string && c < 0x20) {
            escaped.append("\\u00").append(1, hex[c >> 4]).append(1, hex[c & 0xf]);
            continue;
        }
        escaped += json[at];
        // What follows a backslash stays as it is: a control character there is no escape that JSON has.
        if (in_string && c == '\\' && at + 1 < json.size())
            escaped += json[++at];
        else if (c == '"')
            in_string = !in_string;
    }
    return escaped;
}

/// Nothing for a value of a shape that the game does not know, which it reads as though there were none. Packs in the
/// wild list formats one by one, as in [15, 18, 20].
std::optional<Result<bool>> supports_game_format(const json::Value& formats) {
    if (const json::Array* range = formats.as_array(); range && range->size() == 2)
        return range_has_game_format((*range)[0], (*range)[1]);
    if (formats.as_object())
        return range_has_game_format(formats["min_inclusive"], formats["max_inclusive"]);
    if (formats.as_double())
        return range_has_game_format(formats, formats);
    return std::nullopt;
}

} // namespace

Result<bool> read_pack_mcmeta(std::string_view bytes) {
    if (bytes.starts_with(base::text::byte_order_mark))
        bytes.remove_prefix(base::text::byte_order_mark.size());
    const json::Value root = TRY(json::parse(escape_controls_in_strings(bytes), json::RepeatedKeys::KeepLast));

    const json::Value& pack = root["pack"];
    if (!pack.as_object())
        return invalid("В pack.mcmeta отсутствует описание ресурспака.");
    const json::Value& description = pack["description"];
    if (!description.as_string() && !description.as_array() && !description.as_object())
        return invalid("В pack.mcmeta отсутствует description.");
    const std::uint64_t format = whole_part(pack["pack_format"]).value_or(0);
    if (format < 1)
        return invalid("В pack.mcmeta отсутствует допустимый pack_format.");

    const json::Value* formats = pack.as_object()->find("supported_formats");
    if (auto supported = formats ? supports_game_format(*formats) : std::nullopt)
        return *std::move(supported);
    return format == game_format;
}

} // namespace game::addon_formats
