#include "appearance/user_mods.h"

#include "appearance/catalog.h"
#include "appearance/folders.h"
#include "appearance/state_file.h"
#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

namespace appearance {
namespace {

const game::files::SavedRecord user_mods_record(game::files::RecordFolder::Client,
                                                fs::path(game::profile::profile_folder) / "appearance-user-mods.json");

/// The JARs on their way into the mods folder, by their names as spelt there, in the form of the list itself. Moving a
/// JAR into place and recording it are two steps, and a launcher killed between them would leave the player's JAR
/// looking like a stranger's.
const game::files::SavedRecord expected_record(game::files::RecordFolder::Client,
                                               fs::path(game::profile::profile_folder) /
                                                   "appearance-user-mods-pending.json");

fs::path user_mods_path(const Store& store) {
    return user_mods_record.in(store.root());
}

fs::path expected_path(const Store& store) {
    return expected_record.in(store.root());
}

/// What the announcement holds. One that cannot be read announces nothing, and says why.
struct Announcement {
    fs::path path;
    bool present = false;
    UserMods mods;
    std::optional<game::Error> unreadable;
};

Result<UserMods> parse_announcement(const fs::path& path, const game::files::Metadata& status) {
    if (!status.is_file())
        return invalid("Требуется обычный файл без ссылки.");
    const std::string text =
        TRY(game::files::read_bytes(path, game::files::metadata_limit, "Слишком большой манифест оформления."));
    UserMods mods = TRY(json::from_text<UserMods>(text));
    for (const auto& [file_name, sha256] : mods)
        if (!game::addon_formats::check_addon_file_name(game::addon_formats::Kind::Mod, file_name) ||
            !base::text::is_hex(sha256, 64) || base::text::ascii_lower(sha256) != sha256)
            return invalid("Некорректная запись мода «{}».", base::text::lossy_utf8(file_name));
    return mods;
}

/// Only the folder that holds it must be sound: whatever is wrong with the announcement itself leaves it unread.
Result<Announcement> read_announcement(const Store& store) {
    const fs::path path =
        TRY(game::addon_formats::checked_path(expected_path(store).parent_path())) / expected_path(store).filename();
    const auto status = TRY(game::files::link_metadata(path));
    if (!status)
        return Announcement{.path = path};
    auto mods = parse_announcement(path, *status);
    if (!mods)
        return Announcement{.path = path, .present = true, .unreadable = std::move(mods).error()};
    return Announcement{.path = path, .present = true, .mods = std::move(*mods)};
}

/// Whether the JAR lies in the mods folder with this digest.
Result<bool> arrived(const Store& store, const std::string& file_name, const std::string& sha256) {
    const fs::path jar = addon_dir(store, game::addon_formats::Kind::Mod) / file_name;
    const auto status = TRY(game::addon_formats::file_status(jar));
    if (!status)
        return false;
    return TRY(game::files::sha256(jar, {})) == sha256;
}

/// Writes the list, after which nothing is on its way any longer.
Result<void> write_user_mods(const Store& store, const UserMods& user_mods) {
    TRY(write_state_file(user_mods_path(store), user_mods));
    abandon_expected_user_mod(store);
    return {};
}

} // namespace

Result<UserMods> read_user_mods(const Store& store) {
    UserMods user_mods = TRY(read_state_file<UserMods>(user_mods_path(store))).value_or(UserMods());
    const Announcement announced = TRY(read_announcement(store));
    for (const auto& [file_name, sha256] : announced.mods)
        if (TRY(arrived(store, file_name, sha256)))
            user_mods[base::text::lower(file_name)] = sha256;
    return user_mods;
}

Result<void> expect_user_mod(const Store& store, std::string_view file_name, const std::string& sha256) {
    return write_state_file(expected_path(store), UserMods{{std::string(file_name), sha256}});
}

void abandon_expected_user_mod(const Store& store) {
    if (const auto path = game::addon_formats::checked_path(expected_path(store)))
        std::ignore = game::files::remove_file(*path);
}

Result<void> record_user_mod(const Store& store, const fs::path& jar) {
    UserMods user_mods = TRY(read_user_mods(store));
    std::string digest = TRY(game::files::sha256(jar, {}));
    user_mods[base::text::lower(jar.filename().string())] = std::move(digest);
    return write_user_mods(store, user_mods);
}

Result<void> forget_user_mod(const Store& store, std::string_view file_name) {
    UserMods user_mods = TRY(read_user_mods(store));
    user_mods.erase(base::text::lower(file_name));
    return write_user_mods(store, user_mods);
}

Result<std::optional<std::string>> settle_user_mods(const Store& store) {
    const Announcement announced = TRY(read_announcement(store));
    if (announced.unreadable)
        return TRY(set_aside(store, announced.path, *announced.unreadable));
    if (announced.present)
        TRY(write_user_mods(store, TRY(read_user_mods(store))));
    return std::nullopt;
}

Result<bool> replaceable_user_mod(const Store& store, const PackOwnership& ownership, std::string_view file_name,
                                  const UserMods& user_mods) {
    if (game::addon_formats::is_auth_mod_name(file_name) || ownership.owns(game::addon_formats::Kind::Mod, file_name))
        return false;
    if (catalog::has_file(game::addon_formats::Kind::Mod, file_name))
        return true;

    const auto recorded = user_mods.find(base::text::lower(file_name));
    const fs::path jar = addon_dir(store, game::addon_formats::Kind::Mod) / file_name;
    if (recorded == user_mods.end() || !TRY(game::addon_formats::file_status(jar)))
        return false;
    const std::string digest = TRY(game::files::sha256(jar, {}));
    return digest == recorded->second;
}

} // namespace appearance
