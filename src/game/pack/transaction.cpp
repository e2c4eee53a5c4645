#include "game/pack/transaction.h"

#include "base/text.h"
#include "game/addon_formats/archive.h"
#include "game/files.h"
#include "game/pack/verify.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::pack {

namespace {

/// Finds a manifest's files without regard to letter case, as the disk of a Mac does.
class FileIndex {
public:
    FileIndex() = default;

    explicit FileIndex(const Manifest& manifest) {
        for (const PackFile& file : manifest.files)
            files_.emplace(base::text::lower(file.path), &file);
    }

    const PackFile* find(std::string_view path) const {
        const auto found = files_.find(base::text::lower(path));
        return found == files_.end() ? nullptr : found->second;
    }

private:
    std::map<std::string, const PackFile*> files_;
};

bool lists(const std::vector<std::string>& paths, const std::string& path) {
    return std::ranges::find(paths, path) != paths.end();
}

bool is_same_file(const fs::path& a, const fs::path& b) {
    std::error_code ignored;
    return fs::equivalent(a, b, ignored);
}

class Transaction {
public:
    Transaction(const profile::Store& store, const Pending& pending, const std::optional<Receipt>& previous,
                const Cancel& cancel)
        : store_(store), pending_(pending), previous_(previous), cancel_(cancel),
          previous_files_(previous ? FileIndex(previous->manifest) : FileIndex()) {}

    Result<void> run(const download::ProgressCallback& progress) {
        cache_dir_ = TRY(cache_dir(store_));
        backup_dir_ = TRY(files::safe_join(store_.profile_dir(), "backups/" + pending_.transaction));
        TRY(preflight());
        TRY(record_new_archives());
        TRY(place_files(progress));
        TRY(remove_dropped_files());
        return commit();
    }

private:
    Result<void> preflight() {
        for (const PackFile& file : pending_.manifest.files) {
            TRY(cancel_.check());
            const fs::path destination = TRY(in_game(file));
            if (const auto kind = archive_kind(file.path))
                TRY(preflight_archive(file, *kind, destination));
            else if (is_pack_owned(file.path))
                TRY(refuse_players_file(file, destination));
        }
        return {};
    }

    Result<void> preflight_archive(const PackFile& file, game::addon_formats::Kind kind, const fs::path& destination) {
        const fs::path source = TRY(cached(file));
        TRY(game::addon_formats::validate_zip(source, kind));
        if (previous_files_.find(file.path))
            return {};
        if (const auto existing = TRY(files::link_metadata(destination))) {
            if (!lists(pending_.new_archives, file.path) || !TRY(holds(destination, file, cancel_)))
                return invalid("Архив {} уже существует. Пользовательский файл сохранён.", file.path);
        }
        new_archives_.push_back(file.path);
        return {};
    }

    Result<void> refuse_players_file(const PackFile& file, const fs::path& destination) const {
        if (previous_files_.find(file.path) || !files::is_present(destination))
            return {};
        if (!TRY(holds(destination, file, cancel_)))
            return invalid(
                "Файл {} добавлен или изменён вручную. Он сохранён; перенесите его перед обновлением сборки.",
                file.path);
        return {};
    }

    Result<void> record_new_archives() const {
        if (new_archives_ == pending_.new_archives)
            return {};
        Pending recorded = pending_;
        recorded.new_archives = new_archives_;
        return files::write_json(pending_pack_path(store_), recorded);
    }

    Result<void> place_files(const download::ProgressCallback& progress) const {
        const std::uint64_t total = pending_.manifest.files.size();
        std::uint64_t done = 0;
        for (const PackFile& file : pending_.manifest.files) {
            TRY(cancel_.check());
            const fs::path destination = TRY(in_game(file));
            TRY(adopt_former_spelling(file, destination));
            TRY(place(file, destination));
            ++done;
            progress({.total_bytes = total,
                      .title = "Применение сборки",
                      .detail = file.path,
                      .done_bytes = done,
                      .done_files = done,
                      .total_files = total});
        }
        return {};
    }

