#include "game/download/retry.h"

namespace game::download {

Result<void> backoff(int attempt, const Cancel& cancel) {
    return cancel.sleep(std::chrono::milliseconds(500 << attempt));
}

std::unexpected<Error> network_error(std::string_view description) {
    return fail(ErrorKind::Network, "Не удалось получить файл по сети: {}", description);
}

std::unexpected<Error> transfer_error(const base::http::Error& error, const Cancel& cancel) {
    if (auto running = cancel.check(); !running)
        return std::unexpected(std::move(running).error());
    if (error.kind == base::http::Error::Kind::TooLarge)
        return invalid("Слишком большой файл метаданных.");
    return network_error(error.message);
}

} // namespace game::download
