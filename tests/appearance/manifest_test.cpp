#include "fixture.h"

#include "appearance/reconcile.h"
#include "base/deployment.h"

namespace appearance {
namespace {

const std::string coins = "Copperline_Coin_Pack.zip";
const std::string fixes = "Tavrelholm_Client_Fixes_P02.zip";

using PackOrder = AddonTest;

TEST_F(PackOrder, SwitchingTouchesOnlyTheTwoListsOfTheOptions) {
    write_file(in_game("options.txt"), "fov:0.5\r\nresourcePacks:[\"vanilla\"]\r\nincompatibleResourcePacks:[]\r\n");
    const std::string original = read_file(in_game("options.txt"));
    install("old-chests");
    install("mossy-stone");
    EXPECT_EQ(read_file(in_game("options.txt")), original);

    EXPECT_EQ(apply(SelectionAction::Enable, game::addon_formats::Kind::ResourcePack, {"old-chests", "mossy-stone"}),
              "Включено ресурспаков: 2.");
    EXPECT_EQ(run(SetResourcePack{"old-chests", true}), "Выбор ресурспака: включён.");
    EXPECT_EQ(read_file(in_game("options.txt")),
              "fov:0.5\r\nresourcePacks:[\"vanilla\",\"file/Old_Chests.zip\",\"file/Mossy_Stone.zip\"]\r\n"
              "incompatibleResourcePacks:[\"file/Old_Chests.zip\"]\r\n");
    EXPECT_EQ(json::compact(must(json::parse(read_file(in_profile("appearance.json"))))),
              R"({"introduced":["mossy-stone","old-chests"],"resource":{"mossy-stone":true,"old-chests":true}})");

    EXPECT_EQ(run(ResetResourcePacks{}), "Управляемые ресурспаки отключены.");
    EXPECT_EQ(read_file(in_game("options.txt")), original);
}

TEST_F(PackOrder, PacksWantedBeforeTheirInstallationArriveInCatalogOrder) {
    for (const char* id : {"featherweight", "mossy-stone", "warm-lanterns"}) {
        must(execute(store, SetResourcePack{id, true}));
        install(id);
    }
    EXPECT_THAT(active_packs(),
                ElementsAre("file/Mossy_Stone.zip", "file/Warm_Lanterns.zip", "file/Featherweight.zip"));
}

TEST_F(PackOrder, MovingStepsOverWhatIsNotThePlayers) {
    deliver_modpack({{"resourcepacks/Server.zip", "server"}, {"resourcepacks/" + coins, "coins"}});
    for (const char* name : {"a.zip", "b.zip", "off.zip"})
        write_file(in_game("resourcepacks") / name, "the player's");
    write_file(in_game("options.txt"),
               R"(resourcePacks:["vanilla","file/a.zip","file/Server.zip","file/gone.zip","file/b.zip"])");
    const auto swapped =
        ElementsAre("vanilla", "file/b.zip", "file/Server.zip", "file/gone.zip", "file/a.zip", "file/" + coins);

    for (const auto& move : {MoveResourcePack{"resourcepacks:a.zip", true},
                             {"resourcepacks:a.zip", true},
                             {"resourcepacks:b.zip", false}}) {
        EXPECT_EQ(run(move), "Порядок ресурспаков сохранён.");
        EXPECT_THAT(active_packs(), swapped);
    }
    EXPECT_EQ(run(MoveResourcePack{"resourcepacks:off.zip", true}), "Изменить порядок можно у активного ресурспака.");
    EXPECT_EQ(run(MoveResourcePack{"mossy-stone", true}), "Сначала установите ресурспак.");
    EXPECT_EQ(run(SetResourcePack{"resourcepacks:server.zip", false}), "Ресурспак управляется сборкой.");
    EXPECT_EQ(run(SetResourcePack{"resourcepacks:gone.zip", true}), "Ресурспак больше недоступен.");
    EXPECT_THAT(run(SetResourcePack{"resourcepacks:off.zip", true}), HasSubstr("это не ZIP-архив"));
    EXPECT_THAT(active_packs(), swapped);

    run(MoveResourcePack{"resourcepacks:a.zip", false});
    EXPECT_EQ(active_packs().at(1), "file/a.zip");
}

TEST_F(PackOrder, ReconcilingPinsIntactManagedPacksEvenWithoutACatalog) {
    deliver_modpack({{"resourcepacks/" + coins, "coins"}, {"resourcepacks/" + fixes, "fixes"}});
    write_file(in_game("options.txt"), "resourcePacks:[\"file/" + fixes + "\",\"vanilla\"]\n");
    fs::remove_all(store.cache_dir());
    box.inject(deployment::catalog_url, sandbox::fault::Status{500});

    must(reconcile(store));
    EXPECT_THAT(active_packs(), ElementsAre("vanilla", "file/" + coins, "file/" + fixes));

    write_file(in_game("resourcepacks/" + fixes), "FIXES");
    must(reconcile(store));
    EXPECT_THAT(active_packs(), ElementsAre("vanilla", "file/" + coins));
}

TEST_F(PackOrder, ReconcilingIntroducesAModpacksPackOnlyOnce) {
    must(execute(store, SetResourcePack{"mossy-stone", true}));
    deliver_modpack({{"resourcepacks/Mossy_Stone.zip", catalog_file("mossy-stone")},
                     {"resourcepacks/Featherweight.zip", catalog_file("featherweight")}});
    must(reconcile(store));
    EXPECT_THAT(active_packs(), ElementsAre("file/Mossy_Stone.zip"));

    write_file(in_game("options.txt"), "resourcePacks:[]\n");
    must(reconcile(store));
    EXPECT_THAT(active_packs(), IsEmpty());
}

TEST_F(PackOrder, TheOptionsAreRestoredWhenTheManifestCannotBeWritten) {
    write_file(in_profile("appearance.json"),
               json::compact(json::Object{{"introduced", json::Array{std::string(5000, 'a')}}}));
    install("mossy-stone");
    const auto switch_pack = [&](bool enabled) {
        const support::FileSizeLimit limit(4000);
        return execute(store, SetResourcePack{"mossy-stone", enabled});
    };

    Files before = state();
    EXPECT_TRUE(failed(switch_pack(true), ErrorKind::Io));
    EXPECT_EQ(state(), before);

    write_file(in_game("options.txt"), "fov:0.5\n");
    before = state();
    EXPECT_TRUE(failed(switch_pack(true), ErrorKind::Io));
    EXPECT_EQ(state(), before);

    // Written anew, the list is short enough to be saved; as it was, it is not.
    write_file(in_game("options.txt"), "resourcePacks:[\"file/Mossy_Stone.zip\"" + std::string(5000, ' ') + "]\n");
    EXPECT_TRUE(
        failed(switch_pack(false), ErrorKind::Io, "Не удалось восстановить настройки Minecraft: Ошибка файлов"));
}

using Shaders = AddonTest;

TEST_F(Shaders, OneOfThePlayersOwnIsOnAtATime) {
    deliver_modpack({{"shaderpacks/Server.zip", make_shader_pack("server")}});
    install("moonlit");
    install("clear-sky");

    EXPECT_THAT(apply(SelectionAction::Enable, game::addon_formats::Kind::ShaderPack, {"moonlit", "clear-sky"}),
                HasSubstr("не подходят"));
    EXPECT_EQ(run(SelectShader{"amber-dusk"}), "Сначала установите шейдер.");
    EXPECT_EQ(run(SelectShader{"shaderpacks:server.zip"}), "Шейдер управляется сборкой.");
    for (const char* id : {"moonlit", "clear-sky"})
        apply(SelectionAction::Enable, game::addon_formats::Kind::ShaderPack, {id});
    EXPECT_TRUE(item("clear-sky").enabled && !item("moonlit").enabled);
    EXPECT_EQ(apply(SelectionAction::Disable, game::addon_formats::Kind::ShaderPack, {"clear-sky"}),
              "Шейдеры отключены.");
    EXPECT_FALSE(item("clear-sky").enabled);
}

} // namespace
} // namespace appearance
