#include "appearance/manifest.h"

#include "appearance/folders.h"
#include "appearance/pack_list.h"
#include "appearance/state_file.h"
#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/profile/store.h"

#include <algorithm>

namespace appearance {
namespace {

constexpr game::addon_formats::Kind pack_kind = game::addon_formats::Kind::ResourcePack;

const game::files::SavedRecord manifest_record(game::files::RecordFolder::Client,
                                               fs::path(game::profile::profile_folder) / "appearance.json");

struct StoredManifest {
    std::vector<std::string> introduced;
    std::map<std::string, bool> resource;

    static constexpr json::Record json_record{"Manifest"};
    static void json_fields(auto& self, auto& field) {
        field("introduced", self.introduced, json::Presence::Defaulted);
        field("resource", self.resource, json::Presence::Defaulted);
    }
};

fs::path manifest_path(const Store& store) {
    return manifest_record.in(store.root());
}

Result<void> write_manifest(const Store& store, const Manifest& manifest) {
    const StoredManifest stored{{manifest.introduced.begin(), manifest.introduced.end()}, manifest.resource};
    return write_state_file(manifest_path(store), stored);
}

std::vector<catalog::Entry> catalog_packs() {
    auto packs = catalog::entries();
    std::erase_if(
        packs, [](const auto& entry) { return entry.kind != pack_kind || is_managed_resource_pack(entry.filename); });
    return packs;
}

/// Both files in memory while a change is made to them.
class Edit {
public:
    Edit(const Store& store, const PackOwnership& ownership) : store_(store), ownership_(ownership) {}

    Result<void> read() {
        manifest_ = stored_ = TRY(read_manifest(store_));
        files_ = TRY(list_folder(store_, pack_kind));
        options_ = TRY(game::addon_formats::read_options(store_.game_dir()));
        return {};
    }

    Result<void> apply(const SetResourcePacks& change);
    Result<void> apply(const MoveResourcePack& change);
    Result<void> apply(const ResetResourcePacks&);
    Result<void> apply(const Reconcile&);
    Result<void> apply(const IntroducePack& change);

    Result<void> pin_managed_packs();
    Result<void> write() const;

private:
    Result<void> set_pack(const std::string& id, bool enabled);
    Result<std::optional<std::string>> switchable_file(std::string_view id) const;
    void record_choice(const catalog::Entry& entry, bool enabled);
    bool is_movable(std::string_view entry) const;
    void introduce(const std::string& id, const std::string& file, bool compatible);
    void move_last_below_later_packs(std::string_view id);
    Result<std::optional<std::string>> intact_modpack_file(std::string_view file_name) const;
    Result<bool> check_compatible(const std::string& file) const;

