#include "appearance/snapshot.h"

#include "appearance/folders.h"
#include "appearance/journal.h"
#include "appearance/manifest.h"
#include "appearance/pack_list.h"
#include "appearance/user_mods.h"
#include "base/text.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

namespace appearance {
namespace {

using remote_addons::Group;

constexpr std::array all_kinds{game::addon_formats::Kind::ResourcePack, game::addon_formats::Kind::ShaderPack,
                               game::addon_formats::Kind::Mod};

class Survey {
public:
    Survey(const Store& store, const PackOwnership& ownership) : store_(store), ownership_(ownership) {}

    Result<Snapshot> run() && {
        TRY(read_manifest(store_));
        read_game_settings();
        TRY(read_folders());
        add_catalog_items();
        TRY(add_local_files());
        add_orphaned_groups();
        std::ranges::stable_sort(items_, {}, [&](const Item& item) { return sort_key(item); });
        add_compatibility_notes();
        return Snapshot{std::move(items_), std::move(notes_)};
    }

private:
    void read_game_settings();
    Result<void> read_folders();
    void add_catalog_items();
    Item catalog_item(const catalog::Entry& entry, const Group* group);
    Result<void> add_local_files();
    Result<std::optional<std::string>> local_item_id(game::addon_formats::Kind kind, const std::string& file) const;
    void add_orphaned_groups();
    bool is_enabled(game::addon_formats::Kind kind, std::string_view file) const;
    std::pair<bool, std::size_t> sort_key(const Item& item) const;
    const Item* enabled_item(std::string_view id) const;
    void add_compatibility_notes();

