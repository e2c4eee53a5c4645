#include "game/install/pipeline.h"

#include "game/files.h"
#include "game/install/assets.h"
#include "game/java/provision.h"
#include "game/metadata/document.h"
#include "game/metadata/libraries.h"
#include "game/metadata/version.h"
#include "game/neoforge/processors.h"
#include "game/neoforge/versions.h"
#include "game/profile/inventory.h"

#include <fmt/format.h>

#include <set>

namespace game::install {

namespace {

constexpr std::uint64_t max_native_archive_bytes = 256 * files::mebibyte;

/// The folder's name depends on the versions alone, so a run that was cut short is continued by the next.
std::string staging_name(std::string_view minecraft, std::string_view neoforge) {
    return fmt::format("installations/staging-{}-neoforge-{}", minecraft, neoforge);
}

std::string installation_name(std::string_view minecraft, std::string_view neoforge, std::string_view nonce) {
    return fmt::format("installations/{}-neoforge-{}-{}", minecraft, neoforge, nonce);
}

/// One run of the installation. Each step leaves in the members what later steps need.
class Pipeline {
public:
    Pipeline(const Manager& manager, profile::GameProfile& profile, const Cancel& cancel,
             const download::ProgressCallback& progress)
        : manager_(manager), profile_(profile), cancel_(cancel), progress_(progress) {}

    Result<void> run(const std::optional<std::string>& requested) {
        TRY(cancel_.check());
        TRY(take_back_commit());
        TRY(files::ensure_space(manager_.profile_dir(), profile::installation_space));
        TRY(begin(requested));
        TRY(prepare_staging());
        TRY(prepare_java());
        TRY(fetch_metadata());
        TRY(fetch_installer());
        TRY(plan_libraries());
        TRY(plan_game_files());
        TRY(download_planned());
        TRY(fetch_assets());
        TRY(unpack_natives());
        TRY(run_processors());
        TRY(take_inventory());
        return commit();
    }

private:
    Result<void> take_back_commit();
    Result<void> begin(const std::optional<std::string>& requested);
    Result<void> prepare_staging();
    Result<void> prepare_java();
    Result<void> fetch_metadata();
    Result<void> fetch_installer();
    Result<void> plan_libraries();
    Result<void> plan_game_files();
    Result<void> download_planned();
    Result<void> fetch_assets();
    Result<void> unpack_natives();
    Result<void> run_processors();
    Result<void> take_inventory();
    Result<void> commit();

    void phase(std::string title) const { progress_({.title = std::move(title)}); }

    const Manager& manager_;
    profile::GameProfile& profile_;
    const Cancel& cancel_;
    const download::ProgressCallback& progress_;

