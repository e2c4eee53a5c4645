#include "profile/cache.h"

#include "base/digest.h"
#include "game/files.h"
#include "platform/data_dir.h"

#include <fmt/format.h>

#include <cstdlib>

namespace profile {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t cache_format = 1;
constexpr std::uint64_t max_cache_bytes = 128 * 1024;

struct Cache {
    std::uint32_t format = 0;
    std::string origin;
    std::string user_id;
    StoredSkin skin;

    static constexpr json::Record json_record{"Cache"};
    static void json_fields(auto& self, auto& field) {
        field("format", self.format);
        field("origin", self.origin);
        field("user_id", self.user_id);
        field("skin", self.skin);
    }
};

std::optional<fs::path> cache_root() {
    if (const char* root = std::getenv("TAVREL_PROFILE_CACHE"))
        return root;
    const auto data = platform::data_dir();
    return data ? std::optional(*data / "profile-cache") : std::nullopt;
}

game::Result<Cache> read_file(const fs::path& path) {
    const std::string text = TRY(game::files::read_bytes(path, max_cache_bytes));
    return TRY(json::from_text<Cache>(text));
}

} // namespace

std::optional<fs::path> cache_path(std::string_view origin, std::string_view user_id) {
    const auto root = cache_root();
    if (!root)
        return std::nullopt;
    return *root / base::sha256(origin) / base::sha256(user_id) / "skin.json";
}

std::optional<StoredSkin> read_cache(std::string_view origin, std::string_view user_id) {
    const auto path = cache_path(origin, user_id);
    if (!path)
        return std::nullopt;
    const auto cache = read_file(*path);
    if (!cache || cache->format != cache_format || cache->origin != origin || cache->user_id != user_id ||
        !check_stored_skin(cache->skin))
        return std::nullopt;
    return cache->skin;
}

auth::Result<> write_cache(std::string_view origin, std::string_view user_id, const StoredSkin& skin) {
    const auto path = cache_path(origin, user_id);
    if (!path)
        return {};
    const auto written =
        game::files::write_json(*path, Cache{cache_format, std::string(origin), std::string(user_id), skin});
    if (written)
        return {};
    const game::Error& cause = written.error();
    if (cause.kind == game::ErrorKind::NoSpace)
        return auth::fail("Скин сохранён на сервере, но локальный кэш не записан: на диске не осталось места.");
    return auth::fail(
        fmt::format("Скин сохранён на сервере, но локальный кэш недоступен для записи: {}", cause.message));
}

} // namespace profile
