#include "fixture.h"

#include "appearance/journal.h"
#include "appearance/snapshot.h"
#include "appearance/user_mods.h"
#include "base/digest.h"
#include "game/install/manager.h"
#include "support/killed.h"

#include <algorithm>
#include <cctype>
#include <csignal>

namespace appearance {
namespace {

using Importing = AddonTest;

TEST_F(Importing, ReplacesAPackOnlyWhenConfirmedAndKeepsTheOldOne) {
    const std::string first = make_resource_pack("first");
    const std::string second = make_resource_pack("second", 15);
    EXPECT_EQ(run(ImportZip{players_file("Мой пак.ZIP", first), game::addon_formats::Kind::ResourcePack}),
              "ZIP установлен.");
    EXPECT_EQ(run(ImportZip{in_game("resourcepacks/Мой пак.zip"), game::addon_formats::Kind::ResourcePack}),
              "Этот ZIP уже установлен.");

    const fs::path source = players_file("мой пак.zip", second);
    const auto question =
        std::get<PendingReplace>(must(execute(store, ImportZip{source, game::addon_formats::Kind::ResourcePack})));
    EXPECT_EQ(question.existing_name, "Мой пак.zip");
    EXPECT_THAT(files_in(in_game("resourcepacks")), ElementsAre(Pair("Мой пак.zip", first)));

    EXPECT_EQ(run(ImportZip{source, game::addon_formats::Kind::ResourcePack, true}),
              "ZIP заменён. Совместимость с Minecraft 1.21.1 в pack.mcmeta не указана.");
    EXPECT_THAT(files_in(in_game("resourcepacks")), ElementsAre(Pair("Мой пак.zip", second)));
    EXPECT_THAT(backups(), ElementsAre(Pair("resourcepacks/Мой пак.zip", first)));
    EXPECT_EQ(read_file(source), second);
}

TEST_F(Importing, ARefusedFileChangesNothing) {
    const std::string pack = make_resource_pack("mine");
    const std::string mod = make_mod("mine");
    install("trail-map");
    deliver_modpack({{"shaderpacks/Server.zip", make_shader_pack("server")}});
    deliver_modpack({{"mods/next.jar", make_mod("next")}}, "pending-pack.json");
    write_file(in_game("resourcepacks/Loud.ZIP"), "kept");
    write_file(in_game("mods/stranger.jar"), "kept");
    fs::resize_file(players_file("huge.zip", ""), (256 << 20) + 1);
    fs::create_symlink(players_file("real.zip", pack), dir / "link.zip");
    std::string long_name;
    for (int letter = 0; letter < 119; ++letter)
        long_name += "ж";
    long_name += ".zip";
    const Files before = state();

    const std::tuple<fs::path, game::addon_formats::Kind, const char*> cases[] = {
        {dir / "downloads/", game::addon_formats::Kind::ResourcePack, "Выберите локальный ZIP-файл."},
        {players_file("pack.rar", pack), game::addon_formats::Kind::ResourcePack, "с расширением .zip"},
        {players_file("tavrel-auth-extra.jar", mod), game::addon_formats::Kind::Mod,
         "Tavrel Auth управляется лаунчером"},
        {players_file("totem_korvash.zip", pack), game::addon_formats::Kind::ResourcePack,
         "используйте кнопку «Установить»"},
        {players_file("copperline_coin_pack.zip", pack), game::addon_formats::Kind::ResourcePack,
         "управляется сборкой или лаунчером"},
        {players_file("server.zip", make_shader_pack("mine")), game::addon_formats::Kind::ShaderPack,
         "управляется сборкой или лаунчером"},
        {players_file("next.jar", mod), game::addon_formats::Kind::Mod, "управляется сборкой или лаунчером"},
        {players_file("Wayfarer-Lib-2.0.jar", mod), game::addon_formats::Kind::Mod,
         "Сначала удалите управляемое дополнение"},
        {players_file("stranger.jar", mod), game::addon_formats::Kind::Mod, "Нельзя заменить JAR"},
        {players_file("loud.zip", pack), game::addon_formats::Kind::ResourcePack, "Переименуйте его"},
        {players_file("pack.zip", pack), game::addon_formats::Kind::ShaderPack, "Выберите ZIP шейдера"},
        {dir / "downloads/huge.zip", game::addon_formats::Kind::ResourcePack, "до 256 МБ"},
        {players_file("broken.zip", ""), game::addon_formats::Kind::ResourcePack, "Файл пуст"},
        {players_file("tiny.zip", "PK\x05\x06 a line"), game::addon_formats::Kind::ResourcePack,
         "повреждён или это не ZIP-архив"},
        {players_file(long_name, pack), game::addon_formats::Kind::ResourcePack, "Слишком длинное имя файла"},
        {dir / "link.zip", game::addon_formats::Kind::ResourcePack, "Ссылки и точки"},
    };
    for (const auto& [path, kind, message] : cases)
        EXPECT_THAT(run(ImportZip{path, kind, true}), HasSubstr(message)) << path;
    EXPECT_EQ(run(ImportForEntry{"totem-korvash", dir / "downloads/pack.zip"}), "Выберите доступный элемент каталога.");
    EXPECT_EQ(state(), before);
}

TEST_F(Importing, NothingIsWrittenWithoutTheLockOrThroughALink) {
    const ImportZip request{players_file("a.zip", make_shader_pack("a")), game::addon_formats::Kind::ShaderPack};
    auto lock = must(game::install::lock(store));
    EXPECT_TRUE(failed(execute(store, request), ErrorKind::Busy));
    lock.close();

    fs::create_directory(dir / "elsewhere");
    fs::create_directory_symlink(dir / "elsewhere", in_game("shaderpacks"));
    EXPECT_THAT(run(request), HasSubstr("Ссылки и точки"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

TEST_F(Importing, AModStaysThePlayersOnlyWhileItIsUnchanged) {
    EXPECT_THAT(run(ImportZip{players_file("Mine.jar", make_mod("one")), game::addon_formats::Kind::Mod}),
                HasSubstr("Мод установлен. "));
    EXPECT_THAT(run(ImportZip{players_file("mine.jar", make_mod("two")), game::addon_formats::Kind::Mod, true}),
                HasSubstr("Мод установлен. "));
    EXPECT_TRUE(item("mods:mine.jar").removable);

    write_file(in_game("mods/Mine.jar"), "patched by hand");
    EXPECT_THAT(run(ImportZip{players_file("mine.jar", make_mod("three")), game::addon_formats::Kind::Mod, true}),
                HasSubstr("Нельзя заменить JAR"));
    EXPECT_THROW(item("mods:mine.jar"), std::out_of_range);
}

TEST_F(Importing, AModReplacementStoppedBeforeItWasRecordedCanBeMadeAgain) {
    const std::string old_mod = make_mod("old");
    const std::string new_mod = make_mod("new");
    must(execute(store, ImportZip{players_file("mine.jar", old_mod), game::addon_formats::Kind::Mod}));
    const std::string record = read_file(in_profile("appearance-user-mods.json"));
    must(execute(store, ImportZip{players_file("mine.jar", new_mod), game::addon_formats::Kind::Mod, true}));
    // As a launcher that died between moving the new JAR into place and recording it leaves the profile.
    write_file(in_profile("appearance-user-mods.json"), record);

    EXPECT_THAT(run(ImportZip{players_file("mine.jar", new_mod), game::addon_formats::Kind::Mod, true}),
                HasSubstr("Мод установлен. "));
    EXPECT_TRUE(item("mods:mine.jar").removable);
    EXPECT_THAT(backups(), testing::Contains(Pair("mods/mine.jar", old_mod)));
}

TEST_F(Importing, AModAnnouncedBeforeItWentIntoPlaceIsThePlayersOnlyWithTheBytesAnnounced) {
    const std::string mine = make_mod("mine");
    const std::string other = make_mod("other");
    EXPECT_THAT(run(ImportZip{players_file("Mine.jar", make_mod("old")), game::addon_formats::Kind::Mod}),
                HasSubstr("Мод установлен. "));
    // As runs killed between moving a JAR into place and recording it leave them: the one that they moved, and one
    // that somebody changed since.
    must(expect_user_mod(store, "Stranger.jar", base::sha256(mine)));
    write_file(in_game("mods/Stranger.jar"), other);
    EXPECT_THROW(item("mods:stranger.jar"), std::out_of_range);
    EXPECT_THAT(run(ImportZip{players_file("stranger.jar", mine), game::addon_formats::Kind::Mod, true}),
                HasSubstr("Нельзя заменить JAR"));

    must(expect_user_mod(store, "Mine.jar", base::sha256(mine)));
    write_file(in_game("mods/Mine.jar"), mine);
    EXPECT_TRUE(item("mods:mine.jar").removable);
    EXPECT_THAT(apply(SelectionAction::Remove, game::addon_formats::Kind::Mod, {"mods:mine.jar"}),
                HasSubstr("Удалено архивов: 1."));
    EXPECT_THAT(names_in("mods"), ElementsAre("Stranger.jar"));
    EXPECT_FALSE(fs::exists(in_profile("appearance-user-mods-pending.json")));
    EXPECT_EQ(must(read_user_mods(store)), UserMods());
}

/// What lies at a path, not following a link: a file's bytes, a folder's files, a link's target.
std::string entry_of(const fs::path& path) {
    if (fs::is_symlink(path))
        return "link to " + fs::read_symlink(path).string();
    if (!fs::is_directory(path))
        return read_file(path);
    std::string files = "folder of";
    for (const auto& entry : fs::recursive_directory_iterator(path))
        files += " " + entry.path().lexically_relative(path).string() + "=" + read_file(entry.path());
    return files;
}

TEST_F(Importing, AnAnnouncementThatCannotBeReadIsSetAsideAndStopsNothing) {
    const fs::path announcement = in_profile("appearance-user-mods-pending.json");
    const std::string digest = base::sha256("mine");
    const std::vector<std::pair<std::string, std::function<void()>>> cases{
        {"empty", [&] { write_file(announcement, ""); }},
        {"cut short", [&] { write_file(announcement, R"({"mine.jar": ")" + digest.substr(0, 9)); }},
        {"not UTF-8", [&] { write_file(announcement, "{\"mine\xff.jar\": \"" + digest + "\"}"); }},
        {"an array", [&] { write_file(announcement, "[]"); }},
        {"a number for a digest", [&] { write_file(announcement, R"({"mine.jar": 1})"); }},
        {"a digest of other letters",
         [&] { write_file(announcement, R"({"mine.jar": ")" + std::string(64, 'z') + "\"}"); }},
        {"a digest in capitals",
         [&] {
             std::string capitals = digest;
             std::ranges::transform(capitals, capitals.begin(), [](unsigned char c) { return std::toupper(c); });
             write_file(announcement, R"({"mine.jar": ")" + capitals + "\"}");
         }},
        {"a name that leaves the folder", [&] { write_file(announcement, R"({"../mine.jar": ")" + digest + "\"}"); }},
        {"a folder", [&] { write_file(announcement / "inside", "mine"); }},
        {"a link",
         [&] {
             fs::create_directories(announcement.parent_path());
             fs::create_symlink(players_file("elsewhere.json", "{}"), announcement);
         }},
    };
    for (const auto& [name, damage] : cases) {
        SCOPED_TRACE(name);
        fs::remove_all(store.root());
        damage();
        const std::string damaged = entry_of(announcement);
        ASSERT_TRUE(support::succeeded(snapshot(store)));

        const std::string said =
            run(ImportZip{players_file("Own.jar", make_mod(name)), game::addon_formats::Kind::Mod});
        EXPECT_THAT(said, testing::StartsWith("Мод установлен. "));
        EXPECT_THAT(said,
                    testing::MatchesRegex(".* Файл «appearance-user-mods-pending\\.json» не читается; он "
                                          "отложен как «appearance-user-mods-pending\\.json\\.unreadable-[0-9]{8}-"
                                          "[0-9]{6}(-[0-9a-f]{16})?»\\."));
        EXPECT_TRUE(item("mods:own.jar").removable);
        const auto set_aside =
            support::names_starting(store.profile_dir(), "appearance-user-mods-pending.json.unreadable-");
        ASSERT_EQ(set_aside.size(), 1U);
        EXPECT_EQ(entry_of(store.profile_dir() / set_aside[0]), damaged);
        EXPECT_THAT(read_file(store.logs_dir() / "launcher-diagnostics.jsonl"),
                    HasSubstr(R"("stage":"addons.record.unreadable")"));
        EXPECT_THAT(run(SetResourcePack{"mossy-stone", false}), testing::Not(HasSubstr("не читается")));
    }

    // An import that ends in a question tells it while asking.
    fs::remove_all(store.root());
    write_file(announcement, "");
    must(execute(store, ImportZip{players_file("Own.jar", make_mod("own")), game::addon_formats::Kind::Mod}));
    write_file(announcement, "");
    const auto question = std::get<PendingReplace>(
        must(execute(store, ImportZip{players_file("Own.jar", make_mod("other")), game::addon_formats::Kind::Mod})));
    EXPECT_THAT(question.notice, testing::StartsWith("Файл «appearance-user-mods-pending.json» не читается"));
}

TEST_F(Importing, AModThatCannotBeRecordedIsTakenBack) {
    write_file(in_profile("appearance-user-mods.json"),
               json::compact(json::Object{{"other.jar", std::string(5000, 'a')}}));
    must(execute(store, ImportZip{players_file("old.jar", make_mod("old")), game::addon_formats::Kind::Mod}));
    const Files before = state();

    const support::FileSizeLimit limit(4000);
    for (const char* name : {"old.jar", "new.jar"}) {
        EXPECT_TRUE(
            failed(execute(store, ImportZip{players_file(name, make_mod("new")), game::addon_formats::Kind::Mod, true}),
                   ErrorKind::Io));
        EXPECT_EQ(state(), before) << name;
    }
}

TEST_F(Importing, AReplacementThatCannotBeSavedIsNotMade) {
    write_file(in_game("shaderpacks/a.zip"), std::string(5000, 'x'));
    const Files before = state();

    const support::FileSizeLimit limit(4000);
    EXPECT_TRUE(failed(execute(store, ImportZip{players_file("a.zip", make_shader_pack("a")),
                                                game::addon_formats::Kind::ShaderPack, true}),
                       ErrorKind::Io));
    EXPECT_EQ(state(), before);
}

TEST_F(Importing, AFileForAnEntryTakesItsNameAndIsUndoneWhenTheManifestFails) {
    EXPECT_EQ(run(ImportForEntry{"mossy-stone", players_file("download (1).zip", make_resource_pack("old"))}),
              "ZIP установлен.");
    EXPECT_THAT(names_in("resourcepacks"), ElementsAre("Mossy_Stone.zip"));
    write_file(in_profile("appearance.json"), "{");
    const Files before = state();

    const fs::path newer = players_file("newer.zip", make_resource_pack("new"));
    for (const char* id : {"mossy-stone", "featherweight"}) {
        EXPECT_THAT(run(ImportForEntry{id, newer, true}), HasSubstr("Некорректные метаданные"));
        EXPECT_EQ(state(), before) << id;
    }
}

TEST_F(Importing, FirstClearsWhatAKilledRunLeftOfItsOwnAndNothingOfThePlayers) {
    const std::string nonce = "0123456789abcdef";
    const fs::path backup = in_profile("appearance-backups/fedcba9876543210/mods");
    const fs::path downloads = store.cache_dir() / "appearance-downloads";
    const fs::path leftovers[] = {
        in_game("mods/.appearance-" + nonce + ".tmp"),          in_game("mods/.copy-" + nonce + ".tmp"),
        in_game("resourcepacks/.appearance-" + nonce + ".tmp"), backup / (".copy-" + nonce + ".tmp"),
        downloads / (".appearance-" + nonce + ".tmp"),
    };
    const fs::path players[] = {
        in_game("mods/.appearance-0123456789ABCDEF.tmp"),
        in_game("mods/.appearance-0123456789abcde.tmp"),
        in_game("mods/.appearance-0123456789abcdef0.tmp"),
        in_game("mods/.appearance--" + nonce + ".tmp"),
        in_game("mods/appearance-" + nonce + ".tmp"),
        in_game("mods/.appearance-" + nonce + ".tmp.jar"),
        in_game("mods/.copy-" + nonce + ".TMP"),
        in_game("mods/.mine.jar-" + nonce + ".tmp"),
        // Add-on work never writes these folders, nor stages a file for a backup, nor copies one into the downloads.
        in_game("saves/.appearance-" + nonce + ".tmp"),
        in_game(".copy-" + nonce + ".tmp"),
        in_profile("appearance-backups/mine/mods/.copy-" + nonce + ".tmp"),
        backup / (".appearance-" + nonce + ".tmp"),
        downloads / (".copy-" + nonce + ".tmp"),
        // In somebody else's folder, which the shader packs' folder leads to.
        dir / ("elsewhere/.appearance-" + nonce + ".tmp"),
    };
    for (const auto& file : leftovers)
        write_file(file, "part of a copy");
    for (const auto& file : players)
        write_file(file, "mine");
    fs::create_directory_symlink(dir / "elsewhere", in_game("shaderpacks"));
    fs::create_directories(in_game("resourcepacks/.copy-" + nonce + ".tmp"));
    fs::create_symlink(players_file("own.jar", "mine"), in_game("mods/.copy-fedcba9876543210.tmp"));

    EXPECT_EQ(
        run(ImportZip{players_file("Mine.zip", make_resource_pack("mine")), game::addon_formats::Kind::ResourcePack}),
        "ZIP установлен.");
    for (const auto& file : leftovers)
        EXPECT_FALSE(fs::exists(file)) << file;
    for (const auto& file : players)
        EXPECT_EQ(read_file(file), "mine") << file;
    EXPECT_TRUE(fs::is_directory(in_game("resourcepacks/.copy-" + nonce + ".tmp")));
    EXPECT_TRUE(fs::is_symlink(in_game("mods/.copy-fedcba9876543210.tmp")));
    EXPECT_EQ(read_file(dir / "downloads/own.jar"), "mine");
}

TEST_F(Importing, FirstClearsWhatKilledSavesOfTheAddOnRecordsLeftAndNothingOfThePlayers) {
    const std::string digest(64, 'a');
    const std::function<void()> saves[] = {
        [&] { std::ignore = expect_user_mod(store, "own.jar", digest); },
        [&] { std::ignore = forget_user_mod(store, "own.jar"); },
        [&] { std::ignore = remote_addons::write_journal(store, {}); },
    };
    fs::create_directories(store.profile_dir());
    for (const auto& save : saves)
        for (int kill = 0; kill < 2; ++kill)
            ASSERT_EQ(support::killed_before_its_rename(save), SIGSYS);
    const auto unfinished = [&] { return support::names_starting(store.profile_dir(), ".appearance"); };
    ASSERT_EQ(unfinished().size(), 6U);

    const std::string nonce = "0123456789abcdef";
    write_file(in_profile(".appearance.json-" + nonce + ".tmp"), "{");
    const fs::path players[] = {
        in_profile(".appearance-user-mods.json-0123456789ABCDEF.tmp"),
        in_profile(".appearance-managed-mods.json-" + nonce + ".tmp.json"),
        in_profile("appearance-user-mods-pending.json-" + nonce + ".tmp"),
        in_profile(".appearance-user-mods.json.bak-" + nonce + ".tmp"),
        in_game(".appearance-user-mods.json-" + nonce + ".tmp"),
    };
    for (const auto& file : players)
        write_file(file, "mine");
    fs::create_directory(in_profile(".appearance-managed-mods.json-fedcba9876543210.tmp"));
    fs::create_symlink(players[0], in_profile(".appearance-user-mods-pending.json-" + nonce + ".tmp"));

    EXPECT_EQ(
        run(ImportZip{players_file("Mine.zip", make_resource_pack("mine")), game::addon_formats::Kind::ResourcePack}),
        "ZIP установлен.");
    EXPECT_THAT(unfinished(),
                testing::UnorderedElementsAre(players[0].filename(), players[1].filename(), players[3].filename(),
                                              ".appearance-managed-mods.json-fedcba9876543210.tmp",
                                              ".appearance-user-mods-pending.json-" + nonce + ".tmp"));
    for (const auto& file : players)
        EXPECT_EQ(read_file(file), "mine") << file;
}

TEST_F(Importing, FirstClearsTheEmptyFoldersOfBackupsThatAKilledRunBegan) {
    const fs::path backups = in_profile("appearance-backups");
    const fs::path begun[] = {
        backups / "1111111111111111/mods",
        backups / "2222222222222222",
        backups / "3333333333333333/resourcepacks",
        backups / "4444444444444444/shaderpacks",
    };
    for (const auto& folder : begun)
        fs::create_directories(folder);
    write_file(backups / "3333333333333333/resourcepacks/.copy-0123456789abcdef.tmp", "part of a copy");
    write_file(backups / "4444444444444444/mods/old.jar", "a backup");
    const fs::path kept[] = {
        backups / "mine/mods", backups / "ABCDEF0123456789", backups / "5555555555555555/saves", dir / "elsewhere/mods",
        dir / "nothing",
    };
    for (const auto& folder : kept)
        fs::create_directories(folder);
    fs::create_directory_symlink(dir / "elsewhere", backups / "6666666666666666");
    fs::create_directories(backups / "7777777777777777");
    fs::create_directory_symlink(dir / "nothing", backups / "7777777777777777/mods");
    write_file(backups / "8888888888888888", "");

    EXPECT_EQ(
        run(ImportZip{players_file("Mine.zip", make_resource_pack("mine")), game::addon_formats::Kind::ResourcePack}),
        "ZIP установлен.");
    for (const auto& folder : {begun[0], begun[0].parent_path(), begun[1], begun[2], begun[2].parent_path(), begun[3]})
        EXPECT_FALSE(fs::exists(fs::symlink_status(folder))) << folder;
    EXPECT_EQ(read_file(backups / "4444444444444444/mods/old.jar"), "a backup");
    for (const auto& folder : kept)
        EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_TRUE(fs::is_symlink(backups / "6666666666666666"));
    EXPECT_TRUE(fs::is_symlink(backups / "7777777777777777/mods"));
    EXPECT_TRUE(fs::is_regular_file(backups / "8888888888888888"));
}

} // namespace
} // namespace appearance
