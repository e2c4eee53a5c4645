#include "game/ipc/channel.h"

#include "base/stop.h"
#include "game/ipc/frame.h"
#include "game/time_limit.h"

#include <unistd.h>

namespace game::ipc {

namespace {

using platform::LocalSocket;

constexpr std::chrono::milliseconds refusal_limit{200};
constexpr std::string_view refusal = R"({"status":"rejected","message":"Tavrel connection not authorized"})";

bool expected_peer(const LocalSocket& connection, const process::ProcessIdentity& game) {
    const auto peer = connection.peer();
    return peer && peer->user == ::geteuid() && peer->pid == game.pid && game.alive();
}

} // namespace

Result<std::unique_ptr<Channel>> Channel::open(auth::Account& account, const auth::Identity& player,
                                               const auth::Config& server, const Cancel& cancel) {
    TRY(server.validate());
    auto addresses = TRY(resolve(server.address, cancel));
    Socket socket = TRY(Socket::prepare());
    return std::make_unique<Channel>(std::move(socket), Handler(account, player, server, std::move(addresses)));
}

Channel::Channel(Socket socket, Handler handler, std::chrono::milliseconds connection_limit)
    : socket_(std::move(socket)), handler_(std::move(handler)), connection_limit_(connection_limit) {}

Result<void> Channel::bind_process(const process::ProcessIdentity& game) {
    if (std::exchange(bound_, true))
        return denied("Канал запуска уже привязан к процессу.");
    LocalSocket listener = TRY(socket_.listen());
    listener_ = base::Thread([this, listener = std::move(listener), game] { listen(listener, game); });
    return {};
}

void Channel::listen(const LocalSocket& listener, const process::ProcessIdentity& game) {
    while (const auto connection = listener.accept(stop_.token())) {
        if (expected_peer(*connection, game))
            serve(*connection);
    }
}

void Channel::serve(const LocalSocket& connection) {
    const TimeLimit exchange(stop_, connection_limit_);
    if (serve_connection(connection, exchange.cancel()) || exchange.cancel().cancelled())
        return;
    const TimeLimit refusing(stop_, refusal_limit);
    (void)write_frame(connection, refusal, refusing.cancel());
}

Result<void> Channel::serve_connection(const LocalSocket& connection, const Cancel& cancel) {
    if (!rate_limit_.admit(std::chrono::steady_clock::now()))
        return denied("Слишком много запросов IPC.");
    const Challenge challenge = TRY(read_request(connection, cancel));
    const json::Value reply = TRY(handler_.answer(challenge, cancel));
    TRY(write_frame(connection, json::compact(reply), cancel));
    const std::string acknowledgement = TRY(connection.receive(1, cancel.token()));
    if (acknowledgement != "\x01")
        return denied("IPC response was not acknowledged.");
    return {};
}

} // namespace game::ipc
