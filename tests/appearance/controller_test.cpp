#include "fixture.h"

#include "appearance/controller.h"
#include "game/install/manager.h"
#include "support/wait.h"

#include <mutex>

namespace appearance {
namespace {

/// The controller with the test's thread for the window's. Its retries fire only when the test says so.
class Controlling : public AddonTest, protected Host {
protected:
    const Controller::State& page() const { return controller->state(); }

    void act(std::string_view action, const std::string& value = {}) { controller->act(action, value); }

    /// Takes results until no job runs.
    void settle() {
        ASSERT_TRUE(support::eventually([&] {
            std::unique_lock lock(mutex_);
            const auto results = std::exchange(results_, {});
            lock.unlock();
            for (const auto& result : results)
                result();
            return !page().busy;
        }));
    }

    void act_and_settle(std::string_view action, const std::string& value = {}) {
        act(action, value);
        settle();
    }

    void drop_pack(const std::string& name, std::string_view content) {
        controller->import(players_file(name, make_resource_pack(content)));
    }

    void retry() {
        ASSERT_EQ(retries_.size(), 1);
        std::exchange(retries_, {}).front()();
        settle();
    }

    bool staged_copies_gone() const {
        return support::eventually([&] { return fs::is_empty(store.cache_dir() / "appearance-imports"); });
    }

    bool game_running = false;
    fs::path shown_folder = store.root();
    std::optional<fs::path> chosen_file;
    std::vector<std::string> links;
    std::vector<std::string> failed_installs;

private:
    void post_result(std::function<void()> closure) override {
        const std::scoped_lock lock(mutex_);
        results_.push_back(std::move(closure));
    }
    void run_later(std::chrono::milliseconds, std::function<void()> closure) override { retries_.push_back(closure); }
    void prepare_picture(const fs::path&) override {}
    void keep_pictures(const std::vector<fs::path>&) override {}
    bool game_files_busy() const override { return game_running; }
    std::optional<fs::path> shown_game_folder() const override { return shown_folder; }
    Result<std::optional<fs::path>> choose_file(std::string_view) override { return chosen_file; }
    void open_link(std::string_view link) override { links.emplace_back(link); }
    void report_failed_install(std::string_view message) override { failed_installs.emplace_back(message); }
    void publish_view() override {}
    void publish_state() override {}

