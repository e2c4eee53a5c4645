#include "game/distribution/sync.h"

#include "base/deployment.h"
#include "base/text.h"
#include "fixture.h"
#include "game/distribution/saved.h"
#include "game/files.h"
#include "game/install/check.h"
#include "game/pack/apply.h"
#include "game/pack/records.h"
#include "sandbox/services/modpack.h"
#include "support/results.h"

namespace game::distribution {
namespace {

using namespace support;
using sandbox::Modpack;
using testing::HasSubstr;
using testing::IsEmpty;
namespace fault = sandbox::fault;

constexpr SyncOptions play;
constexpr SyncOptions updates{.force_check = true};
constexpr SyncOptions installing{.allow_install = true, .force_check = true};

pack::Tree client_files(const Modpack::Release& release) {
    pack::Tree tree;
    for (const Modpack::File& file : release.files)
        if (file.side != "server")
            tree[file.path] = file.content;
    return tree;
}

struct PackSync : testing::Test, pack::PackClient {
    Modpack& modpack = box.add<Modpack>();
    const Modpack::Release first = Modpack::first_release();
    const Modpack::Release next = Modpack::next_release();
    Source source = must(Source::parse(deployment::manifest_url));

    Result<std::string> run(SyncOptions options, const Cancel& cancel = {}) const {
        return sync(manager, source, options, cancel, ignore_progress);
    }

    void install_first() {
        mark_installed();
        must(run(updates));
        box.clear_requests();
    }

    /// Starts a sync and stops it at the first report with this title.
    void cancel_at(std::string_view title) const {
        const Cancel cancel;
        const auto stop = [&](const download::Progress& progress) {
            if (progress.title == title)
                cancel.request(CancelMode::Stop);
        };
        EXPECT_TRUE(failed(sync(manager, source, updates, cancel, stop), ErrorKind::Cancelled));
    }

    /// Publishes the manifest of `release` on another host, and makes that the source.
    void move_source(const Modpack::Release& release) {
        const std::string manifest = json::compact(Modpack::manifest(release));
        box.serve("https://new.example/m.json",
                  base::text::replace_all(manifest, deployment::community_host, "new.example"));
        source = must(Source::parse("https://new.example/m.json"));
    }
};

TEST_F(PackSync, InstallsThePublishedPackAndFollowsItsVersions) {
    mark_installed();
    EXPECT_EQ(must(run(updates)), "Сборка 1.0.0 установлена и проверена. Готово к игре.");
    EXPECT_EQ(game_files(), client_files(first));
    EXPECT_THAT(box.requests(Modpack::file_url(first, first.file("mods/watchtower-1.0.jar"))), IsEmpty());
    EXPECT_THAT(read_file(manager.logs_dir() / "launcher-diagnostics.jsonl"),
                HasSubstr(R"({"files":5,"pack_id":"tavrelholm","version":"1.0.0"})"));
    EXPECT_EQ(must(run(updates)), "Сборка 1.0.0 актуальна. Повторная загрузка не требуется.");

    modpack.publish(next);
    EXPECT_EQ(must(run(updates)), "Сборка 1.1.0 установлена и проверена. Готово к игре.");
    pack::Tree expected = client_files(next);
    expected["config/lanterns-client.toml"] = first.file("config/lanterns-client.toml").content;
    EXPECT_EQ(game_files(), expected);
    EXPECT_THAT(box.requests(Modpack::file_url(next, next.file("resourcepacks/Tavrelholm.zip"))), IsEmpty());

    modpack.publish(first);
    must(run(updates));
    EXPECT_EQ(game_files(), client_files(first));
}

TEST_F(PackSync, AFirstInstallationBringsTheClientAndThePackIsPartOfItsCheck) {
    must(run(installing));
    EXPECT_EQ(game_files(), client_files(first));
    EXPECT_EQ(must(game::install::check_files(manager, Cancel(), ignore_progress)).neoforge, neoforge_version);

    write_file(in_game("mods/lanterns-1.0.jar"), "damaged");
    EXPECT_TRUE(failed(game::install::check_files(manager, Cancel(), ignore_progress), ErrorKind::Integrity,
                       "Требуется восстановление сборки: mods/lanterns-1.0.jar"));
}

TEST_F(PackSync, TheClientFolderMayLieBelowALinkButNotBeOne) {
    mark_installed();
    const TempDir links;
    fs::create_directory_symlink(manager.root(), links / "client");
    fs::create_directory_symlink(manager.root().parent_path(), links / "home");
    const fs::path below_link = links / "home" / manager.root().filename();

    for (const char* link : {"client", "client/"}) {
        manager = install::Manager(links / link);
        EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "Символьная ссылка")) << link;
    }
    manager = install::Manager(below_link);
    must(run(updates));
    EXPECT_EQ(game_files(), client_files(first));
}

TEST_F(PackSync, WithoutAClientItOnlyRemembersThePack) {
    EXPECT_EQ(must(run(updates)), "Подготовлена сборка 1.0.0. Нажмите «Установить» для первоначальной загрузки.");
    EXPECT_EQ(box.requests().size(), 1);
    EXPECT_EQ(must(load_saved(saved_path(manager)))->manifest.version, "1.0.0");
}

TEST_F(PackSync, PlayAsksAgainOnlyAfterAMinute) {
    install_first();
    Saved saved = *must(load_saved(saved_path(manager)));
    const std::uint64_t checked = saved.checked;

    // Set ahead, so that the record is recent however slowly this runs.
    saved.checked = checked + 3600;
    must(files::write_json(saved_path(manager), saved));
    must(run(play));
    EXPECT_THAT(box.requests(), IsEmpty());

    saved.checked = checked - 60;
    must(files::write_json(saved_path(manager), saved));
    must(run(play));
    EXPECT_EQ(box.requests().size(), 1);
}

