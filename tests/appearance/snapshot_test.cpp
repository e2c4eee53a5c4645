#include "fixture.h"

#include "appearance/snapshot.h"

namespace appearance {
namespace {

class Listing : public AddonTest {
protected:
    std::vector<std::string> installed_ids() const {
        std::vector<std::string> ids;
        for (const auto& item : must(snapshot(store)).items)
            if (item.installed)
                ids.push_back(item.id);
        return ids;
    }
};

TEST_F(Listing, MergesTheCatalogWithThePlayersFilesInOrderOfPriority) {
    deliver_modpack({{"resourcepacks/Server.zip", "x"},
                     {"resourcepacks/Featherweight.zip", "x"},
                     {"mods/swift-chunks-3.1.jar", "x"}});
    for (const char* path : {"resourcepacks/A.zip", "resourcepacks/b.zip", "resourcepacks/c.zip",
                             "resourcepacks/Loud.ZIP", "resourcepacks/copperline_coin_pack.zip",
                             "resourcepacks/folder.zip/pack.mcmeta", "shaderpacks/MOONLIT.zip", "mods/stranger.jar"})
        write_file(in_game(path), "x");
    write_file(in_game("options.txt"), R"(resourcePacks:["file/a.zip","file/c.zip"])");
    install("trail-map");

    EXPECT_THAT(installed_ids(), ElementsAre("resourcepacks:c.zip", "resourcepacks:a.zip", "featherweight",
                                             "resourcepacks:b.zip", "moonlit", "trail-map"));
    EXPECT_EQ(item("moonlit").file_name, "MOONLIT.zip");
    EXPECT_TRUE(item("resourcepacks:a.zip").enabled && !item("resourcepacks:b.zip").enabled);
    EXPECT_FALSE(item("featherweight").removable);
    EXPECT_TRUE(item("totem-korvash").installable);
    EXPECT_THROW(item("swift-chunks"), std::out_of_range);
}

TEST_F(Listing, AnInstalledModStaysRemovableWithoutItsJarOrItsEntry) {
    install("trail-map");
    install("swift-chunks");
    fs::remove(in_game("mods/trail-map-1.4.jar"));
    EXPECT_THAT(must(snapshot(store)).notes, ElementsAre(HasSubstr("Отсутствует JAR дополнения «Карта странника»")));

    server.publish({});
    must(catalog::refresh(store.cache_dir(), {}));
    EXPECT_EQ(item("swift-chunks").description, "Локальный JAR");
    EXPECT_EQ(item("trail-map").description, "Локальная запись дополнения");
    apply(SelectionAction::Remove, game::addon_formats::Kind::Mod, {"trail-map", "swift-chunks"});
    EXPECT_THAT(names_in("mods"), IsEmpty());
}

TEST_F(Listing, BrokenRecordsFailItWhileBrokenSettingsAreOnlyNoted) {
    const std::string file = R"({"filename":"My.jar","sha256":"","size":1,"url":"","license":""})";
    const std::tuple<const char*, std::string, const char*> cases[] = {
        {"appearance.json", "[", "Некорректные метаданные"},
        {"appearance-user-mods.json/inside", "", "Требуется обычный файл без ссылки."},
        {"appearance-managed-mods.json", R"({"groups":{},"owned":{"My.jar":)" + file + "}}", "Некорректный журнал"},
        {"appearance-managed-mods.json",
         R"({"groups":{"a":{"primary":"../a.jar","files":[)" + file + R"(]}},"owned":{}})", "Некорректный журнал"},
        {"game/shaderpacks/FOO.zip", "", "ZIP с одинаковыми именами"},
    };
    for (const auto& [path, content, message] : cases) {
        write_file(in_game("shaderpacks/foo.zip"), "");
        write_file(in_profile(path), content);
        EXPECT_TRUE(failed(snapshot(store), ErrorKind::Invalid, message)) << path;
        fs::remove_all(store.profile_dir());
    }

    write_file(in_game("options.txt"), "\xff");
    EXPECT_THAT(must(snapshot(store)).notes, ElementsAre("Файл options.txt должен быть в UTF-8."));
}

} // namespace
} // namespace appearance
