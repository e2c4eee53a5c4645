#include "base/deployment.h"
#include "game/java/managed.h"
#include "game/process/identity.h"
#include "sandbox/services/game_publisher.h"
#include "sandbox/services/java_vendor.h"
#include "sandbox/services/loader_repository.h"
#include "support/accessibility/bus.h"
#include "support/results.h"
#include "support/wait.h"
#include "support/window/sandbox_harness.h"

#include <fmt/format.h>

#include <csignal>

namespace {

using namespace support;
using testing::AllOf;
using testing::Contains;
using testing::Not;
using State = ui::GameModel::State;
using Action = ui::GameModel::Action;
namespace fault = sandbox::fault;

constexpr std::pair<int, int> sizes[] = {{1200, 700}, {1000, 600}};

QStringList names_of(const std::vector<Named>& heard) {
    QStringList names;
    for (const Named& named : heard)
        names << named.name;
    return names;
}

std::string describe(const QRect& box) {
    return fmt::format("{}×{} at ({}, {})", box.width(), box.height(), box.x(), box.y());
}

/// Whether each of `names` is heard, and drawn within the window: neither past its edge nor cut by it.
testing::AssertionResult shown_whole(const std::vector<Named>& heard, const QStringList& names) {
    const auto window = std::ranges::find(heard, QString("frame"), &Named::role);
    if (window == heard.end())
        return testing::AssertionFailure() << "no window on the bus";
    for (const QString& name : names) {
        const auto found = std::ranges::find(heard, name, &Named::name);
        if (found == heard.end())
            return testing::AssertionFailure()
                   << "no «" << name.toStdString() << "» among: " << names_of(heard).join(" | ").toStdString();
        if (!window->extents.contains(found->extents))
            return testing::AssertionFailure() << "«" << name.toStdString() << "», " << describe(found->extents)
                                               << ", runs past the window, " << describe(window->extents);
    }
    return testing::AssertionSuccess();
}

class Home : public SandboxWindowTest {
protected:
    void SetUp() override {
        box.add<sandbox::GamePublisher>();
        box.add<sandbox::LoaderRepository>();
        box.add<sandbox::JavaVendor>();
        sign_in();
        ASSERT_TRUE(rests_in(State::NotInstalled));
    }

    ui::GameModel& game() { return launcher().game; }

    testing::AssertionResult rests_in(State state) {
        if (wait_until([&] { return !game().game_busy(); }) && game().game_state() == state)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << texts().join(" | ").toStdString();
    }

    void begin_install() {
        click("Установить");
        click("confirm_install_folder");
    }

    void install() {
        begin_install();
        ASSERT_TRUE(rests_in(State::Ready));
    }

    /// Reads the bus as another program would, from a thread of its own, while this one goes on drawing and answering.
    /// `read` is given the window's object.
    template <class Read>
    auto over_the_bus(Read read) {
        settle();
        std::invoke_result_t<Read&, AccessibilityBus&, const Node&> heard{};
        aside([&] {
            AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            heard = read(bus, bus.own_tree());
        });
        return heard;
    }

    /// The window as a screen reader hears it.
    std::vector<Named> heard() {
        return over_the_bus([](AccessibilityBus& bus, const Node& window) { return bus.named(window); });
    }

    /// Starts a background check that goes no further until the sandbox releases it.
    void hold_poll() {
        box.inject(deployment::manifest_url, fault::Stall{}, 1);
        game().poll_pack();
        ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
        ASSERT_TRUE(game().game_checking());
    }
};

TEST_F(Home, TheChooserCanBeLeftAndComesBackWithTheReasonForABadFolder) {
    click("Установить");
    EXPECT_TRUE(appears("Выбор папки установки"));
    EXPECT_EQ(focused(), "Изменить");
    EXPECT_EQ(rect_of("confirm_install_folder"), QRectF(806, 384, 112, 40));
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears("Выбор папки установки"));

    const TempDir place;
    fs::create_directory(place / "gone");
    click("Установить");
    answer_panel(place / "gone");
    click("Изменить");
    EXPECT_TRUE(appears(QString::fromStdString(place / "gone")));
    fs::remove(place / "gone");
    write_file(place / "gone", "a file took its place");

