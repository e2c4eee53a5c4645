#include "fixture.h"

#include "appearance/removal.h"
#include "appearance/user_mods.h"
#include "game/addon_formats/settings.h"

namespace appearance {
namespace {

using testing::Key;

class Removing : public AddonTest {
protected:
    std::string remove(game::addon_formats::Kind kind, std::vector<std::string> ids) const {
        return apply(SelectionAction::Remove, kind, std::move(ids));
    }
};

TEST_F(Removing, ASharedLibraryLeavesWithTheLastModThatNeedsIt) {
    install("trail-map");
    install("quiet-steps");

    EXPECT_EQ(remove(game::addon_formats::Kind::Mod, {"trail-map"}), "Удалено архивов: 1. Копии сохранены в профиле.");
    EXPECT_THAT(names_in("mods"), ElementsAre("quiet-steps-0.9.jar", "wayfarer-lib-2.0.jar"));

    fs::remove(in_game("mods/quiet-steps-0.9.jar"));
    remove(game::addon_formats::Kind::Mod, {"quiet-steps"});
    EXPECT_THAT(names_in("mods"), IsEmpty());
    EXPECT_THAT(backups(), ElementsAre(Pair("mods/trail-map-1.4.jar", catalog_file("trail-map")),
                                       Pair("mods/wayfarer-lib-2.0.jar", catalog_file("trail-map", 1))));
    EXPECT_EQ(read_file(in_profile("appearance-managed-mods.json")), "{\n  \"groups\": {},\n  \"owned\": {}\n}");
}

TEST_F(Removing, ALibraryStaysWhenItWasThereBeforeOrTheModpackHasTakenItOver) {
    const std::string library = "mods/wayfarer-lib-2.0.jar";
    write_file(in_game(library), catalog_file("trail-map", 1));
    install("trail-map");
    remove(game::addon_formats::Kind::Mod, {"trail-map"});
    EXPECT_THAT(names_in(""), ElementsAre(library));

    fs::remove(in_game(library));
    install("trail-map");
    deliver_modpack({{library, catalog_file("trail-map", 1)}});
    remove(game::addon_formats::Kind::Mod, {"trail-map"});
    EXPECT_THAT(names_in(""), ElementsAre(library));
}

TEST_F(Removing, AChangedJarStopsItsGroupAndTheRestOfTheSelection) {
    for (const char* id : {"trail-map", "swift-chunks", "deep-view"})
        install(id);
    write_file(in_game("mods/wayfarer-lib-2.0.jar"), "patched by hand");
    const std::string refusal = "JAR изменён пользователем: wayfarer-lib-2.0.jar. Не удалён.";
    const Files before = state();

    EXPECT_EQ(remove(game::addon_formats::Kind::Mod, {"trail-map", "swift-chunks"}), refusal);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(remove(game::addon_formats::Kind::Mod, {"swift-chunks", "trail-map", "deep-view"}),
              "Удалено 1 из 3. " + refusal);
    EXPECT_THAT(backups(), ElementsAre(Key("mods/swift-chunks-3.1.jar")));
}

TEST_F(Removing, TheSettingsForgetWhatIsRemoved) {
    for (const char* id : {"old-chests", "moonlit", "clear-sky"})
        install(id);
    must(execute(store, ImportZip{players_file("Mine.jar", make_mod("mine")), game::addon_formats::Kind::Mod}));
    must(execute(store, SetResourcePack{"old-chests", true}));
    EXPECT_EQ(apply(SelectionAction::Enable, game::addon_formats::Kind::ShaderPack, {"moonlit"}), "Шейдер выбран.");

    EXPECT_EQ(run(RemoveAddon{"clear-sky"}), "Дополнение удалено из игры. Копия сохранена в профиле.");
    EXPECT_TRUE(item("moonlit").enabled);
    remove(game::addon_formats::Kind::ShaderPack, {"moonlit"});
    remove(game::addon_formats::Kind::ResourcePack, {"old-chests"});
    remove(game::addon_formats::Kind::Mod, {"mods:mine.jar"});

    EXPECT_FALSE(must(game::addon_formats::read_iris(store.game_dir())).shaders_enabled);
    EXPECT_THAT(read_file(in_game("options.txt")), testing::Not(HasSubstr("Old_Chests")));
    EXPECT_THAT(must(read_user_mods(store)), IsEmpty());
    EXPECT_THAT(backups(), ElementsAre(Key("mods/Mine.jar"), Key("resourcepacks/Old_Chests.zip"),
                                       Key("shaderpacks/Clear_Sky.zip"), Key("shaderpacks/Moonlit.zip")));
}

TEST_F(Removing, FilesComeBackWhenTheirRecordsCannotBeWritten) {
    for (const char* id : {"mossy-stone", "moonlit", "trail-map"})
        install(id);
    must(execute(store, ImportZip{players_file("mine.jar", make_mod("mine")), game::addon_formats::Kind::Mod}));
    must(execute(store, SetResourcePack{"mossy-stone", true}));
    must(execute(store, SelectShader{"moonlit"}));
    const Files before = state();

    const std::pair<game::addon_formats::Kind, const char*> cases[] = {
        {game::addon_formats::Kind::ResourcePack, "mossy-stone"},
        {game::addon_formats::Kind::ShaderPack, "moonlit"},
        {game::addon_formats::Kind::Mod, "trail-map"},
        {game::addon_formats::Kind::Mod, "mods:mine.jar"}};
    for (const auto& [kind, id] : cases) {
        const std::string message = [&] {
            const support::FileSizeLimit limit(1);
            return remove(kind, {id});
        }();
        EXPECT_THAT(message, HasSubstr("Ошибка файлов"));
        EXPECT_EQ(state(), before) << id;
    }
    EXPECT_THAT(backups(), IsEmpty());
}

TEST_F(Removing, RefusesWhatIsNotThePlayers) {
    install("trail-map");
    deliver_modpack({{"resourcepacks/Copperline_Coin_Pack.zip", "coins"}, {"shaderpacks/Server.zip", "shader"}});
    write_file(in_game("mods/stranger.jar"), "unknown");
    const Files before = state();

    const std::tuple<game::addon_formats::Kind, const char*, const char*> cases[] = {
        {game::addon_formats::Kind::ResourcePack, "resourcepacks:copperline_coin_pack.zip", "ZIP больше недоступен."},
        {game::addon_formats::Kind::ShaderPack, "shaderpacks:../mods/stranger.jar", "ZIP больше недоступен."},
        {game::addon_formats::Kind::ShaderPack, "shaderpacks:server.zip", "управляется сборкой"},
        {game::addon_formats::Kind::Mod, "mods:wayfarer-lib-2.0.jar", "требуется установленному дополнению"},
        {game::addon_formats::Kind::Mod, "mods:stranger.jar", "не относится к дополнениям пользователя"},
    };
    const PackOwnership ownership = must(read_pack_ownership(store));
    for (const auto& [kind, id, message] : cases)
        EXPECT_TRUE(failed(remote_addons::remove(store, ownership, kind, id), ErrorKind::Invalid, message)) << id;
    EXPECT_EQ(state(), before);
}

} // namespace
} // namespace appearance
