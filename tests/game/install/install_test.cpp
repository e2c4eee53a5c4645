#include "base/deployment.h"
#include "fixture.h"
#include "game/install/check.h"
#include "game/install/pipeline.h"
#include "game/zip.h"
#include "platform/child.h"
#include "support/killed.h"
#include "support/results.h"
#include "support/wait.h"

#include <fmt/format.h>

#include <atomic>
#include <csignal>
#include <future>
#include <thread>

namespace game::install {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;
using testing::UnorderedElementsAre;

const std::string any_asset = fmt::format("{}/*", deployment::assets_url);

class InstallTest : public ClientTest {
protected:
    InstallTest() : ClientTest("Моя {игра}") {}

    Result<profile::GameProfile> run(const std::optional<std::string>& neoforge = {}) {
        return run_install(manager, neoforge, cancel, progress);
    }

    Result<profile::GameProfile> check() { return check_files(manager, cancel, progress); }

    /// The last names in the paths that were requested.
    std::vector<std::string> requested() const {
        std::vector<std::string> names;
        for (const auto& request : box.requests())
            names.push_back(fs::path(request.path).filename());
        return names;
    }
};

TEST_F(InstallTest, AnEmptyFolderBecomesAVerifiedInstallation) {
    EXPECT_TRUE(failed(check(), ErrorKind::Invalid, "Клиент ещё не установлен."));
    const auto profile = must(run());
    EXPECT_EQ(profile, must(manager.load()));
    EXPECT_THAT(titles(),
                ElementsAre("Получение официальных метаданных", "Поиск Java 21 ARM64", "Загрузка Java 21 ARM64",
                            "Распаковка Java 21 ARM64", "Проверка метаданных Minecraft", "Получение NeoForge",
                            "Проверка ранее полученных библиотек", "Библиотеки Minecraft и NeoForge",
                            "Индекс ресурсов Minecraft", "Ресурсы Minecraft", "Подготовка native-библиотек",
                            "NeoForge: обработка 1/3", "NeoForge: обработка 2/3", "NeoForge: обработка 3/3",
                            "Финальная проверка установки"));

    const auto& installation = profile.installation.value();
    EXPECT_FALSE(profile.pending);
    EXPECT_EQ(profile.java_override, installation.java);
    EXPECT_EQ(installation.version_id, "neoforge-21.1.266");
    EXPECT_EQ(installation.assets.size(), sandbox::GamePublisher::asset_count);
    EXPECT_EQ(box.requests(any_asset).size(), sandbox::GamePublisher::asset_count);
    EXPECT_THAT(requested(), Not(Contains("lwjgl-3.3.3-natives-macos.jar")));

    const auto folder = must(manager.installation_dir(installation));
    for (const char* path : {"versions/1.21.1/1.21.1.json", "versions/neoforge-21.1.266/neoforge-21.1.266.json",
                             "natives/macos/arm64/org/lwjgl/liblwjgl.dylib", "log_configs/client-1.12.xml"})
        EXPECT_THAT(installation.files, Contains(testing::Field(&profile::ManagedFile::path, path)));
    const auto patched = folder / "libraries/net/neoforged/neoforge/21.1.266/neoforge-21.1.266-client.jar";
    EXPECT_TRUE(must(ZipReader::open(patched)).find("patch.bin"));
    EXPECT_THAT(read_file(manager.logs_dir() / "neoforge-21.1.266-step-3.log"), HasSubstr("Task: PATCH"));

    box.clear_requests();
    ASSERT_TRUE(succeeded(check()));
    EXPECT_THAT(box.requests(), IsEmpty());
    EXPECT_EQ(reports.back().detail, installation.assets.back().path);
    EXPECT_EQ(reports.back().done_files, installation.files.size() + installation.assets.size());
    EXPECT_EQ(reports.back().done_bytes, reports.back().total_bytes);
    EXPECT_THAT(diagnostics(), HasSubstr("launch.files.ready"));
}

TEST_F(InstallTest, AFlippedByteIsNamedAndARepairFetchesOnlyWhatIsDamaged) {
    const auto first = install();
    const auto folder = must(manager.installation_dir(first));
    const fs::path asset = first.assets.at(7).path;
    flip_byte(manager.assets_dir() / asset);
    EXPECT_TRUE(failed(check(), ErrorKind::Integrity, "Требуется восстановление файла: " + asset.string()));
    flip_byte(folder / "versions/1.21.1/1.21.1.jar");
    EXPECT_TRUE(failed(check(), ErrorKind::Integrity, "versions/1.21.1/1.21.1.jar"));

    box.clear_requests();
    EXPECT_NE(install().directory, first.directory);
    EXPECT_THAT(requested(), UnorderedElementsAre("version_manifest_v2.json", "1.21.1.json",
                                                  "neoforge-21.1.266-installer.jar.sha256", "client.jar",
                                                  asset.filename().string()));
    EXPECT_TRUE(succeeded(check()));
    EXPECT_TRUE(fs::exists(folder));
}

TEST_F(InstallTest, ACancelledRunIsNotLaunchedAndTheNextGoesOnWithItsFiles) {
    box.inject(any_asset, sandbox::fault::Stall{});
    auto running = std::async(std::launch::async, [&] { return run(); });
    EXPECT_TRUE(support::eventually([&] { return box.stalled() > 0; }));
    EXPECT_TRUE(failed(check_files(manager, {}, support::ignore_progress), ErrorKind::Busy));
    cancel.request(CancelMode::Stop);
    EXPECT_TRUE(failed(running.get(), ErrorKind::Cancelled));
    EXPECT_TRUE(must(manager.load()).pending);
    EXPECT_EQ(must(manager.load()).last_error, support::error_of(cancel.check()).message);

    box.clear_faults();
    box.clear_requests();
    install();
    EXPECT_THAT(requested(), Not(Contains(testing::EndsWith(".jar"))));
    EXPECT_EQ(must(manager.load()).last_error, std::nullopt);
}

TEST_F(InstallTest, AFailedReinstallationKeepsTheOldRecordButBlocksTheLaunch) {
    const auto first = install();
    EXPECT_TRUE(failed(run("21.2.1"), ErrorKind::Invalid, "Неподдерживаемая версия NeoForge."));
    EXPECT_EQ(must(manager.load()).installation, first);
    EXPECT_TRUE(failed(check(), ErrorKind::Invalid, "Установка прервана."));
}

// A commit cut short records the folder that it renames the client to, for the next run to stage again. A record that
// names anything but such a folder moves nothing.
TEST_F(InstallTest, ARecordOfACommitCutShortMovesNoOtherFolder) {
    const auto first = install();
    write_file(manager.game_dir() / "options.txt", "fov:0.5\n");
    const std::string records[] = {first.directory, "game", "installations/1.21.1-neoforge-21.1.266-mine",
                                   "installations/1.21.1-neoforge-21.1.1-0123456789abcdef"};
    for (const auto& record : records) {
        fs::create_directories(manager.profile_dir() / record);
        auto profile = must(manager.load());
        profile.committing = record;
        ASSERT_TRUE(succeeded(manager.save(profile)));
        install();
        EXPECT_EQ(must(manager.load()).committing, std::nullopt);
    }
    for (const auto& record : records)
        EXPECT_TRUE(fs::is_directory(manager.profile_dir() / record)) << record;
    EXPECT_EQ(read_file(manager.game_dir() / "options.txt"), "fov:0.5\n");
    EXPECT_TRUE(succeeded(check()));
}

TEST_F(InstallTest, AFaultyInstallerCommitsNothing) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"minecraft", R"("1.20.1")", "Неожиданный формат установщика"},
        {"json", R"("/missing.json")", "Ошибка архива"},
        {"data", R"({})", "Не задан путь Mojang mappings."},
        {"data", R"({"MOJMAPS": {"client": "/../outside"}})", "Путь выходит"},
        {"processors", R"([{"jar": "g:absent:1", "classpath": [], "args": []}])", "Не установлена библиотека"},
        {"processors", R"([{"jar": "dev.tavrel.sandbox:processor:1.0", "classpath": [], "args": ["--task", "X"]}])",
         "Процесс завершился с кодом 1"},
        {"processors", R"([{"jar": "dev.tavrel.sandbox:processor:1.0", "classpath": [], "args": ["--task", "SPLIT",
            "--input", "{MINECRAFT_JAR}", "--srg", "{MOJMAPS}", "--slim", "{MC_EXTRA}", "--extra", "{PATCHED}"]}])",
         "отсутствует главный класс"},
    };
    for (const auto& [key, value, message] : cases) {
        loader.release(sandbox::LoaderRepository::version, [&](auto& edited) { edited.set(key, parsed(value)); });
        EXPECT_TRUE(failed(run(), ErrorKind::Invalid, message)) << value;
    }
    EXPECT_FALSE(must(manager.load()).installation);
}