    click("confirm_install_folder");
    EXPECT_TRUE(rests_in(State::NotInstalled));
    EXPECT_NE(game().install_folder_error(), "");
    EXPECT_TRUE(appears(game().install_folder_error()));
    EXPECT_FALSE(launcher().shell.dialog_open());
    screenshot("home-chooser-error");
}

TEST_F(Home, TheChooserGivesTheKeyboardBackToTheButtonThatOpenedIt) {
    for (const bool by_key : {true, false}) {
        if (by_key) {
            tab_to("Установить");
            press(Qt::Key_Return);
        } else {
            click("Установить");
        }
        ASSERT_TRUE(appears("Выбор папки установки")) << by_key;
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears("Выбор папки установки")) << by_key;
        EXPECT_EQ(focused(), "Установить") << by_key;
        EXPECT_EQ(item("main_button").property("focus_visible").toBool(), by_key) << "the ring shows as it did";
        screenshot(by_key ? "home-chooser-escaped-by-key" : "home-chooser-escaped");
    }
}

TEST_F(Home, AFileDroppedOnTheChooserIsToldAboveItAndTheNoticeGoesAloneWithItsOk) {
    const TempDir place;
    write_file(place / "Pack.zip", "a pack of the player's");
    const QString refused = "Файл не принят: сначала закройте это окно, затем перетащите его ещё раз.";
    for (const auto& [width, height] : sizes) {
        resize(width, height);
        click("Установить");
        ASSERT_TRUE(appears("Выбор папки установки"));
        // The file comes from another program, which has the keyboard while the file is dragged from it.
        take_keyboard_away();
        EXPECT_FALSE(drop_files("Изменить", {place / "Pack.zip"}, file_manager));
        take_keyboard_back();
        EXPECT_TRUE(appears(refused));
        EXPECT_EQ(focused(), "Изменить");
        EXPECT_FALSE(item("Изменить").property("focus_visible").toBool()) << "nor did the keyboard ask for a ring";
        screenshot(QString("home-chooser-drop-refused-%1").arg(width));

        click("OK");
        EXPECT_TRUE(disappears(refused));
        EXPECT_TRUE(appears("Выбор папки установки")) << "the OK is the notice's alone";
        EXPECT_TRUE(fs::exists(place / "Pack.zip"));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears("Выбор папки установки"));
    }
}

// Dragged from another program over the display, as from a file manager, the file is turned away by the answer that
// that program reads in the protocol, whatever it asks for.
TEST_F(Home, AFileDraggedFromAnotherProgramOntoTheChooserIsTurnedAwayAndStaysThere) {
    const TempDir place;
    write_file(place / "Pack.zip", "a pack of the player's");
    click("Установить");
    ASSERT_TRUE(appears("Выбор папки установки"));
    for (const DragSource source : {file_manager, copier, mover}) {
        for (const QString& name : {QString("Выбор папки установки"), QString("Изменить")}) {
            EXPECT_FALSE(drop_from_program(name, place / "Pack.zip", source)) << name.toStdString();
            EXPECT_TRUE(fs::exists(place / "Pack.zip")) << name.toStdString();
        }
    }
    EXPECT_TRUE(appears("Файл не принят: сначала закройте это окно, затем перетащите его ещё раз."));
    EXPECT_TRUE(appears("Выбор папки установки"));
}

