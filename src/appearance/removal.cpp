#include "appearance/removal.h"

#include "appearance/folders.h"
#include "appearance/journal.h"
#include "appearance/pack_list.h"
#include "appearance/user_mods.h"
#include "base/text.h"
#include "game/addon_formats/files.h"
#include "game/addon_formats/names.h"
#include "game/profile/store.h"

#include <functional>
#include <ranges>

namespace appearance::remote_addons {
namespace {

struct Move {
    fs::path path;
    fs::path backup;

    Result<void> make() const { return game::addon_formats::move_into_place(path, backup); }
    Result<void> undo() const { return game::addon_formats::move_into_place(backup, path); }
};

Result<Move> plan_move(const Store& store, game::addon_formats::Kind kind, std::string_view file) {
    fs::path path = TRY(game::addon_formats::checked_path(addon_dir(store, kind) / file));
    fs::path backup = TRY(backup_path(store, kind, file));
    return Move{std::move(path), std::move(backup)};
}

/// Gives up the journal's claim on a JAR of a group that has just left it. Returns the JAR's name on disk when it is
/// to go with the group.
Result<std::optional<std::string>> release_jar(const fs::path& mods, const PackOwnership& ownership, Registry& journal,
                                               std::string_view file_name) {
    if (journal.lists_file(file_name))
        return std::nullopt;
    const auto owned = journal.owned.extract(base::text::ascii_lower(file_name));
    if (!owned || ownership.owns(game::addon_formats::Kind::Mod, file_name))
        return std::nullopt;

    const catalog::Download& record = owned.mapped();
    auto found = TRY(game::addon_formats::find_existing_name(mods, record.filename));
    if (found && !TRY(file_matches(mods / *found, record.size, record.sha256)))
        return invalid("JAR изменён пользователем: {}. Не удалён.", record.filename);
    return found;
}

/// `made` grows as the files leave, so that after a failure it tells what is to be brought back.
Result<void> commit(const Store& store, const std::vector<Move>& moves, const Registry& journal,
                    std::vector<Move>& made) {
    for (const auto& move : moves) {
        TRY(move.make());
        made.push_back(move);
    }
    return write_journal(store, journal);
}

Result<Done> remove_group(const Store& store, const PackOwnership& ownership, const std::string& id) {
    Registry journal = TRY(read_journal(store));
    const auto group = journal.groups.extract(id);
    if (!group)
        return invalid("Дополнение не установлено.");

    const fs::path mods = TRY(game::addon_formats::checked_path(addon_dir(store, game::addon_formats::Kind::Mod)));
    std::vector<Move> moves;
    for (const auto& file : group.mapped().files) {
        if (const auto jar = TRY(release_jar(mods, ownership, journal, file.filename))) {
            Move move = TRY(plan_move(store, game::addon_formats::Kind::Mod, *jar));
            moves.push_back(std::move(move));
        }
    }

    std::vector<Move> made;
    if (const auto committed = commit(store, moves, journal, made); !committed) {
        for (const auto& move : made | std::views::reverse)
            TRY(move.undo());
        return std::unexpected(committed.error());
    }
    return Done{"Дополнение удалено. Общие и пользовательские JAR сохранены."};
}

Result<void> require_user_mod(const Store& store, const PackOwnership& ownership, std::string_view file) {
    if (TRY(read_journal(store)).lists_file(file))
        return invalid("Этот JAR требуется установленному дополнению.");
    const UserMods user_mods = TRY(read_user_mods(store));
    if (!TRY(replaceable_user_mod(store, ownership, file, user_mods)))
        return invalid("Этот мод не относится к дополнениям пользователя.");
    return {};
}

using Update = std::function<Result<void>()>;

/// Reads the settings that may name the file while nothing has changed yet, and returns the step that strikes it out.
Result<Update> plan_update(const Store& store, game::addon_formats::Kind kind, const std::string& file) {
    if (kind == game::addon_formats::Kind::ResourcePack) {
        auto options = TRY(game::addon_formats::read_options(store.game_dir()));
        disable_resource_pack(options, file);
        return [options]() -> Result<void> {
            TRY(game::addon_formats::write_options(options));
            return {};
        };
    }
    if (kind == game::addon_formats::Kind::ShaderPack) {
        const auto iris = TRY(game::addon_formats::read_iris(store.game_dir()));
        const bool selected = iris.shader_pack && game::addon_formats::same_name(*iris.shader_pack, file);
        return [iris, selected] {
            return selected ? game::addon_formats::write_iris(iris, std::nullopt) : Result<void>();
        };
    }
    return [store, file] { return forget_user_mod(store, file); };
}

Result<Done> remove_file(const Store& store, const PackOwnership& ownership, game::addon_formats::Kind kind,
                         std::string_view id) {
    const Listing listing = TRY(list_folder(store, kind));
    const auto file = resolve_item_file(listing, id, kind);
    if (!file)
        return invalid("ZIP больше недоступен.");
    TRY(refuse_managed_name(ownership, kind, *file));
    if (kind == game::addon_formats::Kind::Mod)
        TRY(require_user_mod(store, ownership, *file));

    const Update update = TRY(plan_update(store, kind, *file));
    const Move move = TRY(plan_move(store, kind, *file));
    TRY(move.make());
    if (const auto updated = update(); !updated) {
        if (const auto undone = move.undo(); !undone)
            return fail(ErrorKind::Io, "{} Не удалось вернуть ZIP: {}", updated.error().message,
                        undone.error().message);
        return std::unexpected(updated.error());
    }
    return Done{"Дополнение удалено из игры. Копия сохранена в профиле."};
}

} // namespace

Result<Done> remove(const Store& store, const PackOwnership& ownership, game::addon_formats::Kind kind,
                    const std::string& id) {
    if (kind == game::addon_formats::Kind::Mod && TRY(read_journal(store)).groups.contains(id))
        return remove_group(store, ownership, id);
    return remove_file(store, ownership, kind, id);
}

} // namespace appearance::remote_addons