TEST_F(PackSync, RepairsDamageAndFetchesOnlyWhatTheCacheLacks) {
    install_first();
    const Modpack::File& mod = first.file("mods/windmills-1.0.jar");
    write_file(in_game(mod.path), "damaged");
    write_file(must(pack::cache_dir(manager)) / base::sha256(mod.content), "damaged");
    fs::remove(in_game("resourcepacks/Tavrelholm.zip"));

    EXPECT_THAT(must(run(updates)), HasSubstr("установлена и проверена"));
    EXPECT_EQ(game_files(), client_files(first));
    EXPECT_EQ(box.requests().size(), 2);
}

TEST_F(PackSync, OfflineOnlyAnIntactPackWillDo) {
    box.inject(deployment::manifest_url, fault::Status{503});
    EXPECT_TRUE(failed(run(installing), ErrorKind::Network, "будет подготовлена после восстановления связи"));
    box.clear_faults();
    install_first();

    box.inject(deployment::manifest_url, fault::Status{503});
    EXPECT_EQ(must(run(updates)), "Сервер обновлений недоступен. Установленная сборка 1.0.0 проверена; доступна игра.");
    fs::remove(in_game("mods/lanterns-1.0.jar"));
    EXPECT_TRUE(failed(run(updates), ErrorKind::Integrity, "mods/lanterns-1.0.jar"));
    must(pack::queue_pack_repair(manager));
    EXPECT_TRUE(failed(run(updates), ErrorKind::Network, "HTTP 503"));

    box.clear_faults();
    box.remove(deployment::manifest_url);
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "HTTP 404"));
}

TEST_F(PackSync, ASourceMayNotRewriteHistory) {
    install_first();
    Modpack::Release rewritten = next;
    rewritten.version = first.version;
    modpack.publish(rewritten);
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "изменено без новой версии"));

    Modpack::Release foreign = next;
    foreign.pack_id = "another";
    modpack.publish(foreign);
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "Источник сменил pack_id"));
    fs::remove(saved_path(manager));
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "принадлежит другой сборке"));
    EXPECT_EQ(game_files(), client_files(first));
}

TEST_F(PackSync, ANewSourceMustFirstConfirmTheSavedPack) {
    install_first();
    move_source(next);
    EXPECT_TRUE(failed(run(play), ErrorKind::Invalid, "Новый источник не подтвердил"));
    move_source(first);
    EXPECT_THAT(must(run(play)), HasSubstr("актуальна"));
    EXPECT_EQ(must(load_saved(saved_path(manager)))->source, source.url().text());
}

TEST_F(PackSync, AnInterruptedUpgradeIsFinishedBeforeANewerOneIsSeen) {
    install_first();
    modpack.publish(next);
    cancel_at("Подготовка установки модпака");
    modpack.publish({"1.2.0", first.files});

    box.inject(Modpack::file_url(next, next.file("mods/ferries-1.0.jar")), fault::Status{503});
    EXPECT_TRUE(failed(run(updates), ErrorKind::Network));
    EXPECT_EQ(game_files(), client_files(first));
    box.clear_faults();
    cancel_at("Применение сборки");

    EXPECT_THAT(must(run(updates)), HasSubstr("Сборка 1.1.0 установлена"));
    EXPECT_THAT(must(run(updates)), HasSubstr("Сборка 1.2.0 установлена"));
}

TEST_F(PackSync, AWithdrawnVersionDoesNotBlockTheNextRun) {
    install_first();
    modpack.publish(next);
    box.inject(Modpack::file_url(next, next.file("mods/ferries-1.0.jar")), fault::WrongBytes{});
    EXPECT_TRUE(failed(run(updates), ErrorKind::Integrity));
    EXPECT_FALSE(fs::exists(saved_pending_path(manager)));
    box.clear_faults();

    cancel_at("Подготовка установки модпака");
    modpack.withdraw(next);
    modpack.publish(first);
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "HTTP 404"));
    EXPECT_THAT(must(run(updates)), HasSubstr("Сборка 1.0.0 актуальна"));
}

TEST_F(PackSync, AVersionWithAnUnsoundArchiveCanBeSuperseded) {
    install_first();
    modpack.publish(Modpack::Release{"1.0.1", first.files}.put({"shaderpacks/a.zip", std::string(100, 'x')}));
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "каталог ZIP"));
    modpack.publish(next);
    EXPECT_THAT(must(run(updates)), HasSubstr("Сборка 1.1.0 установлена"));
}

TEST_F(PackSync, AHalfAppliedVersionIsNeverAbandoned) {
    install_first();
    modpack.publish(next);
    cancel_at("Применение сборки");
    modpack.withdraw(next);
    fs::remove_all(must(pack::cache_dir(manager)));

    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "HTTP 404"));
    EXPECT_TRUE(fs::exists(saved_pending_path(manager)));
}

TEST_F(PackSync, AQueuedRepairComesBeforeANewVersion) {
    install_first();
    must(pack::queue_pack_repair(manager));
    modpack.publish(next);
    EXPECT_TRUE(failed(run(updates), ErrorKind::Invalid, "Сначала завершите существующую установку"));
}

TEST_F(PackSync, CancellingTheCheckStartsNoDownload) {
    install_first();
    Saved saved = *must(load_saved(saved_path(manager)));
    saved.checked += 3600;
    must(files::write_json(saved_path(manager), saved));
    const Cancel cancel;
    cancel.request(CancelMode::Stop);

    EXPECT_TRUE(failed(run(play, cancel), ErrorKind::Cancelled));
    EXPECT_FALSE(fs::exists(saved_pending_path(manager)));
}

} // namespace
} // namespace game::distribution
