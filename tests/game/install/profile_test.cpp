#include "fixture.h"
#include "game/profile/inventory.h"

namespace game::profile {
namespace {

using testing::ElementsAre;
using testing::Field;

class StoreTest : public testing::Test {
protected:
    StoreTest() {
        ::setenv("HOME", folder.path().c_str(), 1);
        ::unsetenv("TAVREL_GAME_ROOT");
    }

    support::TempDir folder;
    fs::path data = folder / "Library/Application Support/TavrelLauncher";
    Store store{folder / "client"};
};

TEST_F(StoreTest, TheRootIsTheOverrideElseTheSavedChoiceElseTheDefault) {
    EXPECT_EQ(must(Store::user()).root(), data / "game");
    EXPECT_FALSE(fs::exists(data));

    ASSERT_TRUE(succeeded(Store::select_location("/games/Таврел")));
    EXPECT_EQ(read_file(data / "game-location.json"), "\"/games/Таврел\"");
    EXPECT_TRUE(failed(Store::select_location("/games/\xff"), ErrorKind::Invalid, "invalid UTF-8"));

    ::setenv("TAVREL_GAME_ROOT", "elsewhere", 1);
    ASSERT_TRUE(succeeded(Store::select_location("/ignored")));
    EXPECT_EQ(must(Store::user()).root(), "elsewhere");
    ::unsetenv("TAVREL_GAME_ROOT");
    EXPECT_EQ(must(Store::user()).root(), "/games/Таврел");

    write_file(data / "game-location.json", "\"relative\"");
    EXPECT_TRUE(failed(Store::user(), ErrorKind::Invalid, "полный путь"));
}

TEST_F(StoreTest, AProposedFolderIsCreatedAndLeftEmpty) {
    ASSERT_TRUE(succeeded(Store::prepare_location(folder / "a/b", {})));
    EXPECT_TRUE(fs::is_empty(folder / "a/b"));

    write_file(folder / "file", "");
    fs::create_symlink(folder / "a", folder / "link");
    EXPECT_TRUE(failed(Store::prepare_location("a/b", {}), ErrorKind::Invalid, "Укажите полный путь"));
    EXPECT_TRUE(failed(Store::prepare_location(folder / "file", {}), ErrorKind::Invalid, "файл, а не папка"));
    EXPECT_TRUE(failed(Store::prepare_location(folder / "link", {}), ErrorKind::Invalid, "ссылка"));
}

TEST_F(StoreTest, WritesTheKeysInTheirDeclaredOrder) {
    ASSERT_TRUE(succeeded(store.save(must(store.load()))));
    EXPECT_EQ(read_file(store.profile_path()), R"({
  "format": 1,
  "id": "main",
  "name": "Tavrel Minecraft",
  "minecraft": "1.21.1",
  "loader": "neoforge",
  "neoforge": null,
  "installation": null,
  "pending": false,
  "java_override": null,
  "last_error": null
})");
}

TEST_F(StoreTest, AProfileItCannotUseIsLeftUntouched) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"format":2,"id":"main","name":"","minecraft":"1.21.1","loader":"neoforge","pending":false})", "формат"},
        {R"({"format":1,"id":"main","name":"","minecraft":"1.20.1","loader":"neoforge","pending":false})", "формат"},
        {R"({"format":1,"id":"main","name":"","minecraft":"1.21.1","loader":"neoforge"})", "pending"},
    };
    for (const auto& [text, message] : cases) {
        write_file(store.profile_path(), text);
        EXPECT_TRUE(failed(store.set_java_choice("/java", Preference::Set), ErrorKind::Invalid, message));
        EXPECT_EQ(read_file(store.profile_path()), text);
    }
}

TEST_F(StoreTest, AJavaChoiceChangesOnlyItsOwnKeys) {
    write_file(store.profile_path(),
               R"({"format":1,"id":"main","name":"","minecraft":"1.21.1","loader":"neoforge","pending":true,"new":7})");
    must(store.set_java_choice("/picked", Preference::Set));
    must(store.set_java_choice("/found", Preference::Keep));
    EXPECT_EQ(must(store.load()).java_override, "/found");
    EXPECT_EQ(must(store.load()).java_preferred, "/picked");

    must(store.set_java_choice(std::nullopt, Preference::Clear));
    EXPECT_EQ(json::compact(parsed(read_file(store.profile_path()))),
              R"({"format":1,"id":"main","java_override":null,"loader":"neoforge","minecraft":"1.21.1","name":"",)"
              R"("new":7,"pending":true})");
}

TEST(Inventory, SkipsLogsAndLeftovers) {
    const support::TempDir folder;
    for (const char* name : {"a.log", "b.tmp", ".c.jar.part", "launcher_profiles.json", "x/launcher_profiles.json"})
        write_file(folder / name, "abc");
    EXPECT_THAT(must(inventory(folder.path(), {})),
                ElementsAre(ManagedFile{"x/launcher_profiles.json", 3,
                                        "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}));
}

TEST(Inventory, ReportsTheFirstDamageInListOrderEvenWhenALaterOneIsFoundSooner) {
    const support::TempDir folder;
    write_file(folder / "a", "intact");
    write_file(folder / "b", std::string(32 << 20, 'b'));
    write_file(folder / "c", "missing");
    write_file(folder / "d", "intact");
    const auto listed = must(inventory(folder.path(), {}));
    flip_byte(folder / "b");
    fs::remove(folder / "c");

    std::vector<ManagedFile> verified;
    const auto outcome =
        verify_inventory(folder.path(), listed, {}, [&](const auto& file) { verified.push_back(file); });
    EXPECT_TRUE(failed(outcome, ErrorKind::Integrity, "Требуется восстановление файла: b"));
    EXPECT_THAT(verified, ElementsAre(Field(&ManagedFile::path, "a")));
}

TEST(Inventory, StopsWhenCancelledAndNeverLeavesItsFolder) {
    const support::TempDir folder;
    write_file(folder / "base/a", "");
    write_file(folder / "base/b", "");
    auto listed = must(inventory(folder / "base", {}));

    const Cancel cancel;
    const auto stop = [&](const auto&) { cancel.request(CancelMode::Stop); };
    EXPECT_TRUE(failed(verify_inventory(folder / "base", listed, cancel, stop), ErrorKind::Cancelled));

    listed[1].path = "../base/b";
    EXPECT_TRUE(failed(verify_inventory(folder / "base", listed, {}), ErrorKind::Invalid));
}

} // namespace
} // namespace game::profile
