#include "sandbox/services/profiles.h"

#include "base/digest.h"
#include "base/embedded.h"

#include <QByteArray>

namespace sandbox {
namespace {

using namespace std::string_view_literals;

json::Value skin_record(std::string_view png, std::string_view model, std::int64_t revision, bool custom) {
    return json::Object{
        {"png_base64", QByteArray(png.data(), static_cast<qsizetype>(png.size())).toBase64().toStdString()},
        {"model", model},
        {"sha256", base::sha256(png)},
        {"revision", revision},
        {"custom", custom}};
}

std::string_view standard_png() {
    return base::embedded("sandbox/standard.png");
}

json::Value current_skin(const Account& account) {
    return account.skin.is_null() ? skin_record(standard_png(), "classic", 0, false) : account.skin;
}

std::int64_t revision_of(const Account& account) {
    return account.skin["revision"].as_signed().value_or(0);
}

/// Empty unless `base64` is sound.
std::string decoded(const json::Value& base64) {
    const std::string_view text = base64.as_string().value_or("");
    const auto bytes = QByteArray::fromBase64Encoding(QByteArray(text.data(), static_cast<qsizetype>(text.size())),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    return bytes ? bytes.decoded.toStdString() : std::string();
}

bool suits_model(std::string_view png, std::string_view model) {
    constexpr auto header_to_height = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x40\0\0\0"sv;
    if (png.size() <= header_to_height.size() || png.size() > 256 * 1024 || !png.starts_with(header_to_height))
        return false;
    const char height = png[header_to_height.size()];
    return (model == "classic" && height == 32) || ((model == "classic" || model == "slim") && height == 64);
}

Response replace_skin(Account& account, const json::Value& body, std::string_view png, bool custom) {
    const std::string_view model = body["model"].as_string().value_or("");
    if (!suits_model(png, model))
        return AccountService::refusal(400, "invalid_skin", "Скин не подходит к выбранной модели.");
    if (body["expected_revision"].as_signed() != revision_of(account))
        return AccountService::refusal(409, "skin_conflict",
                                       "Скин уже изменён на другом устройстве. Обновите профиль.");
    account.skin = skin_record(png, model, revision_of(account) + 1, custom);
    return json_response(200, account.skin);
}

Response get_profile(Account& account, const json::Value&) {
    return json_response(200, json::Object{{"user", account.user()}, {"skin", current_skin(account)}});
}

/// Without a picture only the model changes.
Response put_skin(Account& account, const json::Value& body) {
    if (!body["png_base64"].is_null())
        return replace_skin(account, body, decoded(body["png_base64"]), true);
    const json::Value skin = current_skin(account);
    return replace_skin(account, body, decoded(skin["png_base64"]), skin["custom"] == true);
}

Response delete_skin(Account& account, const json::Value& body) {
    return replace_skin(account, body, standard_png(), false);
}

Response change_nickname(const AccountService& accounts, Account& account, const json::Value& body) {
    if (body["expected_nickname"].as_string() != account.nickname)
        return AccountService::refusal(409, "nickname_conflict", "Никнейм уже изменён на другом устройстве.");
    const std::string_view nickname = body["nickname"].as_string().value_or("");
    if (const auto refusal = accounts.refuse_nickname(nickname, &account))
        return *refusal;
    account.nickname = nickname;
    return json_response(200, account.user());
}

} // namespace

ProfileService::ProfileService(Sandbox&, AccountService& accounts) : accounts_(accounts) {
    accounts.add_route("GET", "/v1/profile", get_profile);
    accounts.add_route("POST", "/v1/profile/nickname", std::bind_front(change_nickname, std::cref(accounts)));
    accounts.add_route("PUT", "/v1/profile/skin", put_skin);
    accounts.add_route("DELETE", "/v1/profile/skin", delete_skin);
}

void ProfileService::save_elsewhere(std::string_view png, std::string_view model) {
    accounts_.edit_account(AccountService::player_email, [&](Account& account) {
        account.skin = skin_record(png, model, revision_of(account) + 1, true);
    });
}

} // namespace sandbox