    std::mutex mutex_;
    std::vector<std::function<void()>> results_;
    std::vector<std::function<void()>> retries_;

protected:
    std::optional<Controller> controller{std::in_place, static_cast<Host&>(*this)};
};

TEST_F(Controlling, OneJobRunsAtATimeAndASelectionMadeMeanwhileSurvives) {
    act_and_settle("refresh");
    act("apply-selection", "install");
    EXPECT_EQ(page().status, "Выберите дополнения, подходящие для этого действия.");

    act("select", "mossy-stone");
    act("apply-selection", "install");
    EXPECT_EQ(page().status, "Выполняем выбранное действие…");
    act("install", "moonlit");
    act("refresh");
    EXPECT_EQ(page().status, "Дождитесь окончания работы с игровыми файлами.");
    act("select", "featherweight");
    settle();

    EXPECT_EQ(page().status, "Установлено дополнений: 1.");
    EXPECT_THAT(names_in(""), ElementsAre("resourcepacks/Mossy_Stone.zip"));
    EXPECT_THAT(controller->view().chosen(), ElementsAre(testing::Field(&Item::id, "featherweight")));

    box.inject(server.addon("featherweight").files[0].url(), sandbox::fault::Status{500});
    act_and_settle("apply-selection", "install");
    EXPECT_THAT(failed_installs, ElementsAre(testing::StartsWith("Установлено 0 из 1.")));
    EXPECT_EQ(controller->view().chosen().size(), 1);
}

TEST_F(Controlling, ActionsOnASingleAddOnFollowTheOpenTab) {
    const std::array<const char*, 3> steps[] = {
        {"install", "mossy-stone", "ZIP установлен."},
        {"enable", "mossy-stone", "Выбор ресурспака: включён."},
        {"remove", "mossy-stone", "Выбор ресурспака: включён."},
        {"down", "mossy-stone", "Порядок ресурспаков сохранён."},
        {"disable", "mossy-stone", "Выбор ресурспака: выключен."},
        {"reset", "", "Управляемые ресурспаки отключены."},
        {"install", "moonlit", "ZIP установлен."},
        {"category", "shaders", "ZIP установлен."},
        {"enable", "moonlit", "Шейдер выбран."},
        {"shader-off", "", "Шейдеры отключены."},
        {"remove", "moonlit", "Дополнение удалено из игры. Копия сохранена в профиле."},
    };
    for (const auto& [action, value, status] : steps) {
        act_and_settle(action, value);
        EXPECT_EQ(page().status, status) << action;
    }

    act("source", "moonlit");
    act("category", "mods");
    act("select", "trail-map");
    act("mod-source");
    EXPECT_THAT(links, ElementsAre(testing::EndsWith("/moonlit"), testing::EndsWith("/trail-map")));
}

TEST_F(Controlling, ABatchOfDropsEndsBySayingHowManyWereAddedAndWhyEachOtherWasNot) {
    const std::string not_a_pack = "Выберите ZIP ресурспака с pack.mcmeta и assets в корне.";
    controller->import(players_file("bad.zip", make_shader_pack("no resource pack")));
    drop_pack("good.zip", "good");
    controller->import(players_file("worse.zip", make_shader_pack("neither")));
    controller->import(players_file("broken.zip", "?"));
    controller->import(players_file("notes.txt", "not even a ZIP"));
    drop_pack("fine.zip", "fine");
    settle();

    EXPECT_THAT(names_in("resourcepacks"), ElementsAre("fine.zip", "good.zip"));
    // A file of another type is refused as it is copied, before the others are looked into.
    EXPECT_THAT(page().status,
                testing::MatchesRegex("Добавлено 2 из 6\\. «notes\\.txt»: На эту вкладку можно перетащить только "
                                      "ZIP-файл\\. «bad\\.zip», «worse\\.zip»: " +
                                      not_a_pack + " «broken\\.zip»: .+"));
    EXPECT_FALSE(page().imports_waiting);
    EXPECT_TRUE(staged_copies_gone());

    // A file on its own says what became of it, and a batch that lost nothing says how much it added.
    drop_pack("next.zip", "next");
    settle();
    EXPECT_EQ(page().status, "ZIP установлен.");
    drop_pack("one.zip", "one");
    drop_pack("two.zip", "two");
    settle();
    EXPECT_EQ(page().status, "Добавлено файлов: 2.");
}

TEST_F(Controlling, DropsAreCopiedAtOnceAndWaitInOrderForTheGameAndTheLock) {
    game_running = true;
    act("install", "moonlit");
    for (const char* content : {"first", "second"}) {
        drop_pack("a.zip", content);
        settle();
    }
    const std::string two_wait = "Файлов в очереди: 2. Добавим их, когда завершится текущая операция.";
    EXPECT_EQ(page().line(), two_wait);
    fs::remove_all(dir / "downloads");
    retry();
    game_running = false;
    auto lock = must(game::install::lock(store));
    retry();
    EXPECT_TRUE(page().imports_waiting);
    EXPECT_THAT(state(), IsEmpty());
    EXPECT_EQ(page().line(), two_wait) << "whoever holds the lock holds the files up as the game does";

    lock.close();
    retry();
    EXPECT_EQ(read_file(in_game("resourcepacks/a.zip")), make_resource_pack("first"));
    EXPECT_EQ(page().confirm_text, "В игровом каталоге уже есть «a.zip». Заменить этот файл?");
    EXPECT_EQ(page().line(), "");

    game_running = true;
    act("replace");
    EXPECT_EQ(page().confirm_text, "");
    EXPECT_EQ(page().line(), "Файл будет добавлен, когда завершится текущая операция.");
    game_running = false;
    retry();
    EXPECT_EQ(read_file(in_game("resourcepacks/a.zip")), make_resource_pack("second"));
    EXPECT_EQ(page().line(), "Добавлено файлов: 2.");
    EXPECT_TRUE(staged_copies_gone());
}

TEST_F(Controlling, AQuestionHoldsTheViewAndTheQueueUntilItIsCancelled) {
    write_file(in_game("resourcepacks/a.zip"), "kept");
    drop_pack("a.zip", "a");
    drop_pack("b.zip", "b");
    settle();
    act("category", "mods");
    controller->refresh_if_idle();
    EXPECT_FALSE(page().busy);
    EXPECT_EQ(controller->view().tab(), game::addon_formats::Kind::ResourcePack);
    EXPECT_THAT(names_in("resourcepacks"), ElementsAre("a.zip"));

    act_and_settle("cancel");
    EXPECT_THAT(files_in(in_game("resourcepacks")),
                ElementsAre(Pair("a.zip", "kept"), Pair("b.zip", make_resource_pack("b"))));
    EXPECT_EQ(page().status, "Добавлено 1 из 2. «a.zip»: Замена отменена, прежний файл остался в игре.");
    EXPECT_TRUE(staged_copies_gone());
}

TEST_F(Controlling, AFileOnItsOwnWhoseReplacementIsCancelledIsToldSoAsInABatch) {
    write_file(in_game("resourcepacks/a.zip"), "kept");
    for (const bool dropped : {true, false}) {
        if (dropped) {
            drop_pack("a.zip", "dropped");
        } else {
            chosen_file = players_file("a.zip", make_resource_pack("chosen"));
            act("choose-zip");
        }
        settle();
        ASSERT_EQ(page().confirm_text, "В игровом каталоге уже есть «a.zip». Заменить этот файл?") << dropped;
        act_and_settle("cancel");
        EXPECT_EQ(page().line(), "Замена отменена, прежний файл остался в игре.") << dropped;
        EXPECT_THAT(page().refused, IsEmpty()) << dropped;
        EXPECT_EQ(read_file(in_game("resourcepacks/a.zip")), "kept") << dropped;
    }
    EXPECT_TRUE(staged_copies_gone());
}

TEST_F(Controlling, EveryFileOfABatchIsToldHoweverItsQuestionsWereAnsweredAndWhateverHeldThem) {
    const std::string long_name =
        "Очень_длинное_имя_архива_который_не_является_текстурпаком_а_должен_был_стать_шейдером.zip";
    for (const char* kept : {"a.zip", "b.zip", "c.zip"})
        write_file(in_game("resourcepacks") / kept, "kept");
    game_running = true;
    controller->import(players_file("notes.txt", "Купить алмазы."));
    drop_pack("a.zip", "a");
    controller->import(players_file(long_name, make_shader_pack("amber")));
    drop_pack("b.zip", "b");
    drop_pack("c.zip", "c");
    settle();
    EXPECT_EQ(page().line(), "Файлов в очереди: 4. Добавим их, когда завершится текущая операция.");

    game_running = false;
    retry();
    EXPECT_EQ(page().confirm_text, "В игровом каталоге уже есть «a.zip». Заменить этот файл?");
    act_and_settle("cancel");
    EXPECT_EQ(page().confirm_text, "В игровом каталоге уже есть «b.zip». Заменить этот файл?");
    EXPECT_EQ(page().status, "") << "the question is on the bar";
    // Confirmed while a game operation has begun, so the file waits for it.
    game_running = true;
    act("replace");
    EXPECT_EQ(page().line(), "Файлов в очереди: 2. Добавим их, когда завершится текущая операция.");
    game_running = false;
    retry();
    EXPECT_EQ(page().confirm_text, "В игровом каталоге уже есть «c.zip». Заменить этот файл?");
    act_and_settle("cancel");

    const std::string not_zip = "На эту вкладку можно перетащить только ZIP-файл.";
    const std::string kept_out = "Замена отменена, прежний файл остался в игре.";
    const std::string not_a_pack = "Выберите ZIP ресурспака с pack.mcmeta и assets в корне.";
    EXPECT_EQ(page().line(), "Добавлено 1 из 5. «notes.txt»: " + not_zip + " «a.zip», «c.zip»: " + kept_out +
                                 " «Очень_длинное_им…ть_шейдером.zip»: " + not_a_pack);
    EXPECT_THAT(page().refused, ElementsAre(RefusedFile{"notes.txt", not_zip}, RefusedFile{"a.zip", kept_out},
                                            RefusedFile{long_name, not_a_pack}, RefusedFile{"c.zip", kept_out}));
    EXPECT_EQ(page().brief, "Добавлено 1 из 5. Не добавлено файлов: 4. Нажмите, чтобы увидеть причины.");
    EXPECT_THAT(files_in(in_game("resourcepacks")),
                ElementsAre(Pair("a.zip", "kept"), Pair("b.zip", make_resource_pack("b")), Pair("c.zip", "kept")));
    EXPECT_TRUE(staged_copies_gone());

    // The list belongs to that sum alone.
    act_and_settle("refresh");
    EXPECT_THAT(page().refused, IsEmpty());
    EXPECT_EQ(page().brief, "");
}

TEST_F(Controlling, AChosenFileIsReplacedOnlyInTheFolderThatWasAskedAbout) {
    write_file(in_game("resourcepacks/a.zip"), "kept");
    chosen_file = players_file("a.zip", make_resource_pack("a"));
    act_and_settle("choose-zip");
    game_running = true;
    act("replace");
    EXPECT_NE(page().confirm_text, "");

    game_running = false;
    setenv("TAVREL_GAME_ROOT", (dir / "moved").c_str(), 1);
    const std::string moved = "Игровая папка изменилась. Выберите ZIP повторно.";
    act_and_settle("replace");
    EXPECT_EQ(page().status, moved);
    drop_pack("b.zip", "b");
    settle();
    EXPECT_EQ(page().status, moved);
    EXPECT_THAT(state(), ElementsAre(Pair("game/resourcepacks/a.zip", "kept")));
    EXPECT_FALSE(fs::exists(dir / "moved"));
}

TEST_F(Controlling, AGameOperationThatEndsDoesNotSwallowAConfirmedRemoval) {
    act_and_settle("install", "mossy-stone");
    act("catalog-view", "installed");
    act("select", "mossy-stone");
    controller->set_remove_confirm(true);
    controller->refresh_if_idle();
    act_and_settle("apply-selection", "remove");
    EXPECT_THAT(names_in("resourcepacks"), IsEmpty());
}

TEST_F(Controlling, AConfirmedRemovalThatCannotRunNowSaysSo) {
    const std::pair<const char*, std::function<void()>> obstacles[] = {
        {"the add-ons' own work", [&] { act("refresh"); }},
        {"the game", [&] { game_running = true; }},
    };
    act_and_settle("install", "mossy-stone");
    act("catalog-view", "installed");
    act("select", "mossy-stone");
    for (const auto& [obstacle, occupy] : obstacles) {
        controller->set_remove_confirm(true);
        occupy();
        act("apply-selection", "remove");
        controller->set_remove_confirm(false);
        EXPECT_EQ(page().status, "Дождитесь завершения текущей операции.") << obstacle;
        settle();
        game_running = false;
        EXPECT_THAT(names_in("resourcepacks"), ElementsAre("Mossy_Stone.zip")) << obstacle;
    }
    act_and_settle("apply-selection", "remove");
    EXPECT_THAT(names_in("resourcepacks"), IsEmpty()) << "the selection is still there to be removed";
}

TEST_F(Controlling, ARefreshThatNobodyAskedForKeepsTheLastResult) {
    act_and_settle("install", "mossy-stone");
    act_and_settle("enable", "mossy-stone");
    const std::string result = page().status;
    controller->refresh_if_idle();
    EXPECT_TRUE(page().busy);
    EXPECT_EQ(page().status, result);
    settle();
    EXPECT_EQ(page().status, result);

    act_and_settle("refresh");
    EXPECT_EQ(page().status, "");
}

TEST_F(Controlling, ClosingEndsADownloadAndLeavesNothingBehind) {
    box.inject(server.addon("trail-map").files[1].url(), sandbox::fault::Stall{10});
    act("install", "trail-map");
    ASSERT_TRUE(support::eventually([&] { return box.stalled() == 1; }));
    controller.reset();
    EXPECT_THAT(state(), IsEmpty());
}

TEST(CardPictures, AreNoLongerPreparedOnceTheWorkIsCancelled) {
    std::vector<Card> cards(4);
    cards[0].picture = "a.png";
    cards[2].picture = "b.png";
    cards[3].picture = "c.png";
    const game::Cancel closing;
    std::vector<fs::path> prepared;
    prepare_pictures(
        cards,
        [&](const fs::path& file) {
            prepared.push_back(file);
            if (prepared.size() == 2)
                closing.request(game::CancelMode::Shutdown);
        },
        closing);
    EXPECT_THAT(prepared, ElementsAre("a.png", "b.png"));
}

} // namespace
} // namespace appearance