TEST_F(Home, AnInstallationCanBeStoppedOrCutShortByQuittingAndThenGoesOn) {
    // Cut short and then held, the download of Java is resumed after a pause, and so is shown part done.
    box.inject(sandbox::JavaVendor::storage_url, fault::Drop{1000}, 1);
    box.inject(sandbox::JavaVendor::storage_url, fault::Stall{1});
    begin_install();
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    game().game_action(Action::Verify);
    EXPECT_TRUE(appears("Дождитесь завершения текущей операции."));
    click("Остановить");
    EXPECT_TRUE(rests_in(State::Paused));
    EXPECT_FALSE(launcher().shell.dialog_open());

    box.clear_faults();
    box.inject(std::string(deployment::assets_url) + "/*", fault::Stall{});
    click("Продолжить");
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 1; }));
    screenshot("home-installing");
    stop();
    box.clear_faults();

    start();
    ASSERT_TRUE(gets_signed_in());
    ASSERT_TRUE(rests_in(State::Paused));
    EXPECT_THAT(game().pack_status().toStdString(), testing::HasSubstr("Нажмите «Установить»"));
    EXPECT_FALSE(texts().join(" ").contains("Нажмите")) << "the button reads «Продолжить»";
    click("Продолжить");
    EXPECT_TRUE(rests_in(State::Ready));
}

TEST_F(Home, DamageOutlastsAQuietPollAndTheMainButtonRepairsIt) {
    install();
    const auto store = must(game::profile::Store::user());
    write_file(store.assets_dir() / must(store.load()).installation->assets.front().path, "damaged");
    game().game_action(Action::Verify);
    EXPECT_TRUE(rests_in(State::Failed));
    EXPECT_EQ(launcher().shell.current_page(), ui::ShellModel::Page::Settings);

    game().poll_pack();
    EXPECT_TRUE(rests_in(State::Failed));
    EXPECT_EQ(game().pack_status(), "") << "the pack is current, but the client is not";

    click("Главная");
    click("Восстановить");
    EXPECT_TRUE(rests_in(State::Ready));
}

TEST_F(Home, AClientFoundDamagedIsNotCalledReadyUntilACheckOfItPasses) {
    install();
    const auto store = must(game::profile::Store::user());
    fs::remove_all(store.assets_dir() / "objects");
    write_file(store.game_dir() / "mods/windmills-1.0.jar", "changed");
    click("Настройки");
    click("Целостность");
    ASSERT_TRUE(rests_in(State::Failed));
    const QString reason = launcher().shell.status_text();
    ASSERT_TRUE(reason.startsWith("Требуется восстановление файла: objects/")) << reason.toStdString();

    // The poll fetches the changed mod again, and so checks the pack alone.
    game().poll_pack();
    EXPECT_TRUE(rests_in(State::Failed));
    EXPECT_TRUE(appears(reason));
    EXPECT_FALSE(texts().join(" ").contains("установлена и проверена")) << texts().join(" | ").toStdString();

    // The search for updates answers, and the repair that the client still needs stays on offer. The answer is
    // asked for in the smaller window, where it grows the card past the edge, and must be seen without a scroll.
    resize(1000, 600);
    click("Обновить");
    EXPECT_TRUE(rests_in(State::Failed));
    const QString answer = "Обновления проверены, но клиент всё ещё нужно восстановить: нажмите «Восстановить» на "
                           "главной. " +
                           reason;
    EXPECT_EQ(launcher().shell.status_text(), answer);
    EXPECT_FALSE(texts().join(" ").contains("актуальна")) << texts().join(" | ").toStdString();
    for (const auto& [width, height] : {sizes[1], sizes[0]}) {
        resize(width, height);
        EXPECT_TRUE(shown_whole(heard(), {"Не удалось завершить операцию", answer}));
        screenshot(QString("settings-client-damaged-%1").arg(width));
    }

    click("Главная");
    for (const auto& [width, height] : sizes) {
        resize(width, height);
        EXPECT_TRUE(shown_whole(heard(), {"Не удалось завершить операцию", "Восстановить"}));
        screenshot(QString("home-client-damaged-%1").arg(width));
    }
    click("Восстановить");
    EXPECT_TRUE(rests_in(State::Ready));
    EXPECT_TRUE(appears("Играть"));
}

