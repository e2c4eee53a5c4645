#include "game/addon_formats/archive.h"

#include "base/json.h"
#include "base/text.h"

#include <limits>

namespace appearance::archive {

using game::invalid;
using game::Result;

namespace {

/// The resource pack format of the game version that the launcher installs.
constexpr std::uint64_t game_format = 34;

/// The game reads a format as a whole number, so 75.0 is 75 and 34.9 is 34. Zero for anything that is no number.
std::uint64_t whole_part(const json::Value& number) {
    if (const auto whole = number.as_unsigned())
        return *whole;
    const double real = number.as_double().value_or(0);
    if (real <= 0)
        return 0;
    return real < 0x1p64 ? static_cast<std::uint64_t>(real) : std::numeric_limits<std::uint64_t>::max();
}

Result<bool> range_has_game_format(const json::Value& first, const json::Value& last) {
    const std::uint64_t min = whole_part(first);
    const std::uint64_t max = whole_part(last);
    if (min < 1 || min > max)
        return invalid("В pack.mcmeta неверный диапазон supported_formats.");
    return min <= game_format && game_format <= max;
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
    const json::Value root = TRY(json::parse(bytes, json::RepeatedKeys::KeepLast));

    const json::Value& pack = root["pack"];
    if (!pack.as_object())
        return invalid("В pack.mcmeta отсутствует описание ресурспака.");
    const json::Value& description = pack["description"];
    if (!description.as_string() && !description.as_array() && !description.as_object())
        return invalid("В pack.mcmeta отсутствует description.");
    const std::uint64_t format = whole_part(pack["pack_format"]);
    if (format < 1)
        return invalid("В pack.mcmeta отсутствует допустимый pack_format.");

    const json::Value* formats = pack.as_object()->find("supported_formats");
    if (auto supported = formats ? supports_game_format(*formats) : std::nullopt)
        return *std::move(supported);
    return format == game_format;
}

} // namespace appearance::archive
