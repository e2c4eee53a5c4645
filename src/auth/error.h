#pragma once

#include "base/try.h"

#include <expected>
#include <string>

namespace auth {

/// The failure of any account or profile work.
struct Error {
    /// "local" for a failure inside the launcher, "network" for one on the way, else the service's own code.
    std::string code;
    /// A Russian sentence that is fit to be shown to the player.
    std::string message;
    /// The service refused the session.
    bool unauthorized = false;

    static Error local(std::string message) { return {"local", std::move(message)}; }
    static Error network() { return {"network", "Сервер недоступен. Проверьте подключение и повторите попытку."}; }

    bool operator==(const Error&) const = default;
};

template <class T = void>
using Result = std::expected<T, Error>;

/// `return fail("…");` for a failure found inside the launcher.
inline std::unexpected<Error> fail(std::string message) {
    return std::unexpected(Error::local(std::move(message)));
}

} // namespace auth