TEST_F(Home, ACheckWithNoClientSaysItIsNotInstalled) {
    // On a first start, and after a move from an installed client to an empty folder.
    const QString prepared = "Подготовлена сборка 1.0.0. Нажмите «Установить» для первоначальной загрузки.";
    const TempDir empty;
    for (const bool moved : {false, true}) {
        SCOPED_TRACE(moved ? "moved to an empty folder" : "first start");
        if (moved)
            install();
        click("Настройки");
        if (moved) {
            answer_panel(empty.path());
            click("Выбрать папку клиента");
            ASSERT_TRUE(rests_in(State::NotInstalled));
        }
        click("Целостность");
        ASSERT_TRUE(rests_in(State::NotInstalled));
        EXPECT_FALSE(launcher().shell.dialog_open());
        for (const auto& [width, height] : sizes) {
            resize(width, height);
            hover("Клиент ещё не установлен.");
            const auto settings = heard();
            EXPECT_TRUE(shown_whole(settings, {"Клиент не установлен", "Клиент ещё не установлен."}));
            EXPECT_THAT(names_of(settings), Not(Contains("Не удалось завершить операцию")));
            if (!moved)
                screenshot(QString("settings-check-without-client-%1").arg(width));
        }

        click("Главная");
        for (const auto& [width, height] : sizes) {
            resize(width, height);
            const auto home = heard();
            EXPECT_TRUE(shown_whole(home, {"Клиент не установлен", prepared, "Установить"}));
            EXPECT_THAT(names_of(home),
                        AllOf(Not(Contains("Повторить")), Not(Contains("Не удалось завершить операцию"))));
            if (!moved)
                screenshot(QString("home-check-without-client-%1").arg(width));
        }
        resize(1200, 700);
        click("Установить");
        EXPECT_TRUE(appears("Выбор папки установки"));
        press(Qt::Key_Escape);
        ASSERT_TRUE(disappears("Выбор папки установки"));
    }
}

TEST_F(Home, PlayOnABrokenClientShowsTheClientCardWithTheReason) {
    install();
    const auto store = must(game::profile::Store::user());
    for (const auto& [width, height] : sizes) {
        SCOPED_TRACE(width);
        resize(width, height);
        fs::remove_all(store.assets_dir() / "objects");
        click("Играть");
        ASSERT_TRUE(rests_in(State::Failed));
        EXPECT_EQ(launcher().shell.current_page(), ui::ShellModel::Page::Settings);
        const QString reason = launcher().shell.status_text();
        EXPECT_TRUE(reason.startsWith("Требуется восстановление файла: objects/")) << reason.toStdString();
        EXPECT_TRUE(shown_whole(heard(), {"Игровой клиент", reason, "Целостность", "Обновить"}));
        screenshot(QString("settings-play-damaged-%1").arg(width));

        click("Главная");
        click("Восстановить");
        ASSERT_TRUE(rests_in(State::Ready));
    }
}

TEST_F(Home, APollShowsItselfOnlyWhenItHasAPackToFetch) {
    install();
    const QString ready = game().game_status();
    box.inject(deployment::manifest_url, fault::Status{404}, 1);
    game().poll_pack();
    EXPECT_EQ(game().game_status(), ready);
    EXPECT_TRUE(rests_in(State::Ready));
    EXPECT_FALSE(launcher().shell.dialog_open());

    auto release = sandbox::Modpack::first_release();
    release.version = "1.0.1";
    release.put({"config/new.toml", "fresh = true", "preserve"});
    modpack.publish(release);
    box.inject(sandbox::Modpack::file_url(release, release.file("config/new.toml")), fault::Stall{}, 1);
    game().poll_pack();
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    EXPECT_TRUE(appears("Остановить"));
    EXPECT_FALSE(game().game_checking());
    box.release();
    EXPECT_TRUE(rests_in(State::Ready));
    EXPECT_TRUE(game().game_status().startsWith("Сборка 1.0.1"));
}

TEST_F(Home, AScreenReaderHearsHowFarTheWorkHasGot) {
    // Cut short and then held, the download of Java is resumed after a pause, and so is shown part done.
    box.inject(sandbox::JavaVendor::storage_url, fault::Drop{1000}, 1);
    box.inject(sandbox::JavaVendor::storage_url, fault::Stall{1});
    begin_install();
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0 && game().game_progress() > 0; }));
    const double shown = game().game_progress();
    screenshot("home-progress");

    struct Heard {
        QString name;
        std::optional<AccessibleValue> value;
    };
    const auto bar = over_the_bus([](AccessibilityBus& bus, const Node& window) -> std::optional<Heard> {
        std::optional<Node> bar;
        if (!eventually([&] { return (bar = bus.find_role(window, "progress bar")).has_value(); }))
            return std::nullopt;
        return Heard{bus.name(*bar), bus.value(*bar)};
    });
    ASSERT_TRUE(bar) << "no progress bar on the bus";
    EXPECT_EQ(bar->name, game().game_status());
    EXPECT_EQ(bar->value, (AccessibleValue{shown, 0, 1}));
    box.release();
}

