#include "appearance/user_mods.h"

#include "appearance/catalog.h"
#include "appearance/folders.h"
#include "appearance/state_file.h"
#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

namespace appearance {
namespace {

fs::path user_mods_path(const Store& store) {
    return store.profile_dir() / "appearance-user-mods.json";
}

} // namespace

Result<UserMods> read_user_mods(const Store& store) {
    return TRY(read_state_file<UserMods>(user_mods_path(store))).value_or(UserMods());
}

Result<void> record_user_mod(const Store& store, const fs::path& jar) {
    UserMods user_mods = TRY(read_user_mods(store));
    std::string digest = TRY(game::files::sha256(jar, {}));
    user_mods[base::text::lower(jar.filename().string())] = std::move(digest);
    return write_state_file(user_mods_path(store), user_mods);
}

Result<void> forget_user_mod(const Store& store, std::string_view file_name) {
    UserMods user_mods = TRY(read_user_mods(store));
    user_mods.erase(base::text::lower(file_name));
    return write_state_file(user_mods_path(store), user_mods);
}

Result<bool> replaceable_user_mod(const Store& store, const PackOwnership& ownership, std::string_view file_name,
                                  const UserMods& user_mods) {
    if (is_auth_mod_name(file_name) || ownership.owns(Kind::Mod, file_name))
        return false;
    if (catalog::has_file(Kind::Mod, file_name))
        return true;

    const auto recorded = user_mods.find(base::text::lower(file_name));
    const fs::path jar = addon_dir(store, Kind::Mod) / file_name;
    if (recorded == user_mods.end() || !TRY(file_status(jar)))
        return false;
    const std::string digest = TRY(game::files::sha256(jar, {}));
    return digest == recorded->second;
}

} // namespace appearance
