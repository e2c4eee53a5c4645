#include "game/install/check.h"

#include "game/diagnostics.h"
#include "game/files.h"
#include "game/java/provision.h"
#include "game/metadata/version.h"
#include "game/neoforge/versions.h"
#include "game/pack/verify.h"
#include "game/profile/inventory.h"

namespace game::install {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds report_interval{200};

/// Counts the verified files of an installation and reports now and then, and always after the last.
class Tally {
public:
    Tally(const profile::Installation& installation, const download::ProgressCallback& progress) : progress_(progress) {
        for (const auto* list : {&installation.files, &installation.assets}) {
            total_files_ += list->size();
            for (const auto& file : *list)
                total_bytes_ += file.size;
        }
    }

    json::Object totals() const { return {{"files", total_files_}, {"bytes", total_bytes_}}; }

    void operator()(const profile::ManagedFile& file) {
        done_bytes_ += file.size;
        if (++done_files_ < total_files_ && Clock::now() - last_report_ <= report_interval)
            return;
        progress_({.total_bytes = total_bytes_,
                   .title = "Проверка игровых файлов",
                   .detail = file.path,
                   .done_bytes = done_bytes_,
                   .done_files = done_files_,
                   .total_files = total_files_});
        last_report_ = Clock::now();
    }

private:
    const download::ProgressCallback& progress_;
    std::uint64_t total_bytes_ = 0;
    std::uint64_t total_files_ = 0;
    std::uint64_t done_bytes_ = 0;
    std::uint64_t done_files_ = 0;
    Clock::time_point last_report_ = Clock::now();
};

} // namespace

Result<void> verify_files(const Manager& manager, const profile::Installation& installation, const Cancel& cancel,
                          const download::ProgressCallback& progress) {
    const auto folder = TRY(manager.installation_dir(installation));
    if (installation.files.empty() || installation.assets.empty())
        return invalid("Профиль не содержит проверенного списка файлов.");

    Tally tally(installation, progress);
    auto subject = tally.totals();
    subject.set("core", files::java_path(folder));
    diagnostics::record(manager, "launch.files.check", std::move(subject));

    TRY(profile::verify_inventory(folder, installation.files, cancel, std::ref(tally)));
    TRY(profile::verify_inventory(manager.assets_dir(), installation.assets, cancel, std::ref(tally)));
    TRY(pack::verify_pack(manager, cancel));
    diagnostics::record(manager, "launch.files.ready", tally.totals());
    return {};
}

Result<profile::GameProfile> check_files(const Manager& manager, const Cancel& cancel,
                                         const download::ProgressCallback& progress) {
    const auto guard = TRY(manager.lock());
    auto profile = TRY(manager.load());
    diagnostics::record(manager, "launch.profile",
                        json::Object{{"game", files::java_path(manager.game_dir())},
                                     {"logs", files::java_path(manager.logs_dir())},
                                     {"installed", profile.installation.has_value()},
                                     {"pending", profile.pending}});
    if (!profile.installation)
        return invalid("Клиент ещё не установлен.");
    if (profile.pending)
        return invalid("Установка прервана. Продолжите её перед запуском.");

    progress({.title = "Проверка Java 21 ARM64"});
    const auto runtime = TRY(java::install_managed(manager, manager.downloader(), cancel, progress));
    profile.java_override = runtime.java;

    TRY(verify_files(manager, *profile.installation, cancel, progress));
    return profile;
}

Result<std::optional<std::string>> check_update(const Manager& manager, const Cancel& cancel) {
    const auto profile = TRY(manager.load());
    auto newest = TRY(neoforge::latest_stable(manager.downloader(), cancel));
    if (neoforge::build_number(profile.neoforge.value_or("")).value_or(0) < neoforge::build_number(newest))
        return newest;
    if (!profile.installation)
        return std::nullopt;

    const auto published = TRY(metadata::fetch_version(manager.downloader(), profile.minecraft, cancel));
    if (published.reference.sha1 == profile.installation->minecraft_metadata_sha1)
        return std::nullopt;
    return profile.installation->neoforge;
}

} // namespace game::install
