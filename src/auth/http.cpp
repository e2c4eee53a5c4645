#include "auth/http.h"

#include "base/http.h"
#include "base/stop.h"
#include "base/text.h"
#include "platform/trust_store.h"

#include <algorithm>

namespace auth::http {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t max_reply_bytes = 128 * 1024;
constexpr std::size_t max_message_scalars = 300;

bool is_acceptable_base(const base::Url& url) {
    if (url.has_credentials() || url.query() || url.fragment())
        return false;
    if (url.scheme() == "https")
        return url.path() == "/" || url.path() == "/api/";
    return url.scheme() == "http" && (url.host() == "127.0.0.1" || url.host() == "[::1]") && url.path() == "/";
}

/// The service answers some requests only after it has sent a letter.
std::chrono::seconds timeout_for(std::string_view path) {
    return path == "/v1/register" || path == "/v1/email/resend" || path == "/v1/password/request" ? 120s : 25s;
}

Result<base::http::Response> send(base::http::Request request, base::StopToken stop) {
    const base::http::Client client(
        {.user_agent = "TavrelLauncher/0.2", .connect_timeout = 6s, .trust_store = platform::trust_store()});
    auto response = client.send(std::move(request), max_reply_bytes, std::move(stop));
    if (response)
        return std::move(*response);
    if (response.error().kind == base::http::Error::Kind::TooLarge)
        return fail("Слишком большой ответ сервера.");
    return std::unexpected(Error::network());
}

Result<json::Value> read_reply(const base::http::Response& response) {
    auto reply = json::parse(response.body.view());
    if (!reply)
        return fail("Некорректный ответ сервера.");
    if (response.ok())
        return std::move(*reply);

    const auto message = (*reply)["message"].as_string().value_or("Ошибка сервера. Повторите позже.");
    return std::unexpected(Error{.code = std::string((*reply)["error"].as_string().value_or("server_error")),
                                 .message = std::string(base::text::first_scalars(message, max_message_scalars)),
                                 .unauthorized = response.status == 401});
}

} // namespace

Result<Client> Client::create(std::string_view base, base::StopToken stop) {
    auto url = base::Url::parse(base);
    if (!url)
        return fail("Некорректный адрес сервера.");
    if (!is_acceptable_base(*url))
        return fail("Для сервера нужен HTTPS. HTTP разрешён только для 127.0.0.1 / ::1.");
    return Client(std::move(*url), std::move(stop));
}

Result<json::Value> Client::call(std::string_view method, std::string_view path, const json::Value& body,
                                 std::optional<std::string_view> bearer) const {
    if (bearer && !is_token_text(*bearer))
        return fail("Некорректный токен сессии.");
    std::string address = base_.text();
    address.pop_back(); // Every acceptable base ends with a slash, and every path starts with one.
    auto url = base::Url::parse(address.append(path));
    if (!url)
        return std::unexpected(Error::network());

    base::http::Request request{.url = std::move(*url),
                                .method = std::string(method),
                                .headers = {{"Content-Type", "application/json"}, {"Accept", "application/json"}},
                                .timeout = timeout_for(path)};
    if (bearer)
        request.bearer.emplace(*bearer);
    if (method != "GET")
        request.body.emplace(json::compact(body));
    const auto response = TRY(send(std::move(request), stop_));
    return read_reply(response);
}

Result<json::Value> Client::post(std::string_view path, Fields fields, std::optional<std::string_view> bearer) const {
    json::Value body = json::Object();
    for (const auto& [key, text] : fields)
        body.as_object()->set(std::string(key), text);
    auto reply = call("POST", path, body, bearer);
    body.wipe();
    return reply;
}

bool is_token_text(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return base::text::is_alnum(c) || c == '-' || c == '_'; });
}

} // namespace auth::http
