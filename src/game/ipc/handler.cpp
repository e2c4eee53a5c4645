#include "game/ipc/handler.h"

#include <algorithm>

namespace game::ipc {

namespace {

constexpr std::size_t permit_length = 43;

} // namespace

Handler::Handler(auth::Account& account, auth::Identity player, auth::Config server,
                 std::vector<SocketAddress> addresses)
    : account_(account), player_(std::move(player)), server_(std::move(server)), addresses_(std::move(addresses)) {}

Result<json::Value> Handler::answer(const Challenge& challenge, const Cancel& cancel) {
    if (challenge.operation == "launch_identity")
        return launch_identity(cancel);
    if (challenge.operation != "prove")
        return denied("Неизвестная операция IPC.");
    TRY(check_origin(challenge));
    return prove(challenge, cancel);
}

Result<json::Value> Handler::launch_identity(const Cancel& cancel) {
    // Asked first, so that a failure of the account service leaves the game another try.
    const auto identity = TRY(auth::request_identity(account_, cancel));
    TRY(player_.confirm(identity));
    if (std::exchange(identity_handed_over_, true))
        return denied("Игровая сессия уже передана.");
    return json::Object{{"game_uuid", identity.game_uuid},
                        {"nickname", identity.nickname},
                        {"server_address", server_.address},
                        {"status", "tavrel_identity"}};
}

Result<void> Handler::check_origin(const Challenge& challenge) const {
    const auto remote = SocketAddress::parse(challenge.remote_host, challenge.remote_port);
    if (!remote)
        return denied("Недопустимый адрес соединения.");
    if (challenge.server_id != server_.server_id || std::ranges::find(addresses_, *remote) == addresses_.end() ||
        !valid_challenge(challenge))
        return denied("IPC отклонил другой сервер или вызов.");
    return {};
}

Result<json::Value> Handler::prove(const Challenge& challenge, const Cancel& cancel) const {
    if (!identity_handed_over_)
        return denied("Защищённый запуск игры не завершён.");
    const auto permit = TRY(auth::request_permit(account_, player_, server_.server_id, cancel));
    if (permit.token.size() != permit_length)
        return denied("Некорректное разрешение Tavrel.");

    json::Value proof =
        TRY(auth::call(account_, auth::Request::prove(server_.server_id, challenge, permit.token.view()), cancel));
    const json::Value* member = proof.as_object() ? proof.as_object()->find("identity") : nullptr;
    if (!member)
        return denied("Нет проверенного профиля.");
    const auto identity = TRY(auth::Identity::parse(*member));
    TRY(player_.confirm(identity));
    return proof;
}

} // namespace game::ipc