    /// On a case-sensitive disk, a file whose name changed only in case since the previous version would otherwise
    /// end up there twice, and the game refuses to start with two copies of a mod.
    Result<void> adopt_former_spelling(const PackFile& file, const fs::path& destination) const {
        const PackFile* former = previous_files_.find(file.path);
        if (!former || former->path == file.path)
            return {};
        const fs::path path = TRY(in_game(*former));
        if (!files::is_file(path) || is_same_file(path, destination))
            return {};
        if (files::is_present(destination))
            return retire(*former, path);
        TRY(files::create_folders(destination.parent_path()));
        return files::rename_over(path, destination);
    }

    Result<void> place(const PackFile& file, const fs::path& destination) const {
        const bool present = files::is_present(destination);
        if (present && (file.rule == Rule::Preserve || TRY(holds(destination, file, cancel_))))
            return {};
        // A new archive's place was empty, so whatever is there now came from the player.
        const bool replaces = present && !lists(new_archives_, file.path);
        if (replaces)
            TRY(back_up(file, destination));
        const fs::path source = TRY(cached(file));
        return files::copy_atomic(source, destination, cancel_,
                                  replaces ? files::Existing::Replace : files::Existing::Refuse);
    }

    /// A dropped file that the player has changed is the player's now, and stays.
    Result<void> remove_dropped_files() const {
        if (!previous_)
            return {};
        const FileIndex kept(pending_.manifest);
        for (const PackFile& file : previous_->manifest.files) {
            if (!is_pack_owned(file.path) || kept.find(file.path))
                continue;
            const fs::path path = TRY(in_game(file));
            if (TRY(holds(path, file, cancel_)))
                TRY(retire(file, path));
        }
        return {};
    }

    Result<void> commit() const {
        TRY(cancel_.check());
        TRY(files::write_json(pack_path(store_), Receipt{pending_.manifest, pending_.source_dir}));
        return files::remove_file(pending_pack_path(store_));
    }

    Result<void> retire(const PackFile& file, const fs::path& path) const {
        TRY(back_up(file, path));
        TRY(cancel_.check());
        return files::remove_file(path);
    }

    /// A backup is never overwritten. When the player has changed the file since an earlier run saved it, the new
    /// content goes beside that backup under a numbered name.
    Result<void> back_up(const PackFile& file, const fs::path& path) const {
        fs::path backup = TRY(files::safe_join(backup_dir_, file.path));
        for (int number = 2; files::is_present(backup); ++number) {
            const std::string saved = TRY(files::sha256(backup, cancel_));
            const std::string current = TRY(files::sha256(path, cancel_));
            if (saved == current)
                return {};
            backup = TRY(files::safe_join(backup_dir_, fmt::format("{}.{}", file.path, number)));
        }
        return files::copy_atomic(path, backup, cancel_);
    }

    Result<fs::path> in_game(const PackFile& file) const { return files::safe_join(store_.game_dir(), file.path); }

    /// The file's entry in the pack cache, verified.
    Result<fs::path> cached(const PackFile& file) const {
        fs::path path = TRY(files::safe_join(cache_dir_, file.sha256));
        if (!TRY(holds(path, file, cancel_)))
            return fail(ErrorKind::Integrity, "Повреждён кэш сборки; повторите восстановление.");
        return path;
    }

    const profile::Store& store_;
    const Pending& pending_;
    const std::optional<Receipt>& previous_;
    const Cancel& cancel_;
    FileIndex previous_files_;
    fs::path cache_dir_;
    fs::path backup_dir_;
    std::vector<std::string> new_archives_;
};

} // namespace

Result<void> apply_pack(const profile::Store& store, const Pending& pending, const std::optional<Receipt>& previous,
                        const Cancel& cancel, const download::ProgressCallback& progress) {
    return Transaction(store, pending, previous, cancel).run(progress);
}

} // namespace game::pack
