#include "appearance/catalog.h"

#include "base/deployment.h"
#include "base/digest.h"
#include "base/http.h"
#include "game/addon_formats/names.h"
#include "game/files.h"
#include "platform/trust_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <shared_mutex>

namespace appearance::catalog {
namespace {

using namespace std::chrono_literals;

std::shared_mutex current_mutex;
std::vector<Entry> current;

void set_current(std::vector<Entry> entries) {
    const std::unique_lock lock(current_mutex);
    current = std::move(entries);
}

Result<std::vector<Entry>> fetch_and_cache(const base::Url& address, const fs::path& cache_file,
                                           const game::Cancel& cancel) {
    const std::string bytes = TRY(fetch_limited(make_client(5s), address, {max_document_size, 8s}, cancel));
    auto entries = TRY(parse(bytes, address));
    std::ignore = game::files::atomic_bytes(cache_file, bytes);
    return entries;
}

Result<std::vector<Entry>> read_cached(const base::Url& address, const fs::path& cache_file) {
    const std::string bytes = TRY(game::files::read_bytes(cache_file, max_document_size));
    return parse(bytes, address);
}

} // namespace

Result<void> refresh(const fs::path& cache_dir, const game::Cancel& cancel) {
    const auto address = base::Url::parse(deployment::catalog_url);
    if (!address || !is_trusted_https(*address)) {
        set_current({});
        return {};
    }

    const fs::path cache_file = cache_dir / fmt::format("appearance-catalog-v2-{}.json", base::sha256(address->text()));
    auto entries = fetch_and_cache(*address, cache_file, cancel);
    if (!entries)
        if (auto cached = read_cached(*address, cache_file))
            entries = std::move(cached);
    set_current(entries.value_or(std::vector<Entry>()));
    TRY(std::move(entries));
    return {};
}

std::vector<Entry> entries() {
    const std::shared_lock lock(current_mutex);
    return current;
}

std::optional<Entry> find(std::string_view id) {
    const std::shared_lock lock(current_mutex);
    const auto found = std::ranges::find(current, id, &Entry::id);
    return found == current.end() ? std::nullopt : std::optional(*found);
}

bool has_file(game::addon_formats::Kind kind, std::string_view file_name) {
    const std::shared_lock lock(current_mutex);
    return std::ranges::any_of(current, [&](const Entry& entry) {
        return entry.kind == kind && game::addon_formats::same_name(entry.filename, file_name);
    });
}

base::http::Client make_client(std::chrono::milliseconds connect_timeout) {
    return base::http::Client({.connect_timeout = connect_timeout, .trust_store = platform::trust_store()});
}

Result<std::string> fetch_limited(const base::http::Client& client, const base::Url& url, FetchLimits limits,
                                  const game::Cancel& cancel) {
    auto answer = client.open({.url = url, .timeout = limits.time}, cancel.token());
    if (!answer)
        return fail(ErrorKind::Network, "{}", answer.error().message);
    if (!answer->head().ok() || answer->head().content_length > limits.bytes)
        return fail(ErrorKind::Network, "Сервер не вернул допустимый файл каталога");

    const auto body = answer->read_all(limits.bytes);
    if (body)
        return std::string(body->view());
    if (body.error().kind == base::http::Error::Kind::TooLarge)
        return invalid("Файл каталога превышает допустимый размер");
    return fail(ErrorKind::Network, "{}", body.error().message);
}

} // namespace appearance::catalog
