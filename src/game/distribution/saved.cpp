#include "game/distribution/saved.h"

#include "game/files.h"

namespace game::distribution {
namespace {

const files::SavedRecord saved_record(files::RecordFolder::Client,
                                      fs::path(profile::profile_folder) / "distribution.json");
const files::SavedRecord saved_pending_record(files::RecordFolder::Client,
                                              fs::path(profile::profile_folder) / "distribution-pending.json");

} // namespace

fs::path saved_path(const profile::Store& store) {
    return saved_record.in(store.root());
}

fs::path saved_pending_path(const profile::Store& store) {
    return saved_pending_record.in(store.root());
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
