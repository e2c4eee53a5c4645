#include "game/ipc/frame.h"

namespace game::ipc {

namespace {

constexpr std::size_t request_limit = 8192;
constexpr std::size_t reply_limit = 16384;

} // namespace

Result<std::string> read_frame(const platform::LocalSocket& connection, const Cancel& cancel) {
    const std::string header = TRY(connection.receive(4, cancel.token()));
    std::size_t length = 0;
    for (const char byte : header)
        length = length << 8 | static_cast<unsigned char>(byte);
    if (length == 0 || length > request_limit)
        return denied("Недопустимый размер IPC.");
    return TRY(connection.receive(length, cancel.token()));
}

Result<Challenge> read_request(const platform::LocalSocket& connection, const Cancel& cancel) {
    const std::string request = TRY(read_frame(connection, cancel));
    auto challenge = json::from_text<Challenge>(request);
    if (!challenge)
        return denied("Некорректный вызов IPC.");
    return std::move(*challenge);
}

Result<void> write_frame(const platform::LocalSocket& connection, std::string_view body, const Cancel& cancel) {
    if (body.size() > reply_limit)
        return denied("Слишком большой ответ Tavrel.");
    std::string frame;
    for (const int shift : {24, 16, 8, 0})
        frame.push_back(static_cast<char>(body.size() >> shift));
    frame.append(body);
    TRY(connection.send(frame, cancel.token()));
    return {};
}

} // namespace game::ipc
