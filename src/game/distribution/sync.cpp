#include "game/distribution/sync.h"

#include "game/addon_formats/archive.h"
#include "game/diagnostics.h"
#include "game/distribution/saved.h"
#include "game/files.h"
#include "game/pack/apply.h"
#include "game/pack/records.h"
#include "game/pack/verify.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

namespace game::distribution {

namespace {

constexpr std::uint64_t manifest_limit = 2 * files::mebibyte;
constexpr std::uint64_t seconds_fresh = 60;
/// In the pack cache.
constexpr std::string_view auto_manifest_file = "auto-manifest.json";
const files::SavedRecord auto_manifest_record(files::RecordFolder::Client, fs::path("cache/pack") / auto_manifest_file);

std::uint64_t now() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::max<std::int64_t>(0, std::chrono::floor<std::chrono::seconds>(since_epoch).count());
}

bool is_fresh(const Saved& saved) {
    const std::uint64_t time = now();
    return time - std::min(saved.checked, time) < seconds_fresh;
}

/// Whether a download failed because the source no longer has the file that its manifest promised.
bool is_withdrawn(const Error& error) {
    return error.kind == ErrorKind::Invalid || error.kind == ErrorKind::Integrity;
}

/// One run: settles on a published manifest, the candidate, and then brings the profile in step with it.
class Sync {
public:
    Sync(const install::Manager& manager, const Source& source, SyncOptions options, const Cancel& cancel,
         const download::ProgressCallback& progress)
        : manager_(manager), address_(source.url().text()), source_(source), options_(options), cancel_(cancel),
          progress_(progress), downloader_(download::Downloader::scoped(source.url())) {}

    Result<std::string> run() {
        TRY(read_records());
        const Saved candidate = TRY(choose_candidate());
        TRY(check_profile_accepts(candidate.manifest));

        const profile::GameProfile profile = TRY(manager_.load());
        if (!profile.installation && !options_.allow_install)
            return finish_prepared(candidate);
        if (offline_ || TRY(is_applied_and_intact(candidate.manifest)))
            return finish_current(candidate);
        return install_pack(candidate);
    }

private:
    Result<void> read_records() {
        TRY(manager_.create_dirs());
        saved_ = TRY(load_saved(saved_path(manager_)));
        pending_ = TRY(load_saved(saved_pending_path(manager_)));
        receipt_ = TRY(pack::pack_receipt(manager_));
        return {};
    }

    bool source_changed() const {
        return (saved_ && saved_->source != address_) || (pending_ && pending_->source != address_);
    }

    bool receipt_matches(const Published& manifest) const {
        return receipt_ && receipt_->manifest.id == manifest.pack_id && receipt_->manifest.version == manifest.version;
    }

    Result<Saved> choose_candidate() {
        if (source_changed())
            return ask_source();
        if (pending_)
            return *pending_;
        if (saved_ && !options_.force_check && is_fresh(*saved_))
            return *saved_;
        return ask_source();
    }

    Result<Saved> ask_source() {
        progress_({.title = "Проверка обновлений модпака"});
        Result<std::string> answer = downloader_.fetch_bytes(address_, manifest_limit, cancel_);
        if (!answer && answer.error().kind == ErrorKind::Network && !source_changed())
            return go_offline(answer.error());
        const std::string body = TRY(std::move(answer));
        Published manifest = TRY(json::from_text<Published>(body));
        TRY(manifest.validate(source_));
        TRY(check_follows_saved(manifest));
        return Saved{address_, now(), std::move(manifest)};
    }

    /// A new source must first publish what the old one did, and content may change only with the version.
    Result<void> check_follows_saved(const Published& fresh) const {
        if (source_changed() && !fresh.identical_content((pending_ ? pending_ : saved_)->manifest))
            return invalid("Новый источник не подтвердил сохранённую сборку. Игровые файлы сохранены.");
        if (!saved_)
            return {};
        const Published& known = saved_->manifest;
        if (fresh.pack_id != known.pack_id)
            return invalid("Источник сменил pack_id; профиль сохранён без изменений.");
        const bool unchanged = source_changed() ? fresh.identical_content(known) : fresh == known;
        if (fresh.version == known.version && !unchanged)
            return invalid("Содержимое опубликованной версии модпака изменено без новой версии.");
        return {};
    }

    Result<Saved> go_offline(const Error& network_error) {
        if (pack::has_pending_pack(manager_))
            return std::unexpected(network_error);
        if (!saved_)
            return fail(
                ErrorKind::Network,
                "Сервер обновлений недоступен. Установка модпака будет подготовлена после восстановления связи.");
        if (!receipt_matches(saved_->manifest))
            return std::unexpected(network_error);
        TRY(pack::verify_pack(manager_, cancel_));
        offline_ = true;
        return *saved_;
    }

    Result<void> check_profile_accepts(const Published& manifest) const {
        if (receipt_ && receipt_->manifest.id != manifest.pack_id)
            return invalid("Этот профиль принадлежит другой сборке; файлы сохранены.");
        if (source_changed() && receipt_matches(manifest) && receipt_->manifest != manifest.client_manifest())
            return invalid("Манифест нового источника не совпал с установленной сборкой.");
        if (pack::has_pending_pack(manager_)) {
            const pack::Pending queued = TRY(pack::read_pending_pack(manager_));
            if (queued.manifest != manifest.client_manifest())
                return invalid("Сначала завершите существующую установку сборки.");
        }
        return {};
    }

