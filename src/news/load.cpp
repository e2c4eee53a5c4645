#include "news/load.h"

#include "base/deployment.h"
#include "base/http.h"
#include "base/stop.h"
#include "base/url.h"
#include "platform/trust_store.h"

#include <fmt/format.h>

namespace news {
namespace {

using base::http::Error;

Result<std::string> fetch_bytes(const base::Url& address, base::StopToken stop, const Limits& limits) {
    const base::http::Client client({.user_agent = fmt::format("TavrelLauncher/{}", deployment::launcher_version),
                                     .connect_timeout = limits.connect,
                                     .trust_store = platform::trust_store()});
    auto answer = client.open({.url = address, .timeout = limits.total}, std::move(stop));
    if (!answer && answer.error().kind == Error::Kind::Cancelled)
        return fail(ErrorKind::Cancelled, "Загрузка новостей прервана");
    if (!answer)
        return fail(ErrorKind::Network, "Сервер новостей недоступен: {}", answer.error().message);

    const base::http::Head& head = answer->head();
    if (head.redirect())
        return fail(ErrorKind::Network, "Сервер новостей перенаправляет запрос, а переходы не допускаются");
    if (!head.ok())
        return fail(ErrorKind::Network, "Сервер новостей ответил кодом {}", head.status);
    if (head.content_length > max_document_size)
        return invalid("Лента новостей больше {} КиБ", max_document_size >> 10);

    const auto body = answer->read_all(max_document_size);
    if (body)
        return std::string(body->view());
    switch (body.error().kind) {
    case Error::Kind::Cancelled:
        return fail(ErrorKind::Cancelled, "Загрузка новостей прервана");
    case Error::Kind::TooLarge:
        return invalid("Лента новостей больше {} КиБ", max_document_size >> 10);
    case Error::Kind::Transport:
        break;
    }
    return fail(ErrorKind::Network, "Лента новостей получена не полностью: {}", body.error().message);
}

} // namespace

Result<std::vector<Post>> fetch(const base::Url& address, base::StopToken stop, const Limits& limits) {
    const std::string bytes = TRY(fetch_bytes(address, std::move(stop), limits));
    return parse(bytes);
}

std::optional<Loaded> load(std::string_view address, const base::StopToken& stop, const Limits& limits) {
    const auto url = base::Url::parse(address);
    auto posts = url && url->scheme() == "https"
                     ? fetch(*url, stop, limits)
                     : Result<std::vector<Post>>(invalid("Адрес ленты новостей не HTTPS: {}", address));
    if (stop.stop_requested())
        return std::nullopt;
    if (posts)
        return Loaded{.posts = std::move(*posts)};
    return Loaded{.posts = built_in(), .notice = std::string(fallback_notice), .problem = std::move(posts).error()};
}

} // namespace news
