#include "game/error.h"

#include "base/json.h"
#include "platform/file_names.h"

#include <fmt/format.h>

#include <array>

namespace game {

std::string_view name(ErrorKind kind) {
    constexpr std::array names{
        "Cancelled", "Network",       "Integrity",   "NoSpace",        "Invalid",           "Io",     "Busy",
        "Java",      "TavrelSession", "AuthService", "ConnectionAuth", "GameConfiguration", "Process"};
    return names.at(std::to_underlying(kind));
}

Error::Error(std::error_code io_error)
    : kind(io_error == std::errc::no_space_on_device ? ErrorKind::NoSpace : ErrorKind::Io),
      message(fmt::format("Ошибка файлов: {}", platform::error_text(io_error))) {}

Error::Error(const json::Error& json_error)
    : kind(ErrorKind::Invalid), message(fmt::format("Некорректные метаданные: {}", json_error.message)) {}

Error Error::archive(std::string_view description) {
    return invalid(fmt::format("Ошибка архива: {}", description));
}

} // namespace game
