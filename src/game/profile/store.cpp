#include "game/profile/store.h"

#include "base/text.h"
#include "game/files.h"
#include "platform/file_names.h"

#include <cstdlib>

namespace game::profile {

namespace {

const files::SavedRecord profile_record(files::RecordFolder::Client, fs::path(profile_folder) / "profile.json");
const files::SavedRecord location_record(files::RecordFolder::Data, "game-location.json");

const char* root_override() {
    return std::getenv("TAVREL_GAME_ROOT");
}

fs::path with_real_ancestors(const fs::path& root) {
    if (!root.is_absolute())
        return root;
    const fs::path folder = root.has_filename() ? root : root.parent_path();
    std::error_code error;
    const fs::path above = fs::weakly_canonical(folder.parent_path(), error);
    return error || above == folder.parent_path() ? root : above / folder.filename();
}

/// JSON holds only Unicode, and a path that was altered to fit would name another file.
Result<void> require_utf8(const std::optional<fs::path>& path) {
    if (path && !base::text::is_utf8(path->native()))
        return std::unexpected(json::Error{"path contains invalid UTF-8 characters"});
    return {};
}

Result<void> probe_writing(const fs::path& root) {
    const auto nonce = TRY(files::nonce());
    const auto probe = TRY(files::safe_join(root, ".tavrel-write-test-" + nonce));
    if (const auto file = base::Descriptor::open(probe, O_WRONLY | O_CREAT | O_EXCL); !file)
        return invalid("Нет доступа на запись в «{}»: {}", files::java_path(root), platform::error_text(file.error()));
    return files::remove_file(probe);
}

bool is_supported(const GameProfile& profile) {
    const GameProfile expected;
    return profile.format == expected.format && profile.id == expected.id && profile.loader == expected.loader &&
           profile.minecraft == expected.minecraft;
}

} // namespace

Store::Store(const fs::path& root) : root_(with_real_ancestors(root)) {}

fs::path Store::profile_path() const {
    return profile_record.in(root_);
}

Result<Store> Store::user() {
    if (const char* root = root_override())
        return Store(root);
    const auto data = TRY(files::data_dir());
    if (!files::is_present(location_record.in(data)))
        return Store(data / "game");
    const auto root = TRY(files::read_json_limited<fs::path>(location_record.in(data)));
    if (!root.is_absolute())
        return invalid("Папка клиента должна иметь полный путь.");
    return Store(root);
}

Result<void> Store::prepare_location(const fs::path& root, const Cancel& cancel) {
    TRY(cancel.check());
    if (!root.is_absolute())
        return invalid("Укажите полный путь папки клиента.");
    TRY(files::ensure_space(root, installation_space));
    const auto existing = TRY(files::checked_metadata(root));
    if (existing && !existing->is_folder())
        return invalid("По выбранному пути находится файл, а не папка.");
    TRY(files::create_folders(root));
    TRY(probe_writing(root));
    return cancel.check();
}

Result<void> Store::select_location(const fs::path& root) {
    if (root_override())
        return {};
    const auto data = TRY(files::data_dir());
    TRY(require_utf8(root));
    return files::write_json(location_record.in(data), root);
}

Result<fs::path> Store::installation_dir(const Installation& installation) const {
    return files::safe_join(profile_dir(), installation.directory);
}

Result<void> Store::create_dirs() const {
    for (const auto& folder : {profile_dir(), game_dir(), assets_dir(), cache_dir(), logs_dir()})
        TRY(files::create_folders(folder));
    return {};
}

Result<GameProfile> Store::load() const {
    if (!files::is_present(profile_path()))
        return GameProfile();
    auto profile = TRY(files::read_json_limited<GameProfile>(profile_path()));
    if (!is_supported(profile))
        return invalid("Профиль использует неподдерживаемый формат или версию; файл сохранён без изменений.");
    return profile;
}

Result<void> Store::save(const GameProfile& profile) const {
    TRY(require_utf8(profile.java_override));
    TRY(require_utf8(profile.java_preferred));
    if (profile.installation)
        TRY(require_utf8(profile.installation->java));
    return files::write_json(profile_path(), profile);
}

Result<void> Store::set_java_choice(const std::optional<fs::path>& java, Preference preference) const {
    const auto profile = TRY(load());
    TRY(require_utf8(java));
    // Parsing is what sorts the keys, so the default profile takes the same way as a stored one.
    const auto text = TRY(files::is_present(profile_path()) ? files::read_bytes(profile_path())
                                                            : json::compact(json::to_value(profile)));
    auto document = TRY(json::parse(text));
    json::Object* members = document.as_object();
    if (!members)
        return json::mismatch(document, "struct GameProfile");

    members->set("java_override", json::to_value(java));
    if (preference == Preference::Set)
        members->set("java_preferred", json::to_value(java));
    else if (preference == Preference::Clear)
        members->erase("java_preferred");
    return files::write_json(profile_path(), document);
}

} // namespace game::profile
