#include "auth/saved.h"

#include "base/random.h"
#include "base/stop.h"

namespace auth {
namespace {

constexpr std::size_t max_record_bytes = 8192;

Result<Saved> parse(const base::Secret& data) {
    if (data.size() > max_record_bytes)
        return fail("Некорректная защищённая сессия.");
    auto record = json::parse(data.view()).value_or(nullptr);
    auto saved = json::from_value<Saved>(record);
    record.wipe();
    if (!saved)
        return fail("Не удалось прочитать формат защищённой сессии.");
    return std::move(*saved);
}

} // namespace

SavedStore::SavedStore(std::string server, base::StopToken stop)
    : item_{.service = "TavrelLauncher/session", .account = std::move(server)}, stop_(std::move(stop)) {}

Result<std::optional<Saved>> SavedStore::read() const {
    const auto data = platform::keychain::read(item_, stop_);
    if (!data)
        return fail("Не удалось прочитать сессию из Связки ключей macOS.");
    if (!*data)
        return std::nullopt;
    return parse(**data);
}

Result<> SavedStore::write(const Saved& saved) const {
    auto record = json::to_value(saved);
    const base::Secret data(json::compact(record));
    record.wipe();
    if (!platform::keychain::write(item_, data, stop_))
        return fail("Связка ключей macOS не разрешила сохранить сессию.");
    return {};
}

Result<> SavedStore::rotate(const base::Secret& refresh) const {
    auto rotation_id = base::random_hex(32);
    if (!rotation_id)
        return fail("Не удалось создать защищённый случайный идентификатор.");
    return write({.server = server(), .refresh = refresh, .rotation_id = std::move(*rotation_id)});
}

Result<> SavedStore::remove() const {
    if (!platform::keychain::remove(item_, stop_))
        return fail("Не удалось удалить сессию из Связки ключей macOS.");
    return {};
}

} // namespace auth
