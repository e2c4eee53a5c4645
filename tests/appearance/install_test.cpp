#include "fixture.h"

#include "appearance/journal.h"
#include "support/wait.h"

#include <future>

namespace appearance {
namespace {

namespace fault = sandbox::fault;

using Installing = AddonTest;

TEST_F(Installing, ASelectionOfAllKindsGoesOnAfterAFailure) {
    box.inject(server.addon("moonlit").files[0].url(), fault::Status{503});

    EXPECT_THAT(apply(SelectionAction::Install, game::addon_formats::Kind::Mod,
                      {"trail-map", "moonlit", "mossy-stone", "totem-korvash"}),
                testing::StartsWith("Установлено 3 из 4. «Лунная ночь»: Не удалось получить файл по сети: "));
    EXPECT_THAT(names_in(""), ElementsAre("mods/trail-map-1.4.jar", "mods/wayfarer-lib-2.0.jar",
                                          "resourcepacks/Mossy_Stone.zip", "resourcepacks/Totem_Korvash.zip"));
    EXPECT_EQ(read_file(in_game("resourcepacks/Mossy_Stone.zip")), catalog_file("mossy-stone"));
    EXPECT_TRUE(fs::is_empty(store.cache_dir() / "appearance-downloads"));

    for (const char* stale : {"mossy-stone", "gone"})
        EXPECT_THAT(apply(SelectionAction::Install, game::addon_formats::Kind::Mod, {"amber-dusk", stale}),
                    HasSubstr("изменились"));
    EXPECT_FALSE(item("amber-dusk").installed);
}

TEST_F(Installing, ABadDownloadLeavesNothingOfTheGroup) {
    const auto& library = server.addon("trail-map").files[1];
    const auto expect_refusal = [&](const char* message) {
        EXPECT_THAT(run(InstallEntry{"trail-map"}), HasSubstr(message));
        EXPECT_THAT(state(), IsEmpty()) << message;
    };
    const std::pair<sandbox::Fault, const char*> cases[] = {
        {fault::Redirect{library.url()}, "Не удалось получить файл по сети"},
        {fault::Drop{10}, "Не удалось получить файл по сети"},
        {fault::Status{200, library.bytes + "x"}, "Размер файла дополнения не совпадает."},
        {fault::WrongBytes{}, "Контрольная сумма дополнения не совпадает."},
    };
    for (const auto& [trouble, message] : cases) {
        box.inject(library.url(), trouble, 1);
        expect_refusal(message);
    }

    box.inject(library.url(), fault::NoLength{});
    for (const auto& body : {library.bytes + "x", library.bytes.substr(1)}) {
        box.serve(library.url(), body);
        expect_refusal("Неполная загрузка дополнения.");
    }

    server.publish({{"trail-map", "Map", "", "mod", "other", false, {{"map.jar", make_shader_pack("no mod")}}}});
    must(catalog::refresh(store.cache_dir(), {}));
    expect_refusal("не найдены метаданные мода");
}

TEST_F(Installing, NeverOverwritesWhatIsThere) {
    deliver_modpack({{"mods/swift-chunks-3.1.jar", "lost"}});
    fs::remove(in_game("mods/swift-chunks-3.1.jar"));
    for (const char* path :
         {"resourcepacks/mossy_stone.zip", "resourcepacks/totem_korvash.ZIP", "mods/Wayfarer-lib-2.0.jar"})
        write_file(in_game(path), "the player's");
    const Files before = state();

    EXPECT_EQ(run(InstallEntry{"mossy-stone"}), "Файл уже существует. Удалите или переименуйте его вручную.");
    EXPECT_THAT(run(InstallEntry{"totem-korvash"}), HasSubstr("другой ZIP с именем тотема"));
    EXPECT_EQ(run(InstallEntry{"trail-map"}), "Несовместимый существующий JAR: wayfarer-lib-2.0.jar");
    EXPECT_EQ(run(InstallEntry{"swift-chunks"}), "Сначала восстановите основной модпак.");
    EXPECT_EQ(run(InstallEntry{"unknown"}), "Для дополнения нет проверенных файлов на сервере.");
    EXPECT_EQ(state(), before);
}

TEST_F(Installing, TheBuiltInPackNeedsNoNetwork) {
    box.clear_requests();
    EXPECT_EQ(run(InstallEntry{"totem-korvash"}), "Тотем Korvash установлен.");
    EXPECT_EQ(run(InstallEntry{"totem-korvash"}), "Тотем Korvash уже установлен.");
    EXPECT_THAT(box.requests(), IsEmpty());
}

TEST_F(Installing, ASharedLibraryIsFetchedOnceAndAModOnlyOnce) {
    EXPECT_EQ(run(InstallEntry{"trail-map"}), "Дополнение и необходимые JAR установлены.");
    install("quiet-steps");

    EXPECT_EQ(box.requests(server.addon("trail-map").files[1].url()).size(), 1);
    EXPECT_EQ(must(remote_addons::read_journal(store)).groups.at("quiet-steps").files.size(), 2);
    EXPECT_THAT(run(InstallEntry{"trail-map"}), HasSubstr("Дополнение уже записано."));
}

TEST_F(Installing, JarsAreTakenBackWhenTheJournalCannotBeWritten) {
    install("swift-chunks");
    const Files before = state();

    const support::FileSizeLimit limit(fs::file_size(in_profile("appearance-managed-mods.json")));
    EXPECT_TRUE(failed(execute(store, InstallEntry{"trail-map"}), ErrorKind::Io));
    EXPECT_EQ(box.requests(server.addon("trail-map").files[1].url()).size(), 1);
    EXPECT_EQ(state(), before);
}

TEST_F(Installing, AJarThatAppearsDuringTheDownloadSurvives) {
    box.inject(server.addon("trail-map").files[1].url(), fault::Stall{});
    auto outcome = std::async(std::launch::async, [&] { return execute(store, InstallEntry{"trail-map"}); });
    ASSERT_TRUE(support::eventually([&] { return box.stalled() == 1; }));
    write_file(in_game("mods/wayfarer-lib-2.0.jar"), "the player's");
    box.release();

    EXPECT_TRUE(failed(outcome.get(), ErrorKind::Io));
    EXPECT_THAT(state(), ElementsAre(Pair("game/mods/wayfarer-lib-2.0.jar", "the player's")));
}

} // namespace
} // namespace appearance