TEST_F(Home, AFolderPickedDuringAPollWaitsItsTurn) {
    const TempDir other;
    const auto folder = QString::fromStdString(other.path());
    hold_poll();
    game().game_select_root(folder);
    EXPECT_TRUE(appears("Операция начнётся после проверки обновлений…"));
    box.release();
    EXPECT_TRUE(rests_in(State::NotInstalled));
    EXPECT_EQ(game().game_folder(), folder);
}

TEST_F(Home, ACheckTellsTheJavaThatItUnpackedAgain) {
    install();
    const auto store = must(game::profile::Store::user());
    write_file(game::java::read_managed_receipt(store).value().runtime.java, "#!/bin/sh\nexit 1\n");
    const QString answer = "Управляемая Java 21 ARM64 была повреждена и распакована заново. Остальные управляемые "
                           "игровые файлы прошли проверку.";
    click("Настройки");
    click("Целостность");
    ASSERT_TRUE(rests_in(State::Ready));
    for (const auto& [width, height] : sizes) {
        resize(width, height);
        hover(answer);
        EXPECT_TRUE(shown_whole(heard(), {answer})) << width;
        screenshot(QString("settings-java-restored-%1").arg(width));
    }
}

TEST_F(Home, AFailedStartIsToldOnceThePlayerHasSignedIn) {
    launcher().auth.sign_out();
    ASSERT_TRUE(appears("Вы вышли из аккаунта."));
    stop();
    const auto store = must(game::profile::Store::user());
    write_file(store.profile_path(), "{");
    start();
    ASSERT_TRUE(rests_in(State::Failed));
    const QString reason = launcher().shell.status_text();
    ASSERT_FALSE(reason.isEmpty());

    sign_in();
    EXPECT_TRUE(appears(reason));
    EXPECT_TRUE(appears("Не удалось завершить операцию"));
    EXPECT_TRUE(wait_until([&] { return focused() == "Понятно"; })) << "the keyboard is on " << focused().toStdString();
    for (const auto& [width, height] : sizes) {
        resize(width, height);
        screenshot(QString("home-start-failed-%1").arg(width));
    }
}

TEST_F(Home, WhileTheGameRunsTheBarTellsOfItAlone) {
    install();
    ASSERT_TRUE(game().pack_status().contains("Готово к игре.")) << game().pack_status().toStdString();
    click("Играть");
    ASSERT_TRUE(appears("Игра запущена"));
    const auto running = must(game::process::attached(must(game::profile::Store::user()).root()));
    ASSERT_TRUE(running);
    // The game outlives the launcher, and so the test, unless it is ended.
    const struct EndGame {
        pid_t pid;
        ~EndGame() { kill(pid, SIGKILL); }
    } end_game{running->pid};
    for (const auto& [width, height] : sizes) {
        resize(width, height);
        EXPECT_TRUE(shown_whole(heard(), {"Minecraft запущен", QString("PID %1").arg(running->pid)})) << width;
        EXPECT_FALSE(texts().join(" ").contains("Готово к игре.")) << texts().join(" | ").toStdString();
        screenshot(QString("home-game-running-%1").arg(width));
    }
}

TEST_F(Home, ARefusedPermitIsExplainedAndPlayStaysOnOffer) {
    install();
    box.inject(sandbox::AccountService::address("/v1/game/permit"), fault::Drop{});
    click("Играть");
    EXPECT_TRUE(appears("Сервер авторизации недоступен"));
    EXPECT_TRUE(rests_in(State::Ready));
}

} // namespace
