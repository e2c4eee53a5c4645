#include "game/auth/account.h"

#include <utility>

namespace game::auth {

namespace {

ErrorKind kind_of(const AccountError& error) {
    if (error.unauthorized || error.code == "tavrel_session_required")
        return ErrorKind::TavrelSession;
    if (error.code == "network" || error.code == "service_unavailable")
        return ErrorKind::AuthService;
    if (error.code == "https_required" || error.code == "game_auth_unavailable" ||
        error.code == "game_server_unconfigured")
        return ErrorKind::GameConfiguration;
    return ErrorKind::ConnectionAuth;
}

} // namespace

Request Request::identity() {
    return {Kind::Identity, nullptr};
}

Request Request::permit(std::string_view server_id) {
    return {Kind::Permit, json::Object{{"server_id", server_id}}};
}

Request Request::prove(std::string_view server_id, const ServerChallenge& challenge, std::string_view permit) {
    json::Object body{{"server_id", server_id},
                      {"connection_id", challenge.connection_id},
                      {"challenge_id", challenge.challenge_id},
                      {"nonce", challenge.nonce},
                      {"server_public_key", challenge.server_public_key},
                      {"client_public_key", challenge.client_public_key}};
    // Not in the list above, whose items are copied and would leave the permit behind in freed memory.
    body.set("permit", permit);
    return {Kind::Prove, std::move(body)};
}

Request& Request::operator=(Request other) noexcept {
    std::swap(kind_, other.kind_);
    std::swap(body_, other.body_);
    return *this;
}

Request::Endpoint Request::endpoint() const {
    switch (kind_) {
    case Kind::Identity:
        return {"GET", "/v1/game/identity", nullptr};
    case Kind::Permit:
        return {"POST", "/v1/game/permit", &body_};
    case Kind::Prove:
        return {"POST", "/v1/game/prove", &body_};
    }
    std::unreachable();
}

Error map_error(AccountError error) {
    if (error.code == "minecraft_entitlement_required")
        return {ErrorKind::GameConfiguration, "Игровой API требует обновления для запуска через Tavrel Accounts."};
    const ErrorKind kind = kind_of(error);
    return {kind, std::move(error.message)};
}

Result<json::Value> call(Account& account, Request request, const Cancel& cancel) {
    TRY(cancel.check());
    auto reply = account.game_request(std::move(request), cancel.token());
    TRY(cancel.check());
    if (!reply)
        return std::unexpected(map_error(std::move(reply).error()));
    return std::move(*reply);
}

} // namespace game::auth