    const Store& store_;
    const PackOwnership& ownership_;
    PackList active_packs_;
    std::optional<std::string> active_shader_;
    /// The files that no item stands for yet.
    std::map<game::addon_formats::Kind, Listing> unclaimed_;
    UserMods user_mods_;
    remote_addons::Registry journal_;
    std::vector<Item> items_;
    std::vector<std::string> notes_;
};

void Survey::read_game_settings() {
    if (const auto options = game::addon_formats::read_options(store_.game_dir()))
        active_packs_ = options->resource_packs;
    else
        notes_.push_back(options.error().message);

    const auto iris = game::addon_formats::read_iris(store_.game_dir());
    if (!iris)
        notes_.push_back(iris.error().message);
    else if (iris->shaders_enabled)
        active_shader_ = iris->shader_pack;
}

Result<void> Survey::read_folders() {
    for (const game::addon_formats::Kind kind : all_kinds)
        unclaimed_[kind] = TRY(list_folder(store_, kind));
    for (const auto name : managed_resource_packs)
        unclaimed_[game::addon_formats::Kind::ResourcePack].erase(base::text::lower(name));
    user_mods_ = TRY(read_user_mods(store_));
    journal_ = TRY(remote_addons::read_journal(store_));
    return {};
}

void Survey::add_catalog_items() {
    for (const auto& entry : catalog::entries()) {
        const auto recorded = journal_.groups.find(entry.id);
        const Group* group = entry.kind == game::addon_formats::Kind::Mod && recorded != journal_.groups.end()
                                 ? &recorded->second
                                 : nullptr;
        const bool hidden =
            entry.kind == game::addon_formats::Kind::Mod
                ? !group && ownership_.owns(game::addon_formats::Kind::Mod, entry.filename)
                : entry.kind == game::addon_formats::Kind::ResourcePack && is_managed_resource_pack(entry.filename);
        if (!hidden)
            items_.push_back(catalog_item(entry, group));
    }
}

Item Survey::catalog_item(const catalog::Entry& entry, const Group* group) {
    Item item{.id = entry.id,
              .title = entry.title,
              .description = entry.description,
              .source = entry.source,
              .file_name = group ? group->primary : entry.filename,
              .image = entry.image,
              .tags = entry.tags,
              .kind = entry.kind};
    if (const auto file = unclaimed_[entry.kind].extract(base::text::lower(item.file_name))) {
        item.file_name = file.mapped();
        item.installed = true;
        item.enabled = is_enabled(item.kind, item.file_name);
        const bool needed_by_mod = item.kind == game::addon_formats::Kind::Mod && journal_.lists_file(item.file_name);
        item.removable = group || !(ownership_.owns(item.kind, item.file_name) || needed_by_mod);
    } else if (group) {
        item.installed = item.removable = true;
        notes_.push_back(fmt::format("Отсутствует JAR дополнения «{}». Удалите и установите его заново.", entry.title));
    } else {
        item.installable = !entry.downloads.empty() || entry.id == totem_id;
    }
    return item;
}

Result<void> Survey::add_local_files() {
    for (const auto& [kind, listing] : unclaimed_) {
        for (const auto& file : listing | std::views::values) {
            if (const auto id = TRY(local_item_id(kind, file)))
                items_.push_back(
                    {.id = *id,
                     .title = file,
                     .description = kind == game::addon_formats::Kind::Mod ? "Локальный JAR" : "Локальный ZIP",
                     .file_name = file,
                     .installed = true,
                     .enabled = is_enabled(kind, file),
                     .removable = true,
                     .kind = kind});
        }
    }
    return {};
}

/// Nothing for a file that is not the player's to manage.
Result<std::optional<std::string>> Survey::local_item_id(game::addon_formats::Kind kind,
                                                         const std::string& file) const {
    if (ownership_.owns(kind, file))
        return std::nullopt;
    if (kind == game::addon_formats::Kind::Mod) {
        for (const auto& [id, group] : journal_.groups)
            if (game::addon_formats::same_name(group.primary, file))
                return id;
        if (journal_.lists_file(file) || !TRY(replaceable_user_mod(store_, ownership_, file, user_mods_)))
            return std::nullopt;
    }
    return local_id(kind, file);
}

/// A mod that has left both the catalog and the folder stays listed, or its libraries could never be removed.
void Survey::add_orphaned_groups() {
    for (const auto& [id, group] : journal_.groups)
        if (std::ranges::find(items_, id, &Item::id) == items_.end())
            items_.push_back({.id = id,
                              .title = group.primary,
                              .description = "Локальная запись дополнения",
                              .file_name = group.primary,
                              .installed = true,
                              .removable = true,
                              .kind = game::addon_formats::Kind::Mod});
}

bool Survey::is_enabled(game::addon_formats::Kind kind, std::string_view file) const {
    if (kind == game::addon_formats::Kind::ResourcePack)
        return find_pack_entry(active_packs_, file).has_value();
    return kind == game::addon_formats::Kind::Mod ||
           (active_shader_ && game::addon_formats::same_name(*active_shader_, file));
}

std::pair<bool, std::size_t> Survey::sort_key(const Item& item) const {
    if (item.kind != game::addon_formats::Kind::ResourcePack)
        return {true, 0};
    const auto index = find_pack_entry(active_packs_, item.file_name);
    return {false, index ? active_packs_.size() - 1 - *index : active_packs_.size()};
}

const Item* Survey::enabled_item(std::string_view id) const {
    const auto item = std::ranges::find(items_, id, &Item::id);
    return item != items_.end() && item->enabled ? &*item : nullptr;
}

void Survey::add_compatibility_notes() {
    const auto animates = [](const Item& item) {
        return item.kind == game::addon_formats::Kind::ResourcePack && item.tags.animations && item.enabled;
    };
    if (!enabled_item("fresh-animations") && std::ranges::any_of(items_, animates))
        notes_.emplace_back("Дополнения Fresh Animations могут работать неправильно без основного ресурспака.");

    const Item* immersive = enabled_item("shrimps-immersive-interfaces");
    const Item* pink = enabled_item("pinkus-pink-gui-pack");
    if (immersive && pink)
        notes_.push_back(fmt::format("Оба ресурспака меняют интерфейс. При совпадении текстур приоритет у «{}».",
                                     (sort_key(*immersive) < sort_key(*pink) ? immersive : pink)->title));

    if (enabled_item("3dplus") && enabled_item("actually-3d-plants"))
        notes_.emplace_back(
            "3D Plus и Actually 3D Flowers & Plants могут менять одни модели. При совпадении приоритет у верхнего активного пакета.");
}

} // namespace

Result<Snapshot> snapshot(const Store& store) {
    const PackOwnership ownership = TRY(read_pack_ownership(store));
    return snapshot_with_manifest(store, ownership);
}

Result<Snapshot> snapshot_with_manifest(const Store& store, const PackOwnership& ownership) {
    return Survey(store, ownership).run();
}

} // namespace appearance
