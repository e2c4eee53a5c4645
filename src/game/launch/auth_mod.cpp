#include "game/launch/auth_mod.h"

#include "base/embedded.h"
#include "game/files.h"

#include <algorithm>

namespace game::launch {

namespace {

// A JAR whose bytes change needs a new name here, or every player's old copy will count as tampered with.
constexpr std::string_view mod_name = "tavrel-auth-neoforge-1.21.1-1.0.0.jar";
constexpr std::string_view bootstrap_path = "runtime/tavrel-auth/bootstrap-1.1.1.jar";

// Both are written under the install lock, as the game starts, so their names are known to whoever takes it next.
const files::SavedRecord mod_record(files::RecordFolder::Client,
                                    fs::path(profile::profile_folder) / "game/mods" / mod_name);
const files::SavedRecord bootstrap_record(files::RecordFolder::Client, bootstrap_path);

Result<void> refuse_other_copies(const fs::path& mods) {
    const auto entries = TRY(files::list_folder(mods));
    for (const fs::path& entry : entries) {
        const std::string name = entry.filename().string();
        if (name != mod_name && name.starts_with("tavrel-auth-") && name.ends_with(".jar"))
            return fail(ErrorKind::GameConfiguration,
                        "Обнаружен другой Tavrel Auth Mod: {}. Сохраните его резервную копию и обновите мод вручную.",
                        files::java_path(entry));
    }
    return {};
}

/// Writes a missing file, and says whether the file now holds `bytes`.
Result<bool> provide(const fs::path& target, std::string_view bytes) {
    const auto existing = files::metadata(target);
    if (!existing) {
        TRY(files::atomic_bytes(target, bytes));
        return true;
    }
    if (existing->is_file() && existing->size != bytes.size())
        return false;
    // Anything but a file, a folder say, fails in the reading: it is no changed copy to be kept as it is.
    const std::string content = TRY(files::read_bytes(target, std::max<std::uint64_t>(existing->size, bytes.size())));
    return content == bytes;
}

} // namespace

Result<fs::path> install_auth_mod(const profile::Store& store) {
    const fs::path mods = store.game_dir() / "mods";
    TRY(files::create_folders(mods));
    TRY(refuse_other_copies(mods));

    const fs::path mod = mod_record.in(store.root());
    const bool mod_intact = TRY(provide(mod, base::embedded("jars/auth-mod.jar")));
    if (!mod_intact)
        return fail(ErrorKind::GameConfiguration,
                    "Tavrel Auth Mod отличается от версии лаунчера: {}. Файл сохранён без изменений.",
                    files::java_path(mod));

    fs::path bootstrap = bootstrap_record.in(store.root());
    const bool bootstrap_intact = TRY(provide(bootstrap, base::embedded("jars/bootstrap.jar")));
    if (!bootstrap_intact)
        return fail(ErrorKind::GameConfiguration, "Защищённый загрузчик изменён: {}. Файл сохранён без изменений.",
                    files::java_path(bootstrap));
    return bootstrap;
}

} // namespace game::launch
