#include "sandbox/services/game_auth.h"

#include "base/digest.h"

namespace sandbox {
namespace {

json::Value identity(const Account& account) {
    return json::Object{{"user_id", account.id},
                        {"game_uuid", account.game_uuid},
                        {"nickname", account.nickname},
                        {"skin_revision", account.skin["revision"].as_signed().value_or(0)},
                        {"skin_sha256", account.skin["sha256"].as_string().value_or("")}};
}

bool names_our_server(const json::Value& body) {
    return body["server_id"].as_string() == "tavrelholm";
}

Response unknown_server() {
    return AccountService::refusal(404, "game_server_unconfigured", "Игровой сервер не зарегистрирован.");
}

} // namespace

GameAuthService::GameAuthService(Sandbox& box, AccountService& accounts) {
    box.serve(AccountService::address("/health"), R"({"game_auth_api":1,"status":"ok"})", "application/json");
    accounts.add_route("GET", "/v1/game/identity", [](const Account& account, const json::Value&) {
        return json_response(200, identity(account));
    });
    accounts.add_route("POST", "/v1/game/permit", std::bind_front(&GameAuthService::permit, this));
    accounts.add_route("POST", "/v1/game/prove", std::bind_front(&GameAuthService::prove, this));
}

Response GameAuthService::permit(const Account& account, const json::Value& body) {
    if (!names_our_server(body))
        return unknown_server();
    const auto permit = AccountService::random_token();
    permits_[permit] = account.id;
    return json_response(200,
                         json::Object{{"permit", permit}, {"private_test", false}, {"identity", identity(account)}});
}

Response GameAuthService::prove(const Account& account, const json::Value& body) {
    if (!names_our_server(body))
        return unknown_server();
    const auto permit = permits_.extract(std::string(body["permit"].as_string().value_or("")));
    if (!permit || permit.mapped() != account.id)
        return AccountService::refusal(403, "invalid_permit", "Разрешение на вход недействительно.");

    std::string transcript = account.id;
    for (const auto* key : {"connection_id", "challenge_id", "nonce", "server_public_key", "client_public_key"}) {
        const auto value = body[key].as_string().value_or("");
        if (value.empty())
            return AccountService::refusal(400, "invalid_challenge", "Некорректный запрос игрового сервера.");
        transcript.append("\n").append(value);
    }
    return json_response(
        200,
        json::Object{{"proof", base::sha256(transcript)}, {"private_test", false}, {"identity", identity(account)}});
}

} // namespace sandbox
