#include "game/pack/apply.h"

#include "fixture.h"
#include "game/files.h"
#include "game/pack/records.h"
#include "game/pack/verify.h"
#include "sandbox/archives.h"
#include "support/results.h"

#include <csignal>

namespace game::pack {
namespace {

using namespace support;
using testing::IsEmpty;
using testing::Pair;
using testing::UnorderedElementsAre;

std::string shader_pack(const std::string& program) {
    return sandbox::make_zip({{"shaders/final.fsh", program}});
}

/// A client with a folder from which packs are queued. "config/" files are backed up, "defaultconfigs/" preserved.
struct LocalPacks : PackClient {
    TempDir source;

    LocalPacks() { mark_installed(); }

    Manifest describe(const Tree& files) const {
        Manifest manifest{1, "pack", "1", "1.21.1", "21.1.266"};
        for (const auto& [path, content] : files) {
            const std::string sha256 = base::sha256(content);
            const Rule rule = is_pack_owned(path)           ? Rule::Replace
                              : path.starts_with("config/") ? Rule::Backup
                                                            : Rule::Preserve;
            write_file(source / sha256, content);
            manifest.files.push_back({path, sha256, content.size(), std::nullopt, sha256, rule});
        }
        return manifest;
    }

    Result<void> queue(const Manifest& manifest) const {
        TRY(files::write_json(source / "manifest.json", manifest));
        return queue_pack(manager, source / "manifest.json");
    }

    Result<void> resume() const { return apply_pending(manager, Cancel(), ignore_progress); }

    Result<void> apply(const Tree& files) const {
        TRY(queue(describe(files)));
        return resume();
    }

    /// Runs the queued transaction and calls `interrupt` once `count` files are in place.
    Result<void> apply_until(std::uint64_t count, const Cancel& cancel, const std::function<void()>& interrupt) const {
        return apply_pending(manager, cancel, [&](const download::Progress& progress) {
            if (progress.title == "Применение сборки" && progress.done_files == count)
                interrupt();
        });
    }

