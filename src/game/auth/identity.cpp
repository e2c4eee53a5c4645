#include "game/auth/identity.h"

#include "base/text.h"

#include <algorithm>

namespace game::auth {

namespace {

bool is_nickname(std::string_view text) {
    return text.size() >= 3 && text.size() <= 16 &&
           std::ranges::all_of(text, [](char c) { return base::text::is_alnum(c) || c == '_'; });
}

} // namespace

Result<Identity> Identity::parse(const json::Value& value) {
    auto identity = json::from_value<Identity>(value);
    if (!identity)
        return fail(ErrorKind::ConnectionAuth, "Некорректный игровой профиль Tavrel.");
    if (identity->user_id.size() != 43 || identity->game_uuid.size() != 36 ||
        !base::text::is_hex(identity->bare_uuid(), 32) || !is_nickname(identity->nickname))
        return fail(ErrorKind::ConnectionAuth, "Backend вернул недопустимую игровую идентичность.");
    return std::move(*identity);
}

Result<void> Identity::confirm(const Identity& now) const {
    if (user_id != now.user_id || game_uuid != now.game_uuid || nickname != now.nickname)
        return fail(ErrorKind::TavrelSession, "Игровой профиль Tavrel изменился. Запустите игру заново.");
    return {};
}

Result<Identity> Identity::admitted(const json::Value& reply) const {
    if (reply["private_test"].as_bool() != false)
        return fail(ErrorKind::GameConfiguration,
                    "Режим сервера Tavrel не совпадает с режимом запуска или API требует обновления.");
    const json::Value* member = reply.as_object()->find("identity");
    if (!member)
        return fail(ErrorKind::ConnectionAuth, "Сервер не вернул игровой профиль Tavrel.");
    Identity identity = TRY(parse(*member));
    TRY(confirm(identity));
    return identity;
}

std::string Identity::bare_uuid() const {
    return base::text::replace_all(game_uuid, "-", "");
}

Result<Identity> request_identity(Account& account, const Cancel& cancel) {
    const json::Value reply = TRY(call(account, Request::identity(), cancel));
    return Identity::parse(reply);
}

Result<Permit> request_permit(Account& account, const Identity& player, std::string_view server_id,
                              const Cancel& cancel) {
    json::Value reply = TRY(call(account, Request::permit(server_id), cancel));
    auto identity = player.admitted(reply);
    base::Secret token(reply["permit"].as_string().value_or(""));
    reply.wipe();
    if (!identity)
        return std::unexpected(std::move(identity).error());
    return Permit{std::move(*identity), std::move(token)};
}

} // namespace game::auth