    /// Damage is no error here: installing the pack again mends it.
    Result<bool> is_applied_and_intact(const Published& manifest) const {
        if (!receipt_matches(manifest))
            return false;
        const Result<void> verified = pack::verify_pack(manager_, cancel_);
        if (!verified && verified.error().kind == ErrorKind::Cancelled)
            return std::unexpected(verified.error());
        return verified.has_value();
    }

    Result<std::string> finish_prepared(const Saved& candidate) const {
        const install::Lock lock = TRY(manager_.lock());
        TRY(files::write_json(saved_path(manager_), candidate));
        return fmt::format("Подготовлена сборка {}. Нажмите «Установить» для первоначальной загрузки.",
                           candidate.manifest.version);
    }

    Result<std::string> finish_current(const Saved& candidate) const {
        TRY(confirm(candidate));
        if (offline_)
            return fmt::format("Сервер обновлений недоступен. Установленная сборка {} проверена; доступна игра.",
                               candidate.manifest.version);
        return fmt::format("Сборка {} актуальна. Повторная загрузка не требуется.", candidate.manifest.version);
    }

    Result<std::string> install_pack(const Saved& candidate) const {
        progress_({.title = "Подготовка установки модпака"});
        const fs::path manifest_file = TRY(download_pack(candidate));
        if (!pack::has_pending_pack(manager_))
            TRY(pack::queue_pack(manager_, manifest_file));
        TRY(pack::apply_pending(manager_, cancel_, progress_));
        TRY(pack::verify_pack(manager_, cancel_));
        TRY(confirm(candidate));

        const pack::Manifest applied = candidate.manifest.client_manifest();
        diagnostics::record(
            manager_, "pack.applied",
            json::Object{{"pack_id", applied.id}, {"version", applied.version}, {"files", applied.files.size()}});
        return fmt::format("Сборка {} установлена и проверена. Готово к игре.", applied.version);
    }

    /// Fills the pack cache and returns the manifest file that describes the pack there.
    Result<fs::path> download_pack(const Saved& candidate) const {
        const fs::path cache = TRY(pack::cache_dir(manager_));
        const install::Lock lock = TRY(manager_.lock());
        TRY(files::write_json(saved_pending_path(manager_), candidate));
        TRY(download_files(candidate.manifest, cache));
        const pack::Manifest manifest = candidate.manifest.client_manifest();
        TRY(check_archives(manifest, cache));
        fs::path manifest_file = cache / auto_manifest_file;
        TRY(files::write_json(manifest_file, manifest));
        return manifest_file;
    }

    Result<void> download_files(const Published& manifest, const fs::path& cache) const {
        std::vector<download::Job> jobs;
        for (const PublishedFile& file : manifest.files) {
            if (file.side == Side::Server)
                continue;
            const fs::path entry = TRY(files::safe_join(cache, file.sha256));
            jobs.push_back({file.url, entry, download::Checksum::sha256(file.sha256), file.size});
        }
        Result<void> downloaded = downloader_.batch(std::move(jobs), "Загрузка модпака", cancel_, progress_);
        if (!downloaded && is_withdrawn(downloaded.error()))
            abandon_download();
        return downloaded;
    }

    /// The transaction checks them too, but a pack that it refuses stays queued and could never be superseded.
    Result<void> check_archives(const pack::Manifest& manifest, const fs::path& cache) const {
        for (const pack::PackFile& file : manifest.files) {
            const auto kind = pack::archive_kind(file.path);
            if (!kind)
                continue;
            TRY(cancel_.check());
            if (const auto checked = game::addon_formats::validate_zip(cache / file.sha256, *kind); !checked) {
                abandon_download();
                return std::unexpected(checked.error());
            }
        }
        return {};
    }

    /// A pending download is resumed without asking the source, so one that cannot succeed would block every later
    /// run. Once the game folder is being written, though, that very pack must be finished.
    void abandon_download() const {
        if (!pack::has_pending_pack(manager_))
            std::ignore = files::remove_file(saved_pending_path(manager_));
    }

    Result<void> confirm(const Saved& candidate) const {
        const install::Lock lock = TRY(manager_.lock());
        TRY(files::write_json(saved_path(manager_), candidate));
        return files::remove_file(saved_pending_path(manager_));
    }

    const install::Manager& manager_;
    std::string address_;
    const Source& source_;
    SyncOptions options_;
    const Cancel& cancel_;
    const download::ProgressCallback& progress_;
    download::Downloader downloader_;

    std::optional<Saved> saved_;
    std::optional<Saved> pending_;
    std::optional<pack::Receipt> receipt_;
    /// The source did not answer, and the applied pack has been verified in its place.
    bool offline_ = false;
};

} // namespace

Result<std::string> sync(const install::Manager& manager, const Source& source, SyncOptions options,
                         const Cancel& cancel, const download::ProgressCallback& progress) {
    return Sync(manager, source, options, cancel, progress).run();
}

} // namespace game::distribution