    void cancel_after(std::uint64_t count) const {
        const Cancel cancel;
        EXPECT_TRUE(
            failed(apply_until(count, cancel, [&] { cancel.request(CancelMode::Stop); }), ErrorKind::Cancelled));
    }
};

struct PackTransaction : testing::Test, LocalPacks {};

TEST_F(PackTransaction, AnUpgradeLosesNothingOfThePlayers) {
    must(apply({{"mods/edited.jar", "1"},
                {"mods/same.jar", "1"},
                {"mods/dropped.jar", "1"},
                {"mods/dropped-edited.jar", "1"},
                {"config/tuned", "1"},
                {"config/dropped", "1"},
                {"defaultconfigs/kept", "1"}}));
    for (const char* path :
         {"mods/edited.jar", "mods/dropped-edited.jar", "mods/own.jar", "config/tuned", "defaultconfigs/kept"})
        write_file(in_game(path), "mine");

    must(apply({{"mods/edited.jar", "2"},
                {"mods/same.jar", "1"},
                {"config/tuned", "2"},
                {"defaultconfigs/kept", "2"},
                {"defaultconfigs/new", "2"}}));

    EXPECT_EQ(game_files(), (Tree{{"mods/edited.jar", "2"},
                                  {"mods/same.jar", "1"},
                                  {"mods/dropped-edited.jar", "mine"},
                                  {"mods/own.jar", "mine"},
                                  {"config/tuned", "2"},
                                  {"config/dropped", "1"},
                                  {"defaultconfigs/kept", "mine"},
                                  {"defaultconfigs/new", "2"}}));
    EXPECT_THAT(backups(), UnorderedElementsAre(Pair("mods/edited.jar", "mine"), Pair("mods/dropped.jar", "1"),
                                                Pair("config/tuned", "mine")));
    EXPECT_TRUE(succeeded(verify_pack(manager, Cancel())));
}

TEST_F(PackTransaction, APlayersFileInTheWayStopsItBeforeAnyWrite) {
    const std::string script = "kubejs/startup_scripts/tavrelholm_industrial_parts.js";
    const Tree pack{{"config/first", "1"}, {script, "1"}, {"mods/a.jar", "1"}, {"shaderpacks/a.zip", shader_pack("1")}};
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {"mods/a.jar", "mine", "Файл mods/a.jar добавлен или изменён вручную."},
        {script, "mine", "добавлен или изменён вручную."},
        {"shaderpacks/a.zip", shader_pack("1"), "Архив shaderpacks/a.zip уже существует."},
    };
    must(queue(describe(pack)));
    for (const auto& [path, content, message] : cases) {
        write_file(in_game(path), content);
        EXPECT_TRUE(failed(resume(), ErrorKind::Invalid, message));
        EXPECT_EQ(game_files(), (Tree{{path, content}}));
        fs::remove(in_game(path));
    }
    must(resume());
    EXPECT_EQ(game_files(), pack);
}

TEST_F(PackTransaction, AnIdenticalModIsAdoptedWhateverTheCaseOfItsDigest) {
    write_file(in_game("mods/a.jar"), "1");
    Manifest manifest = describe({{"mods/a.jar", "1"}});
    for (char& digit : manifest.files[0].sha256)
        digit = static_cast<char>(std::toupper(digit));
    must(queue(manifest));
    EXPECT_TRUE(succeeded(resume()));
    EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(PackTransaction, AFileRenamedOnlyInCaseIsNotThereTwice) {
    must(apply({{"mods/Same.jar", "1"}, {"mods/New.jar", "1"}, {"mods/Both.jar", "1"}, {"defaultconfigs/A/b", "1"}}));
    write_file(in_game("mods/both.jar"), "mine");
    write_file(in_game("defaultconfigs/A/b"), "mine");

    must(apply({{"mods/same.jar", "1"}, {"mods/new.jar", "2"}, {"mods/both.jar", "2"}, {"defaultconfigs/a/b", "2"}}));

    EXPECT_EQ(
        game_files(),
        (Tree{{"mods/same.jar", "1"}, {"mods/new.jar", "2"}, {"mods/both.jar", "2"}, {"defaultconfigs/a/b", "mine"}}));
    EXPECT_THAT(backups(), UnorderedElementsAre(Pair("mods/new.jar", "1"), Pair("mods/Both.jar", "1"),
                                                Pair("mods/both.jar", "mine")));
}

TEST(PackCrash, ARunKilledAfterAnyFileIsFinishedByTheNext) {
    const Tree next{{"config/a", "2"},
                    {"mods/a.jar", "2"},
                    {"shaderpacks/a.zip", shader_pack("a")},
                    {"shaderpacks/b.zip", shader_pack("b")}};
    for (std::uint64_t count = 1; count <= next.size(); ++count) {
        const LocalPacks client;
        must(client.apply({{"config/a", "1"}, {"mods/a.jar", "1"}, {"mods/old.jar", "1"}}));
        write_file(client.in_game("config/a"), "mine");
        must(client.queue(client.describe(next)));

        EXPECT_EXIT(std::ignore = client.apply_until(count, Cancel(), [] { std::raise(SIGKILL); }),
                    testing::KilledBySignal(SIGKILL), "");
        EXPECT_TRUE(failed(verify_pack(client.manager, Cancel()), ErrorKind::Invalid, "не завершена"));

        ASSERT_TRUE(succeeded(client.resume())) << count;
        EXPECT_EQ(client.game_files(), next);
        EXPECT_THAT(client.backups(),
                    UnorderedElementsAre(Pair("config/a", "mine"), Pair("mods/a.jar", "1"), Pair("mods/old.jar", "1")));
    }
}

TEST_F(PackTransaction, ACommitThatLeftBothRecordsIsCompleted) {
    const Tree pack{{"mods/a.jar", "1"}, {"shaderpacks/a.zip", shader_pack("a")}};
    must(queue(describe(pack)));
    cancel_after(pack.size());
    const std::string pending = read_file(pending_pack_path(manager));
    must(resume());
    write_file(pending_pack_path(manager), pending);

    must(resume());
    EXPECT_EQ(game_files(), pack);
    EXPECT_FALSE(has_pending_pack(manager));
}

TEST_F(PackTransaction, WhatThePlayerChangesBetweenTwoRunsIsKeptToo) {
    write_file(in_game("config/a"), "mine");
    must(queue(describe({{"config/a", "1"}, {"shaderpacks/a.zip", shader_pack("a")}})));
    cancel_after(1);
    write_file(in_game("config/a"), "mine again");
    write_file(in_game("shaderpacks/a.zip"), "mine");

    EXPECT_TRUE(failed(resume(), ErrorKind::Invalid, "Пользовательский файл сохранён."));
    fs::remove(in_game("shaderpacks/a.zip"));
    must(resume());
    EXPECT_THAT(backups(), UnorderedElementsAre(Pair("config/a", "mine"), Pair("config/a.2", "mine again")));
}

TEST_F(PackTransaction, BadContentNeverReachesTheGameFolder) {
    must(queue(describe({{"mods/a.jar", "1"}, {"mods/b.jar", "2"}, {"resourcepacks/a.zip", shader_pack("a")}})));
    write_file(source / base::sha256("2"), "3");
    EXPECT_TRUE(failed(resume(), ErrorKind::Integrity, "Повреждён локальный файл сборки: " + base::sha256("2")));
    write_file(source / base::sha256("2"), "2");
    EXPECT_TRUE(failed(resume(), ErrorKind::Invalid, "Выберите ZIP ресурспака"));
    EXPECT_THAT(game_files(), IsEmpty());

    fs::remove(pending_pack_path(manager));
    must(queue(describe({{"mods/a.jar", "1"}, {"mods/b.jar", "2"}})));
    const auto damage_cache = [&] { write_file(must(cache_dir(manager)) / base::sha256("2"), "3"); };
    EXPECT_TRUE(failed(apply_until(1, Cancel(), damage_cache), ErrorKind::Integrity, "Повреждён кэш сборки"));
    EXPECT_FALSE(fs::exists(in_game("mods/b.jar")));
}

TEST_F(PackTransaction, NothingIsWrittenThroughALink) {
    const TempDir outside;
    fs::create_directory_symlink(outside.path(), in_game("mods"));
    EXPECT_TRUE(failed(apply({{"mods/a.jar", "1"}}), ErrorKind::Invalid, "Символьная ссылка"));
    EXPECT_TRUE(fs::is_empty(outside.path()));
}

TEST_F(PackTransaction, DamageIsNamedAndRepairedFromTheCache) {
    must(queue_pack_repair(manager));
    EXPECT_FALSE(has_pending_pack(manager));
    must(apply({{"config/a", "1"}, {"mods/a.jar", "2"}}));
    fs::remove_all(source.path());

    write_file(in_game("config/a"), "mine");
    EXPECT_TRUE(succeeded(verify_pack(manager, Cancel())));
    write_file(in_game("mods/a.jar"), "3");
    EXPECT_TRUE(failed(verify_pack(manager, Cancel()), ErrorKind::Integrity, "восстановление сборки: mods/a.jar"));

    must(queue_pack_repair(manager));
    must(resume());
    EXPECT_EQ(read_file(in_game("mods/a.jar")), "2");
}

TEST_F(PackTransaction, OnePackAndOneTransactionAtATime) {
    Manifest manifest = describe({});
    must(queue(manifest));
    EXPECT_TRUE(failed(queue(manifest), ErrorKind::Invalid, "Сначала продолжите"));
    {
        const auto held = must(manager.lock());
        EXPECT_TRUE(failed(resume(), ErrorKind::Busy));
    }
    must(resume());
    manifest.id = "another";
    EXPECT_TRUE(failed(queue(manifest), ErrorKind::Invalid, "занят другой сборкой"));
}

TEST_F(PackTransaction, ATransactionIdCannotNameAnotherFolder) {
    for (const char* id : {"", "a/b", ".."}) {
        must(files::write_json(pending_pack_path(manager), Pending{describe({}), source.path(), id}));
        EXPECT_TRUE(failed(resume(), ErrorKind::Invalid)) << id;
    }
}

TEST_F(PackTransaction, AFileWithAnAddressComesFromItsHost) {
    const std::string url = "https://cdn.modrinth.com/a.jar";
    box.serve(url, "1");
    Manifest manifest = describe({{"mods/a.jar", "1"}});
    manifest.files[0].local.reset();
    manifest.files[0].url = url;

    must(queue(manifest));
    must(resume());
    EXPECT_EQ(game_files(), (Tree{{"mods/a.jar", "1"}}));
    EXPECT_EQ(box.requests(url).size(), 1);
}

} // namespace
} // namespace game::pack
