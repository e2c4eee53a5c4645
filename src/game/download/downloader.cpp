#include "game/download/downloader.h"

#include "base/deployment.h"
#include "base/text.h"
#include "game/download/retry.h"
#include "game/files.h"
#include "platform/trust_store.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::download {
namespace {

using namespace std::chrono_literals;

constexpr auto request_timeout = 180s;
constexpr int max_redirects = 5;

base::http::Request request_for(const base::Url& url, std::uint64_t offset) {
    base::http::Request request{.url = url, .headers = {{"Accept-Encoding", "identity"}}, .timeout = request_timeout};
    if (offset > 0)
        request.headers.push_back({"Range", fmt::format("bytes={}-", offset)});
    return request;
}

} // namespace

bool trusted_url(const base::Url& url) {
    if (url.scheme() != "https" || url.has_credentials() || url.fragment() || url.port())
        return false;
    static const auto sources = base::text::split(deployment::download_sources, ';');
    return std::ranges::any_of(sources, [&](std::string_view source) {
        const auto host = source.substr(0, source.find('/'));
        return url.host() == host && url.path().starts_with(source.substr(host.size()));
    });
}

Error http_error(int status) {
    const bool passing = status == 408 || status == 429 || (status >= 500 && status <= 599);
    return {passing ? ErrorKind::Network : ErrorKind::Invalid, fmt::format("Сервер загрузки вернул HTTP {}.", status)};
}

Downloader::Downloader(std::optional<base::Url> scope, base::http::Options options)
    : scope_(std::move(scope)), client_(std::move(options)) {}

Downloader Downloader::installer() {
    return {std::nullopt, {"TavrelLauncher/0.2 (Minecraft Java installer)", 12s, platform::trust_store()}};
}

Downloader Downloader::scoped(const base::Url& source) {
    return {source, {"TavrelLauncher/0.1 (pack distribution)", 4s, platform::trust_store()}};
}

Result<base::Url> Downloader::validate(std::string_view url) const {
    auto parsed = base::Url::parse(url);
    if (!parsed)
        return invalid("Некорректный адрес загрузки.");
    if (!scope_ && !trusted_url(*parsed))
        return invalid("Источник загрузки не входит в список доверенных: {}",
                       parsed->host().empty() ? "неизвестный" : parsed->host());
    if (scope_ && (!parsed->same_origin(*scope_) || parsed->has_credentials() || parsed->query() || parsed->fragment()))
        return invalid("Файл модпака находится вне доверенного источника.");
    return std::move(*parsed);
}

Result<base::http::Stream> Downloader::get(base::Url url, std::uint64_t offset, const Cancel& cancel) const {
    for (int redirects = 0;; ++redirects) {
        auto stream = client_.open(request_for(url, offset), cancel.token());
        if (!stream)
            return transfer_error(stream.error(), cancel);
        const auto location = stream->head().redirect();
        if (scope_ || !location)
            return std::move(*stream);

        if (redirects == max_redirects)
            return network_error("Too many redirects");
        auto next = url.join(*location);
        if (!next || !trusted_url(*next))
            return network_error("Untrusted redirect destination");
        url = std::move(*next);
    }
}

Result<std::string> Downloader::fetch_once(const base::Url& url, std::uint64_t limit, const Cancel& cancel) const {
    TRY(cancel.check());
    auto stream = TRY(get(url, 0, cancel));
    if (!stream.head().ok())
        return std::unexpected(http_error(stream.head().status));
    const auto body = stream.read_all(limit);
    if (!body)
        return transfer_error(body.error(), cancel);
    return std::string(body->view());
}

Result<std::string> Downloader::fetch_bytes(std::string_view url, std::uint64_t limit, const Cancel& cancel) const {
    const base::Url checked = TRY(validate(url));
    for (int attempt = 0;; ++attempt) {
        auto body = fetch_once(checked, limit, cancel);
        if (body || !worth_retrying(body.error(), attempt))
            return body;
        TRY(backoff(attempt, cancel));
    }
}

Result<json::Value> Downloader::fetch_json(std::string_view url, const Cancel& cancel) const {
    const std::string text = TRY(fetch_bytes(url, files::metadata_limit, cancel));
    return TRY(json::parse(text));
}

} // namespace game::download
