#include "appearance/import.h"

#include "appearance/folders.h"
#include "appearance/journal.h"
#include "appearance/manifest.h"
#include "appearance/source_file.h"
#include "appearance/user_mods.h"
#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/addon_formats/names.h"
#include "game/client_defaults/seed.h"
#include "game/profile/store.h"

namespace appearance {
namespace {

/// A file that has just arrived in the game folder.
struct Placed {
    fs::path path;
    /// Of the file that it replaced.
    std::optional<fs::path> backup;

    Result<void> undo() const {
        return backup ? game::files::copy_atomic(*backup, path, {}) : game::files::remove_file(path);
    }
};

Result<std::string> target_name(const Import& import) {
    std::string name = TRY(source_name(import.source, import.kind));
    if (import.entry)
        return import.entry->filename;
    const std::string_view ending = extension(import.kind);
    return name.replace(name.size() - ending.size(), ending.size(), ending);
}

Result<void> refuse_reserved_name(const Store& store, const PackOwnership& ownership, game::addon_formats::Kind kind,
                                  std::string_view name) {
    if (kind == game::addon_formats::Kind::ResourcePack && game::addon_formats::same_name(name, totem_file_name))
        return invalid("Для этого ресурспака используйте кнопку «Установить» в каталоге.");
    TRY(refuse_managed_name(ownership, kind, name));
    if (kind == game::addon_formats::Kind::Mod && TRY(remote_addons::read_journal(store)).lists_file(name))
        return invalid("Сначала удалите управляемое дополнение из каталога.");
    return {};
}

/// A replacement of the player's mod by a launcher of an earlier version that stopped after moving the new JAR into
/// place, and before recording it, left their recorded mod holding exactly the incoming bytes. The pack's JARs and the
/// auth mod never qualify.
Result<bool> is_unrecorded_replacement(const Store& store, const PackOwnership& ownership, const UserMods& user_mods,
                                       const std::string& existing, const fs::path& incoming) {
    if (!user_mods.contains(base::text::lower(existing)) || ownership.owns(game::addon_formats::Kind::Mod, existing) ||
        game::addon_formats::is_auth_mod_name(existing))
        return false;
    const auto metadata = TRY(game::files::metadata(incoming));
    const std::string digest = TRY(game::files::sha256(incoming, {}));
    return file_matches(addon_dir(store, game::addon_formats::Kind::Mod) / existing, metadata.size, digest);
}

/// The name of the file that is in the way, provided that it is one the player may replace.
Result<std::optional<std::string>> replaceable_file(const Store& store, const PackOwnership& ownership,
                                                    game::addon_formats::Kind kind, std::string_view name,
                                                    const fs::path& incoming) {
    auto existing = TRY(game::addon_formats::find_existing_name(addon_dir(store, kind), name));
    if (kind == game::addon_formats::Kind::Mod && existing) {
        const UserMods user_mods = TRY(read_user_mods(store));
        if (!TRY(replaceable_user_mod(store, ownership, *existing, user_mods)) &&
            !TRY(is_unrecorded_replacement(store, ownership, user_mods, *existing, incoming)))
            return invalid("Нельзя заменить JAR, не принадлежащий каталогу или пользователю.");
    }
    if (existing && !existing->ends_with(extension(kind)))
        return invalid("В игровой папке уже есть файл с таким именем. Переименуйте его или перенесите в другую папку.");
    return existing;
}

Result<bool> is_source_itself(const fs::path& destination, const fs::path& source) {
    TRY(game::addon_formats::file_status(destination));
    const fs::path real_source = TRY(game::files::canonical_path(source));
    const fs::path real_destination = TRY(game::files::canonical_path(destination));
    return real_source == real_destination;
}

Result<Placed> place_new(const game::addon_formats::StagingFile& staging, const fs::path& destination) {
    TRY(game::addon_formats::move_into_place(staging.path(), destination));
    return Placed{destination};
}

Result<Placed> place_over(const game::addon_formats::StagingFile& staging, const fs::path& destination,
                          const Store& store, game::addon_formats::Kind kind) {
    const fs::path backup = TRY(backup_path(store, kind, destination.filename().string()));
    TRY(game::files::copy_atomic(destination, backup, {}));
    TRY(game::addon_formats::checked_path(destination));
    TRY(game::files::rename_over(staging.path(), destination));
    return Placed{destination, backup};
}

/// Announces the player's JAR before it goes into place, so that it is theirs however far the placing gets.
Result<Placed> place_mod(const game::addon_formats::StagingFile& staging, const fs::path& destination,
                         const Store& store, bool over) {
    const std::string digest = TRY(game::files::sha256(staging.path(), {}));
    TRY(expect_user_mod(store, destination.filename().string(), digest));
    auto placed = over ? place_over(staging, destination, store, game::addon_formats::Kind::Mod)
                       : place_new(staging, destination);
    if (!placed)
        abandon_expected_user_mod(store);
    return placed;
}

Result<Done> finish_mod(const Store& store, const Placed& placed, std::string_view name) {
    if (const auto recorded = record_user_mod(store, placed.path); !recorded) {
        // Should the JAR stay, it stays announced as the player's.
        TRY(placed.undo());
        abandon_expected_user_mod(store);
        return std::unexpected(recorded.error());
    }
    if (!game::client_defaults::seed_mod_config(store.game_dir(), name))
        return Done{"Мод установлен, но начальный конфиг не удалось записать."};
    return Done{"Мод установлен. Совместимость проверьте перед запуском игры."};
}

Result<void> introduce_or_undo(const Store& store, const PackOwnership& ownership, const Placed& placed,
                               const IntroducePack& change) {
    auto applied = apply_manifest(store, ownership, change);
    if (!applied)
        if (const auto undone = placed.undo(); !undone)
            return fail(ErrorKind::Io, "{} Не удалось восстановить ZIP: {}", applied.error().message,
                        undone.error().message);
    return applied;
}

Done pack_imported(const Placed& placed, bool compatible) {
    if (placed.backup)
        return {compatible ? "ZIP заменён. Предыдущая копия сохранена в профиле."
                           : "ZIP заменён. Совместимость с Minecraft 1.21.1 в pack.mcmeta не указана."};
    return {compatible ? "ZIP установлен."
                       : "ZIP установлен. Совместимость с Minecraft 1.21.1 в pack.mcmeta не указана."};
}

} // namespace

Outcome import_zip(const Store& store, const PackOwnership& ownership, const Import& import) {
    const game::addon_formats::Kind kind = import.kind;
    const std::string name = TRY(target_name(import));
    TRY(refuse_reserved_name(store, ownership, kind, name));

    const SourceFile source = TRY(SourceFile::open(import.source));
    const SourceCopy copy = TRY(copy_to_staging(source, addon_dir(store, kind)));
    TRY(check_source_size(copy.size));
    const bool compatible =
        TRY(game::addon_formats::validate_zip(copy.staging.path(), kind)).format_compatible.value_or(true);

    const auto existing = TRY(replaceable_file(store, ownership, kind, name, copy.staging.path()));
    const fs::path destination =
        TRY(game::addon_formats::checked_path(addon_dir(store, kind) / existing.value_or(name)));
    if (existing && TRY(is_source_itself(destination, import.source)))
        return Done{"Этот ZIP уже установлен."};
    if (existing && !import.replace)
        return PendingReplace{import.source, *existing, import.entry ? std::optional(import.entry->id) : std::nullopt,
                              kind};

    if (kind == game::addon_formats::Kind::Mod)
        return finish_mod(store, TRY(place_mod(copy.staging, destination, store, existing.has_value())), name);
    const Placed placed =
        TRY(existing ? place_over(copy.staging, destination, store, kind) : place_new(copy.staging, destination));
    if (kind == game::addon_formats::Kind::ResourcePack && import.entry)
        TRY(introduce_or_undo(store, ownership, placed, {*import.entry, compatible}));
    return pack_imported(placed, compatible);
}

} // namespace appearance
