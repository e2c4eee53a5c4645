#include "appearance/catalog_images.h"

#include "appearance/catalog.h"
#include "base/digest.h"
#include "base/http.h"
#include "base/stop.h"
#include "game/addon_formats/files.h"
#include "game/files.h"

#include <set>
#include <thread>

namespace appearance::catalog {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t batch_size = 8;
constexpr FetchLimits image_limits{1'000'000, 3s};
constexpr std::string_view png_signature = "\x89PNG\r\n\x1a\n";

fs::path images_dir(const fs::path& cache_dir) {
    return cache_dir / "appearance-images";
}

void fetch_image(const base::http::Client& client, const std::string& url, const fs::path& file,
                 const game::Cancel& cancel) {
    const auto address = base::Url::parse(url);
    if (!address)
        return;
    const auto bytes = fetch_limited(client, *address, image_limits, cancel);
    if (bytes && bytes->starts_with(png_signature))
        std::ignore = game::files::atomic_bytes(file, *bytes);
}

std::set<std::string> missing_images(const fs::path& cache_dir, const std::vector<Entry>& catalog) {
    std::set<std::string> urls;
    for (const auto& entry : catalog)
        if (entry.image && !game::files::is_present(image_path(cache_dir, *entry.image)))
            urls.insert(*entry.image);
    return urls;
}

void fetch_images(const fs::path& cache_dir, const std::vector<Entry>& catalog, const game::Cancel& cancel) {
    const auto client = make_client(2s);
    std::vector<base::Thread> batch;
    for (const auto& url : missing_images(cache_dir, catalog)) {
        if (batch.size() == batch_size)
            batch.clear();
        batch.emplace_back(fetch_image, std::cref(client), url, image_path(cache_dir, url), std::cref(cancel));
    }
}

/// Creates the picture folder, and tells whether it is the launcher's own to fill and to clear. Whatever a link leads
/// to is someone else's: its pictures are shown, but nothing is written there or removed.
bool own_images_dir(const fs::path& cache_dir) {
    return game::addon_formats::create_checked_dir(images_dir(cache_dir)).has_value();
}

/// A picture is kept only while the catalog names it, so that addresses which change with every refresh cannot fill
/// the disk.
void remove_unnamed_images(const fs::path& cache_dir, const std::vector<Entry>& catalog) {
    std::set<fs::path> named;
    for (const auto& entry : catalog)
        if (entry.image)
            named.insert(image_path(cache_dir, *entry.image).filename());
    const auto files = game::files::list_folder(images_dir(cache_dir));
    for (const fs::path& file : files.value_or(std::vector<fs::path>()))
        if (!named.contains(file.filename()))
            std::ignore = game::files::remove_tree(file);
}

} // namespace

fs::path image_path(const fs::path& cache_dir, std::string_view url) {
    return images_dir(cache_dir) / (base::sha256(url) + ".png");
}

std::optional<fs::path> cached_image(const fs::path& cache_dir, std::string_view url) {
    fs::path path = image_path(cache_dir, url);
    return game::files::is_file(path) ? std::optional(std::move(path)) : std::nullopt;
}

Result<void> refresh_with_images(const fs::path& cache_dir, const game::Cancel& cancel) {
    TRY(refresh(cache_dir, cancel));
    const std::vector<Entry> catalog = entries();
    if (own_images_dir(cache_dir)) {
        remove_unnamed_images(cache_dir, catalog);
        fetch_images(cache_dir, catalog, cancel);
    }
    return {};
}

} // namespace appearance::catalog