TEST_F(InstallTest, FaultyDocumentsOfThePublisherCommitNothing) {
    const std::pair<std::string, const char*> indexes[] = {
        {R"({"objects": []})", "Не найден список ресурсов"},
        {R"({"objects": {"a": {"hash": "../../outside", "size": 1}}})", "Некорректная контрольная сумма."},
        {R"({"objects": {"a": {"hash": ")" + std::string(40, 'a') + R"(", "size": -1}}})", "Не задан размер ресурса."},
    };
    for (const auto& [index, message] : indexes) {
        publisher.replace_asset_index(parsed(index));
        EXPECT_TRUE(failed(run(), ErrorKind::Invalid, message)) << index;
    }
    publisher.replace_asset_index(parsed(R"({"objects": {}})"));
    publisher.amend("libraries", json::Array());
    EXPECT_TRUE(failed(run(), ErrorKind::Invalid, "Не подготовлены native-библиотеки."));
    EXPECT_FALSE(must(manager.load()).installation);
}

TEST_F(InstallTest, AnUpdateIsANewerLoaderOrAChangedVersionDocument) {
    EXPECT_EQ(must(check_update(manager, cancel)), "21.1.266");
    install();
    EXPECT_EQ(must(check_update(manager, cancel)), std::nullopt);
    publisher.amend("time", "later");
    EXPECT_EQ(must(check_update(manager, cancel)), "21.1.266");
    loader.release("21.1.300");
    EXPECT_EQ(must(check_update(manager, cancel)), "21.1.300");

    EXPECT_EQ(must(run("21.1.300")).installation.value().version_id, "neoforge-21.1.300");
    EXPECT_EQ(must(check_update(manager, cancel)), std::nullopt);
}

