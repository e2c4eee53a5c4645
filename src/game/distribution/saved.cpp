#include "game/distribution/saved.h"

#include "game/files.h"

namespace game::distribution {

fs::path saved_path(const profile::Store& store) {
    return store.profile_dir() / "distribution.json";
}

fs::path saved_pending_path(const profile::Store& store) {
    return store.profile_dir() / "distribution-pending.json";
}

Result<std::optional<Saved>> load_saved(const fs::path& path) {
    if (!files::is_present(path))
        return std::nullopt;
    Saved saved = TRY(files::read_json_limited<Saved>(path));
    const Result<Source> source = Source::parse(saved.source);
    if (!source)
        return invalid("Сборка сохранена для другого источника. Выберите отдельную игровую папку.");
    std::erase_if(saved.manifest.files,
                  [](const PublishedFile& file) { return pack::launcher_owned_config(file.path); });
    TRY(saved.manifest.validate(*source));
    return saved;
}

} // namespace game::distribution
