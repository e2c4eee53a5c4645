#include "appearance/journal.h"

#include "appearance/state_file.h"
#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

#include <algorithm>
#include <ranges>

namespace appearance::remote_addons {
namespace {

const game::files::SavedRecord journal_record(game::files::RecordFolder::Client,
                                              fs::path(game::profile::profile_folder) / "appearance-managed-mods.json");

fs::path journal_path(const Store& store) {
    return journal_record.in(store.root());
}

bool is_mod_name(std::string_view name) {
    return game::addon_formats::check_addon_file_name(game::addon_formats::Kind::Mod, name).has_value();
}

bool is_sound(const Group& group) {
    return !group.files.empty() && group.files.size() <= catalog::max_downloads && is_mod_name(group.primary) &&
           std::ranges::all_of(group.files, is_mod_name, &catalog::Download::filename);
}

bool is_keyed_by_name(const std::pair<const std::string, catalog::Download>& owned) {
    return owned.first == base::text::ascii_lower(owned.second.filename);
}

} // namespace

bool Registry::lists_file(std::string_view file_name) const {
    return std::ranges::any_of(groups | std::views::values, [&](const Group& group) {
        return std::ranges::any_of(
            group.files, [&](const auto& file) { return game::addon_formats::same_name(file.filename, file_name); });
    });
}

Result<Registry> read_journal(const Store& store) {
    Registry journal = TRY(read_state_file<Registry>(journal_path(store))).value_or(Registry());
    if (!std::ranges::all_of(journal.groups | std::views::values, is_sound) ||
        !std::ranges::all_of(journal.owned, is_keyed_by_name))
        return invalid("Некорректный журнал дополнений.");
    return journal;
}

Result<void> write_journal(const Store& store, const Registry& journal) {
    return write_state_file(journal_path(store), journal);
}

} // namespace appearance::remote_addons
