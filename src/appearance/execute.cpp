#include "appearance/execute.h"

#include "appearance/catalog_install.h"
#include "appearance/folders.h"
#include "appearance/import.h"
#include "appearance/removal.h"
#include "appearance/snapshot.h"
#include "appearance/totem.h"
#include "appearance/user_mods.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/settings.h"
#include "game/install/manager.h"

#include <fmt/format.h>

#include <algorithm>

namespace appearance {
namespace {

/// The requests, as they run once the lock is held.
struct Executor {
    const Store& store;
    const PackOwnership& ownership;
    const game::Cancel& cancel;

    Outcome operator()(const ImportZip& request) const {
        return import_zip(store, ownership, {request.path, request.kind, request.replace});
    }

    Outcome operator()(const ImportForEntry& request) const {
        const auto entry = catalog::find(request.id);
        if (!entry || entry->id == totem_id)
            return invalid("Выберите доступный элемент каталога.");
        return import_zip(store, ownership, {request.path, entry->kind, request.replace, entry});
    }

    Outcome operator()(const InstallEntry& request) const {
        if (request.id == totem_id && catalog::find(totem_id))
            return install_builtin_totem_pack(store, ownership);
        return install_catalog_entry(store, ownership, request.id, cancel);
    }

    Outcome operator()(const SetResourcePack& request) const {
        TRY(apply_manifest(store, ownership, SetResourcePacks{{request.id}, request.enabled}));
        return Done{request.enabled ? "Выбор ресурспака: включён." : "Выбор ресурспака: выключен."};
    }

    Outcome operator()(const SelectShader& request) const {
        std::optional<std::string> file;
        if (request.id)
            file = TRY(usable_shader(*request.id));
        const auto iris = TRY(game::addon_formats::read_iris(store.game_dir()));
        TRY(game::addon_formats::write_iris(iris, file));
        return Done{file ? "Шейдер выбран." : "Шейдеры отключены."};
    }

    Outcome operator()(const RemoveAddon& request) const {
        return remote_addons::remove(store, ownership, game::addon_formats::Kind::ShaderPack, request.id);
    }

    Outcome operator()(const ResetResourcePacks& request) const {
        TRY(apply_manifest(store, ownership, request));
        return Done{"Управляемые ресурспаки отключены."};
    }

    Outcome operator()(const MoveResourcePack& request) const {
        TRY(apply_manifest(store, ownership, request));
        return Done{"Порядок ресурспаков сохранён."};
    }

    /// The folders may have changed since the page drew its cards, so the selection is judged again.
    Outcome operator()(const ApplySelection& request) const {
        const Snapshot now = TRY(snapshot_with_manifest(store, ownership));
        std::vector<const Item*> picked;
        for (const auto& item : now.items)
            if (std::ranges::find(request.ids, item.id) != request.ids.end())
                picked.push_back(&item);
        if (picked.size() != request.ids.size() || !allowed(request.action, request.kind, picked))
            return invalid("Выбранные элементы изменились или не подходят для этого действия.");

        if (request.action == SelectionAction::Install)
            return install_all(picked);
        if (request.action == SelectionAction::Remove)
            return remove_all(request);
        return switch_all(request, request.action == SelectionAction::Enable);
    }

    Result<std::string> usable_shader(std::string_view id) const {
        const Listing listing = TRY(list_folder(store, game::addon_formats::Kind::ShaderPack));
        const auto file = resolve_item_file(listing, id, game::addon_formats::Kind::ShaderPack);
        if (!file)
            return invalid("Сначала установите шейдер.");
        if (ownership.controls(game::addon_formats::Kind::ShaderPack, *file))
            return invalid("Шейдер управляется сборкой.");
        TRY(game::addon_formats::validate_zip(addon_dir(store, game::addon_formats::Kind::ShaderPack) / *file,
                                              game::addon_formats::Kind::ShaderPack));
        return *file;
    }

    Outcome switch_all(const ApplySelection& request, bool enabled) const {
        if (request.kind == game::addon_formats::Kind::Mod)
            return invalid("Моды управляются сборкой.");
        if (request.kind == game::addon_formats::Kind::ShaderPack)
            return (*this)(enabled ? SelectShader{request.ids.front()} : SelectShader{});
        TRY(apply_manifest(store, ownership, SetResourcePacks{request.ids, enabled}));
        return Done{fmt::format("{} ресурспаков: {}.", enabled ? "Включено" : "Отключено", request.ids.size())};
    }

    /// Stops at the first failure.
    Outcome remove_all(const ApplySelection& request) const {
        std::size_t removed = 0;
        for (const auto& id : request.ids) {
            const auto result = remote_addons::remove(store, ownership, request.kind, id);
            if (!result && removed == 0)
                return result;
            if (!result)
                return fail(result.error().kind, "Удалено {} из {}. {}", removed, request.ids.size(),
                            result.error().message);
            ++removed;
        }
        return Done{fmt::format("Удалено архивов: {}. Копии сохранены в профиле.", removed)};
    }

    /// Goes on after a failure and reports the first.
    Outcome install_all(const std::vector<const Item*>& items) const {
        std::size_t installed = 0;
        std::optional<game::Error> failure;
        for (const Item* item : items) {
            const auto result = (*this)(InstallEntry{item->id});
            if (result)
                ++installed;
            else if (!failure)
                failure.emplace(result.error().kind, fmt::format("«{}»: {}", item->title, result.error().message));
        }
        if (failure)
            return fail(failure->kind, "Установлено {} из {}. {}", installed, items.size(), failure->message);
        return Done{fmt::format("Установлено дополнений: {}.", installed)};
    }
};

/// Adds what the player must also be told to the sentence of the outcome, or to its error.
Outcome with_notice(Outcome outcome, const std::optional<std::string>& notice) {
    if (!notice)
        return outcome;
    if (!outcome)
        outcome.error().message += " " + *notice;
    else if (auto* done = std::get_if<Done>(&*outcome))
        done->message += " " + *notice;
    else
        std::get<PendingReplace>(*outcome).notice = *notice;
    return outcome;
}

Outcome run_request(const Store& store, const Request& request, const game::Cancel& cancel) {
    const PackOwnership ownership = TRY(read_pack_ownership(store));
    return std::visit(Executor{store, ownership, cancel}, request);
}

} // namespace

Outcome execute(const Store& store, const Request& request, const game::Cancel& cancel) {
    const auto lock = TRY(take_install_lock(store));
    // A mod that a killed run announced and did not record is recorded for good, and an announcement that cannot be
    // read is set aside. A list that cannot be read is told by the work that reads it.
    const std::optional<std::string> notice = settle_user_mods(store).value_or(std::nullopt);
    return with_notice(run_request(store, request, cancel), notice);
}

Result<base::Descriptor> take_install_lock(const Store& store) {
    for (const auto& folder :
         {store.root(), store.profile_dir(), store.game_dir(), store.assets_dir(), store.cache_dir(), store.logs_dir()})
        TRY(game::addon_formats::checked_path(folder));
    TRY(game::addon_formats::file_status(store.root() / "launcher.lock"));
    return game::install::lock(store);
}

Result<Store> resolve_store(const std::optional<fs::path>& expected) {
    Store store = TRY(Store::user());
    // Appending nothing evens out a trailing slash.
    if (expected && *expected / "" != store.root() / "")
        return invalid("Игровая папка изменилась. Выберите ZIP повторно.");
    return store;
}

} // namespace appearance
