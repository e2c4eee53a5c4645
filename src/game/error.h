#pragma once

#include "base/try.h"

#include <fmt/format.h>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace json {
struct Error;
}

namespace game {

namespace fs = std::filesystem;

enum class ErrorKind : std::uint8_t {
    Cancelled,
    Network,
    Integrity,
    NoSpace,
    Invalid,
    Io,
    Busy,
    Java,
    TavrelSession,
    AuthService,
    ConnectionAuth,
    GameConfiguration,
    Process,
};

/// The enumerator's own name, for logs.
std::string_view name(ErrorKind kind);

/// The failure of any game work.
struct Error {
    ErrorKind kind;
    /// A Russian sentence that is shown to the player as it stands.
    std::string message;

    Error(ErrorKind kind, std::string message) : kind(kind), message(std::move(message)) {}

    // Implicit, so that TRY passes on the failures of the file system and of the JSON reader.
    Error(std::error_code io_error);
    Error(const json::Error& json_error);

    static Error invalid(std::string message) { return {ErrorKind::Invalid, std::move(message)}; }
    static Error archive(std::string_view description);

    bool operator==(const Error&) const = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

/// `return fail(ErrorKind::Busy, "…{}…", value);`
template <class... Args>
std::unexpected<Error> fail(ErrorKind kind, fmt::format_string<Args...> message, Args&&... args) {
    return std::unexpected(Error(kind, fmt::format(message, std::forward<Args>(args)...)));
}

/// The commonest failure: `fail` with the kind `Invalid`.
template <class... Args>
std::unexpected<Error> invalid(fmt::format_string<Args...> message, Args&&... args) {
    return fail(ErrorKind::Invalid, message, std::forward<Args>(args)...);
}

} // namespace game
