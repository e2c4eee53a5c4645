#include "game/distribution/source.h"

namespace game::distribution {

namespace {

bool is_plain_https(const base::Url& url) {
    return url.scheme() == "https" && !url.port() && !url.has_credentials() && !url.query() && !url.fragment();
}

} // namespace

Result<Source> Source::parse(std::string_view address) {
    auto url = base::Url::parse(address);
    if (!url)
        return invalid("Некорректный источник модпака.");
    if (!is_plain_https(*url))
        return invalid("Модпак требует доверенный HTTPS источник; локальный HTTP доступен только developer-сборке.");
    return Source(std::move(*url));
}

bool Source::serves(const base::Url& file) const {
    return is_plain_https(file) && file.same_origin(url_);
}

} // namespace game::distribution