    const Store& store_;
    const PackOwnership& ownership_;
    const std::vector<catalog::Entry> packs_ = catalog_packs();
    Manifest stored_;
    Manifest manifest_;
    Listing files_;
    game::addon_formats::GameOptions options_;
};

Result<void> Edit::apply(const SetResourcePacks& change) {
    for (const auto& id : change.ids)
        TRY(set_pack(id, change.enabled));
    return {};
}

Result<void> Edit::apply(const MoveResourcePack& change) {
    const auto file = TRY(switchable_file(change.id));
    if (!file)
        return invalid("Сначала установите ресурспак.");
    PackList& list = options_.resource_packs;
    const auto index = find_pack_entry(list, *file);
    if (!index)
        return invalid("Изменить порядок можно у активного ресурспака.");

    const auto swap_with_first_movable = [&](const auto& first, const auto& last) {
        const auto neighbour = std::find_if(first, last, [&](const auto& entry) { return is_movable(entry); });
        if (neighbour != last)
            std::swap(list[*index], *neighbour);
    };
    const auto position = list.begin() + static_cast<std::ptrdiff_t>(*index);
    if (change.up)
        swap_with_first_movable(position + 1, list.end());
    else
        swap_with_first_movable(std::reverse_iterator(position), list.rend());
    return {};
}

Result<void> Edit::apply(const ResetResourcePacks&) {
    for (const auto& entry : packs_)
        record_choice(entry, false);
    return {};
}

Result<void> Edit::apply(const Reconcile&) {
    for (const auto& entry : packs_) {
        if (manifest_.introduced.contains(entry.id))
            continue;
        if (const auto file = TRY(intact_modpack_file(entry.filename))) {
            const bool compatible = TRY(check_compatible(*file));
            introduce(entry.id, *file, compatible);
        }
    }
    return {};
}

Result<void> Edit::apply(const IntroducePack& change) {
    if (const auto file = find_file(files_, change.entry.filename))
        introduce(change.entry.id, *file, change.compatible);
    return {};
}

Result<void> Edit::pin_managed_packs() {
    for (const auto name : managed_resource_packs) {
        const auto file = TRY(intact_modpack_file(name));
        erase_pack_entries(options_.resource_packs, name);
        if (file)
            options_.resource_packs.push_back(pack_entry(*file));
    }
    return {};
}

Result<void> Edit::write() const {
    TRY(game::addon_formats::checked_path(manifest_path(store_)));
    const bool options_changed = TRY(game::addon_formats::write_options(options_));
    if (manifest_ == stored_)
        return {};

    auto written = write_manifest(store_, manifest_);
    if (!written && options_changed)
        if (const auto restored = game::addon_formats::restore_options(options_); !restored)
            return fail(ErrorKind::Io, "{} Не удалось восстановить настройки Minecraft: {}", written.error().message,
                        restored.error().message);
    return written;
}

Result<void> Edit::set_pack(const std::string& id, bool enabled) {
    const auto file = TRY(switchable_file(id));
    const auto entry = std::ranges::find(packs_, id, &catalog::Entry::id);
    if (entry != packs_.end())
        record_choice(*entry, enabled);
    else if (!file)
        return invalid("Ресурспак больше недоступен.");

    if (file && enabled) {
        const bool compatible = TRY(check_compatible(*file));
        enable_resource_pack(options_, *file, compatible);
    } else if (file) {
        disable_resource_pack(options_, *file);
    }
    return {};
}

Result<std::optional<std::string>> Edit::switchable_file(std::string_view id) const {
    auto file = resolve_item_file(files_, id, pack_kind);
    if (file && ownership_.controls(pack_kind, *file))
        return invalid("Ресурспак управляется сборкой.");
    return file;
}

/// A choice about a pack that is missing waits for its installation, which introduces it anew.
void Edit::record_choice(const catalog::Entry& entry, bool enabled) {
    manifest_.resource[entry.id] = enabled;
    if (find_file(files_, entry.filename))
        manifest_.introduced.insert(entry.id);
    else
        manifest_.introduced.erase(entry.id);
    if (!enabled)
        disable_resource_pack(options_, entry.filename);
}

bool Edit::is_movable(std::string_view entry) const {
    const auto name = entry_file(entry);
    return name && !is_managed_resource_pack(*name) && find_file(files_, *name) &&
           !ownership_.controls(pack_kind, *name);
}

void Edit::introduce(const std::string& id, const std::string& file, bool compatible) {
    if (!manifest_.introduced.insert(id).second)
        return;
    const bool listed = find_pack_entry(options_.resource_packs, file).has_value();
    const auto choice = manifest_.resource.find(id);
    if (choice == manifest_.resource.end() ? !listed : !choice->second) {
        disable_resource_pack(options_, file);
        return;
    }
    enable_resource_pack(options_, file, compatible);
    if (!listed)
        move_last_below_later_packs(id);
}

/// Of two catalog packs, the one that the catalog names later gets the higher priority.
void Edit::move_last_below_later_packs(std::string_view id) {
    const auto self = std::ranges::find(packs_, id, &catalog::Entry::id);
    if (self == packs_.end())
        return;
    PackList& list = options_.resource_packs;
    const auto later = std::ranges::find_if(list, [&](const std::string& entry) {
        return std::any_of(self + 1, packs_.end(),
                           [&](const auto& pack) { return entry_matches(entry, pack.filename); });
    });
    if (later != list.end())
        std::rotate(later, list.end() - 1, list.end());
}

/// The file's name on disk, provided that it is exactly what the applied modpack delivered.
Result<std::optional<std::string>> Edit::intact_modpack_file(std::string_view file_name) const {
    const auto* record = ownership_.applied_file(pack_kind, file_name);
    auto file = find_file(files_, file_name);
    if (!record || !file)
        return std::nullopt;
    const bool intact =
        TRY(file_matches(addon_dir(store_, pack_kind) / *file, record->size, base::text::ascii_lower(record->sha256)));
    return intact ? file : std::nullopt;
}

Result<bool> Edit::check_compatible(const std::string& file) const {
    const auto checked = TRY(game::addon_formats::validate_zip(addon_dir(store_, pack_kind) / file, pack_kind));
    return checked.format_compatible.value_or(true);
}

} // namespace

Result<Manifest> read_manifest(const Store& store) {
    const auto bytes = TRY(game::addon_formats::read_capped(manifest_path(store)));
    if (!bytes)
        return Manifest();
    const auto stored = TRY(json::from_text<StoredManifest>(*bytes));
    return Manifest{{stored.introduced.begin(), stored.introduced.end()}, stored.resource};
}

Result<void> apply_manifest(const Store& store, const PackOwnership& ownership, const ManifestChange& change) {
    Edit edit(store, ownership);
    TRY(edit.read());
    TRY(std::visit([&](const auto& step) { return edit.apply(step); }, change));
    TRY(edit.pin_managed_packs());
    return edit.write();
}

} // namespace appearance