    profile::Installation record_;
    fs::path staging_;
    json::Value game_document_;
    neoforge::Installer installer_;
    std::vector<download::Job> jobs_;
    std::set<fs::path> native_archives_;
    std::vector<std::string> asset_objects_;
};

/// Whether the profile's `committing` is a name that the commit gives to the version being installed, and that no
/// installation has.
bool names_a_commit(const profile::GameProfile& profile) {
    if (!profile.committing || !profile.neoforge)
        return false;
    if (profile.installation && profile.installation->directory == *profile.committing)
        return false;
    const std::string start = installation_name(profile.minecraft, *profile.neoforge, "");
    const std::string_view recorded = *profile.committing;
    return recorded.starts_with(start) && files::is_nonce(recorded.substr(start.size()));
}

/// A run cut short between the rename of its staging folder and the save that names it left a whole client that
/// nothing names. It goes back to its staging name, and this run goes on with it as with any run that did not commit.
/// No other folder is touched.
Result<void> Pipeline::take_back_commit() {
    if (names_a_commit(profile_)) {
        const auto folder = TRY(files::safe_join(manager_.profile_dir(), *profile_.committing));
        if (files::is_folder(folder)) {
            const auto staging =
                TRY(files::safe_join(manager_.profile_dir(), staging_name(profile_.minecraft, *profile_.neoforge)));
            // Whatever was staged since is worth less than the whole client.
            TRY(files::remove_tree(staging));
            TRY(files::rename_over(folder, staging));
        }
    }
    profile_.committing.reset();
    return {};
}

Result<void> Pipeline::begin(const std::optional<std::string>& requested) {
    phase("Получение официальных метаданных");
    const auto& known = requested ? requested : profile_.neoforge;
    record_.neoforge = TRY(known ? *known : neoforge::latest_stable(manager_.downloader(), cancel_));
    record_.minecraft = profile_.minecraft;

    profile_.neoforge = record_.neoforge;
    profile_.pending = true;
    profile_.last_error.reset();
    return manager_.save(profile_);
}

Result<void> Pipeline::prepare_staging() {
    const auto folder =
        TRY(files::safe_join(manager_.profile_dir(), staging_name(record_.minecraft, record_.neoforge)));
    TRY(files::create_folders(folder));
    staging_ = TRY(files::canonical_path(folder));
    return {};
}

Result<void> Pipeline::prepare_java() {
    const auto runtime = TRY(java::install_managed(manager_, manager_.downloader(), cancel_, progress_));
    record_.java = runtime.java;
    profile_.java_override = runtime.java;
    return {};
}

Result<void> Pipeline::fetch_metadata() {
    phase("Проверка метаданных Minecraft");
    auto version = TRY(metadata::fetch_version(manager_.downloader(), record_.minecraft, cancel_));
    record_.minecraft_metadata_sha1 = version.reference.sha1;
    game_document_ = std::move(version.document);
    const auto path = TRY(metadata::document_path(staging_, record_.minecraft));
    return files::write_json(path, game_document_);
}

Result<void> Pipeline::fetch_installer() {
    installer_ = TRY(
        neoforge::fetch_installer(manager_.downloader(), record_.neoforge, manager_.cache_dir(), cancel_, progress_));
    record_.version_id = TRY(metadata::string(installer_.version_json, "id"));
    return {};
}

Result<void> Pipeline::plan_libraries() {
    const auto folder = staging_ / "libraries";
    TRY(files::create_folders(folder));
    for (const json::Value* document : {&game_document_, &installer_.version_json, &installer_.install_profile}) {
        const auto libraries = TRY(metadata::libraries(*document, folder));
        jobs_.insert(jobs_.end(), libraries.jobs.begin(), libraries.jobs.end());
        // What the install profile lists serves the processors and not the game.
        if (document != &installer_.install_profile)
            native_archives_.insert(libraries.natives.begin(), libraries.natives.end());
    }
    return {};
}

Result<void> Pipeline::plan_game_files() {
    const auto client = TRY(metadata::artifact(game_document_["downloads"]["client"]));
    const auto client_path = TRY(metadata::client_jar_path(staging_, record_.minecraft));
    jobs_.push_back(client.job(client_path));

    auto mappings = TRY(neoforge::mappings_job(installer_, staging_, game_document_));
    jobs_.push_back(std::move(mappings));

    if (const auto& logging = game_document_["logging"]["client"]["file"]; !logging.is_null()) {
        const auto id = TRY(metadata::string(logging, "id"));
        const auto configuration = TRY(metadata::artifact(logging));
        const auto path = TRY(files::safe_join(staging_, "log_configs/" + id));
        jobs_.push_back(configuration.job(path));
    }
    return {};
}

Result<void> Pipeline::download_planned() {
    phase("Проверка ранее полученных библиотек");
    if (profile_.installation)
        TRY(manager_.seed_previous(*profile_.installation, staging_, jobs_, cancel_));
    return manager_.downloader().batch(jobs_, "Библиотеки Minecraft и NeoForge", cancel_, progress_);
}

Result<void> Pipeline::fetch_assets() {
    auto assets = TRY(download_assets(manager_, game_document_, cancel_, progress_));
    record_.assets_index = std::move(assets.index_id);
    asset_objects_ = std::move(assets.objects);
    return {};
}

Result<void> Pipeline::unpack_natives() {
    phase("Подготовка native-библиотек");
    std::size_t count = 0;
    for (const auto& archive : native_archives_) {
        TRY(cancel_.check());
        const auto unpacked = TRY(files::extract_zip(archive, staging_ / "natives", cancel_, max_native_archive_bytes,
                                                     files::Extract::NativeLibraries));
        count += unpacked.size();
    }
    if (count == 0)
        return invalid("Не подготовлены native-библиотеки.");
    return {};
}

Result<void> Pipeline::run_processors() {
    const neoforge::Workplace place{.installation = staging_, .java = record_.java, .logs = manager_.logs_dir()};
    return neoforge::run_processors(installer_, game_document_, place, cancel_, progress_);
}

Result<void> Pipeline::take_inventory() {
    phase("Финальная проверка установки");
    record_.files = TRY(profile::inventory(staging_, cancel_));
    record_.assets = TRY(profile::describe(manager_.assets_dir(), asset_objects_, cancel_));
    return {};
}

Result<void> Pipeline::commit() {
    TRY(cancel_.check());
    const auto nonce = TRY(files::nonce());
    record_.directory = installation_name(record_.minecraft, record_.neoforge, nonce);
    const auto folder = TRY(manager_.installation_dir(record_));
    // Named before the rename, so that a run killed after it leaves the folder for the next run to take back.
    profile_.committing = record_.directory;
    if (auto saved = manager_.save(profile_); !saved) {
        profile_.committing.reset();
        return saved;
    }
    TRY(files::rename_over(staging_, folder));

    auto committed = profile_;
    committed.installation = std::move(record_);
    committed.pending = false;
    committed.committing.reset();
    if (auto saved = manager_.save(committed); !saved) {
        // The rename and the save are one step: a client that the profile does not name is staged again.
        if (files::rename_over(folder, staging_))
            profile_.committing.reset();
        return saved;
    }
    profile_ = std::move(committed);
    return {};
}

} // namespace

Result<profile::GameProfile> run_install(const Manager& manager, const std::optional<std::string>& neoforge,
                                         const Cancel& cancel, const download::ProgressCallback& progress) {
    const auto guard = TRY(manager.lock());
    auto profile = TRY(manager.load());
    const auto outcome = Pipeline(manager, profile, cancel, progress).run(neoforge);
    if (outcome)
        return profile;

    profile.pending = true;
    profile.last_error = outcome.error().message;
    // The player needs to hear of the first failure, not of a second one while noting it.
    std::ignore = manager.save(profile);
    return std::unexpected(outcome.error());
}

} // namespace game::install