TEST_F(InstallTest, TheLockLastsAsLongAsAChildHoldsItsDuplicate) {
    auto guard = must(manager.lock());
    auto game = platform::Child::spawn({.program = "/bin/sleep",
                                        .arguments = {"1000"},
                                        .input = platform::Stdio::to(guard),
                                        .kill_on_destruction = true})
                    .value();
    guard.close();
    EXPECT_TRUE(failed(run(), ErrorKind::Busy, "Игровые файлы заняты"));
    EXPECT_FALSE(fs::exists(manager.profile_path()));

    game.kill();
    ASSERT_TRUE(game.wait());
    EXPECT_TRUE(succeeded(manager.lock()));
}

TEST_F(InstallTest, TheLockClearsWhatKilledSavesOfTheProfileLeftAndNothingElse) {
    must(manager.save(profile::GameProfile{}));
    const std::string saved = read_file(manager.profile_path());
    for (int kill = 0; kill < 2; ++kill)
        ASSERT_EQ(support::killed_before_its_rename([&] { std::ignore = manager.save(profile::GameProfile{}); }),
                  SIGSYS);
    const fs::path profile = manager.profile_dir();
    const auto unfinished = [&] { return support::names_starting(profile, ".profile.json-"); };
    ASSERT_EQ(unfinished().size(), 2U);

    const std::string nonce = "0123456789abcdef";
    write_file(profile / (".pack.json-" + nonce + ".tmp"), "{");
    const fs::path kept[] = {
        profile / ".profile.json-0123456789ABCDEF.tmp", profile / (".profile.json-" + nonce + ".tmp.json"),
        profile / (".profile.json-" + nonce + "0.tmp"), profile / ("profile.json-" + nonce + ".tmp"),
        profile / (".options.txt-" + nonce + ".tmp"),   manager.game_dir() / (".profile.json-" + nonce + ".tmp"),
    };
    for (const auto& file : kept)
        write_file(file, "mine");
    fs::create_directory(profile / (".pack.json-fedcba9876543210.tmp"));
    fs::create_symlink(kept[0], profile / (".pending-pack.json-" + nonce + ".tmp"));

    must(manager.lock());
    EXPECT_THAT(unfinished(), UnorderedElementsAre(kept[0].filename(), kept[1].filename(), kept[2].filename()));
    EXPECT_FALSE(fs::exists(profile / (".pack.json-" + nonce + ".tmp")));
    for (const auto& file : kept)
        EXPECT_EQ(read_file(file), "mine") << file;
    EXPECT_TRUE(fs::is_directory(profile / (".pack.json-fedcba9876543210.tmp")));
    EXPECT_TRUE(fs::is_symlink(profile / (".pending-pack.json-" + nonce + ".tmp")));
    EXPECT_EQ(read_file(manager.profile_path()), saved);
}

