#pragma once

#include "base/http.h"
#include "game/cancel.h"

/// What the in-memory fetch and the file download share.
namespace game::download {

/// Attempts are numbered from 0.
inline constexpr int last_attempt = 2;

/// The pause after a failed attempt: 500 ms after the first, then twice as long.
Result<void> backoff(int attempt, const Cancel& cancel);

inline bool worth_retrying(const Error& error, int attempt) {
    return error.kind == ErrorKind::Network && attempt < last_attempt;
}

std::unexpected<Error> network_error(std::string_view description);
std::unexpected<Error> transfer_error(const base::http::Error& error, const Cancel& cancel);

} // namespace game::download