TEST_F(InstallTest, EachRecordOnTheListHasWhatAKilledSaveLeftClearedAndNothingElse) {
    const std::string nonce = "0123456789abcdef";
    const auto records = files::saved_records(files::RecordFolder::Client);
    ASSERT_FALSE(records.empty());
    std::vector<fs::path> unfinished;
    std::vector<fs::path> kept;
    for (const fs::path& record : records) {
        const fs::path folder = (manager.root() / record).parent_path();
        const std::string name = record.filename();
        unfinished.push_back(folder / fmt::format(".{}-{}.tmp", name, nonce));
        kept.push_back(folder / fmt::format(".{}-{}.tmp", name, "0123456789ABCDEF"));
        kept.push_back(folder / fmt::format("{}-{}.tmp", name, nonce));
    }
    for (const auto& file : unfinished)
        write_file(file, "{");
    for (const auto& file : kept)
        write_file(file, "mine");

    must(manager.lock());
    for (const auto& file : unfinished)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : kept)
        EXPECT_EQ(read_file(file), "mine") << file;
}

TEST_F(InstallTest, TheLockClearsNothingThroughAFolderSwappedForALink) {
    // One thread swaps the profile's folder for a link to a folder outside, and back, while the lock is taken again and
    // again; whichever the lock finds, it removes nothing outside.
    const std::string nonce = "0123456789abcdef";
    const fs::path dir = manager.root().parent_path();
    const fs::path swapped = manager.profile_dir();
    const fs::path outside = dir / "outside";
    std::vector<fs::path> players;
    for (const fs::path& record : files::saved_records(files::RecordFolder::Client))
        if ((manager.root() / record).parent_path() == swapped)
            for (int file = 0; file < 50; ++file)
                players.push_back(outside /
                                  fmt::format(".{}-{}{:06}.tmp", record.filename().string(), nonce.substr(6), file));
    ASSERT_FALSE(players.empty());
    for (const auto& file : players)
        write_file(file, "mine");
    fs::create_directories(swapped);
    fs::create_directory_symlink(outside, dir / "link");

    std::atomic<bool> swapping = true;
    std::atomic<int> swaps = 0;
    std::thread swapper([&] {
        const fs::path real = dir / "real-profile";
        const fs::path link = dir / "link";
        // A lock taken while the folder is away makes it anew, which only ends this round early.
        while (swapping) {
            if (::rename(swapped.c_str(), real.c_str()) == 0 && ::rename(link.c_str(), swapped.c_str()) == 0) {
                ++swaps;
                std::this_thread::yield();
                ::rename(swapped.c_str(), link.c_str());
            }
            if (!fs::exists(swapped))
                ::rename(real.c_str(), swapped.c_str());
            else
                fs::remove_all(real);
        }
    });
    for (int round = 0; round < 3000; ++round)
        std::ignore = manager.lock();
    swapping = false;
    swapper.join();
    EXPECT_GT(swaps, 0);
    const auto gone = std::ranges::count_if(players, [](const fs::path& file) { return !fs::exists(file); });
    EXPECT_EQ(gone, 0) << "of " << players.size() << " files outside, in " << swaps << " swaps";
}

TEST_F(InstallTest, CleaningRemovesOnlyUnfinishedDownloads) {
    const fs::path removed[] = {manager.cache_dir() / ".a.jar.part", manager.profile_dir() / "installations/x/b.part"};
    const fs::path kept[] = {manager.cache_dir() / ".part", manager.cache_dir() / "c.partial",
                             manager.game_dir() / "world.part"};
    for (const auto& path : removed)
        write_file(path, "12345");
    for (const auto& path : kept)
        write_file(path, "1");

    EXPECT_EQ(must(manager.clean_partial_files(cancel)), 10U);
    for (const auto& path : removed)
        EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept)
        EXPECT_TRUE(fs::exists(path)) << path;
}

} // namespace
} // namespace game::install
