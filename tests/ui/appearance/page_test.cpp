#include "base/deployment.h"
#include "sandbox/archives.h"
#include "sandbox/services/addon_catalog.h"
#include "support/accessibility/bus.h"
#include "support/window/harness.h"
#include "ui/core/convert.h"

#include <QGuiApplication>

namespace ui {
namespace {

namespace fs = std::filesystem;

class AddonsPage : public support::WindowTest {
protected:
    void SetUp() override {
        start();
        open_page();
    }

    void open_page() {
        click("Дополнения");
        ASSERT_TRUE(idle());
        hover("appearance_status");
        settle();
    }

    AppearanceModel& model() { return launcher().appearance; }
    fs::path game_dir() { return to_path(launcher().game.game_folder()) / "profiles/main/game"; }
    bool idle() {
        return wait_until([&] { return !model().busy(); });
    }
    /// Waits until the strip under the cards says it.
    bool says(const QString& status) {
        return wait_until([&] { return model().appearance_status() == status && !model().busy(); }) && appears(status);
    }

    QQuickItem& list() { return item("card_list"); }
    double scrolled() { return list().property("contentY").toDouble(); }
    void scroll_down() {
        // The list takes the wheel only once its cards reach past its end.
        ASSERT_TRUE(wait_until([&] { return !list().property("atYEnd").toBool(); }));
        const QPoint point = rect_of("card_list").center().toPoint();
        QWheelEvent wheel(point, window().mapToGlobal(point), {}, {0, -360}, {}, {}, Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(&window(), &wheel);
        ASSERT_TRUE(wait_until([&] { return !list().property("moving").toBool(); }));
        settle();
    }
    bool ticked(const QString& name) { return item(name).property("ticked").toBool(); }

    /// Where a screen reader finds each of these names in the window, on an object of that role when one is given;
    /// empty for one that it does not find.
    std::vector<QRect> heard_at(const QStringList& names, const QString& role = {}) {
        std::vector<QRect> places;
        const QPoint origin = window().mapToGlobal(QPoint(0, 0));
        aside([&] {
            support::AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            const support::Node tree = bus.own_tree();
            for (const QString& name : names) {
                const auto found = bus.find_name(tree, name, role);
                places.push_back(found ? bus.extents(*found).translated(-origin) : QRect());
            }
        });
        return places;
    }
    /// What a screen reader is told has the keyboard focus.
    QStringList heard_focused() {
        QStringList names;
        aside([&] {
            support::AccessibilityBus bus(std::getenv("DBUS_SESSION_BUS_ADDRESS"));
            names = bus.focused(bus.own_tree());
        });
        return names;
    }
    /// Waits until the focus is on the control of that name, as a screen reader hears it; the list around a card
    /// that has it has it too.
    testing::AssertionResult focus_on(const QString& name) {
        QStringList heard;
        if (wait_until([&] { return !(heard = heard_focused()).isEmpty() && heard.back() == name; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the focus is on «" << heard.join("», «").toStdString() << "»";
    }
    /// Whether the text drawn by the item of that name stays within it.
    bool drawn_inside(const QString& name) {
        const QQuickItem& text = item(name);
        return !text.property("truncated").toBool() && text.property("contentWidth").toDouble() <= text.width() &&
               text.property("contentHeight").toDouble() <= text.height();
    }

    fs::path file(const std::string& name, const std::string& bytes) {
        support::write_file(dir / name, bytes);
        return dir / name;
    }

    support::TempDir dir;
    sandbox::AddonCatalog& server = box.add<sandbox::AddonCatalog>();
};

TEST_F(AddonsPage, EachTabHasItsCardsAndFiltersAtBothWindowSizes) {
    EXPECT_EQ(rect_of("addon_cards"), QRectF(120, 152, 720, 484));
    EXPECT_EQ(rect_of("Поиск"), QRectF(876, 152, 222, 40));
    EXPECT_EQ(rect_of("Установить"), QRectF(864, 588, 272, 48));
    const QStringList resource_filters{"Рекомендованные", "Текстуры", "Анимации", "Оптимизация"};
    for (const QString& filter : resource_filters)
        EXPECT_TRUE(find(filter)) << filter.toStdString();
    EXPECT_FALSE(find("VR"));
    screenshot("addons");
    tab_to("Шейдеры");
    screenshot("addons_tab_focus");

    click("Моды");
    EXPECT_TRUE(appears("Карта странника"));
    EXPECT_TRUE(appears("VR"));
    EXPECT_FALSE(find("Текстуры"));
    EXPECT_LT(rect_of("Оптимизация").y(), rect_of("VR").y());
    screenshot("addons_mods");

    resize(1000, 600);
    click("Шейдеры");
    EXPECT_TRUE(appears("Amber Dusk"));
    EXPECT_EQ(rect_of("addon_cards"), QRectF(120, 152, 520, 384));
    for (const QString& filter : resource_filters.mid(1))
        EXPECT_FALSE(find(filter)) << filter.toStdString();
    screenshot("addons_small");

    scroll_down();
    EXPECT_TRUE(appears("Загрузить шейдер"));
    EXPECT_TRUE(appears("Перетащите ZIP-файл"));
    screenshot("addons_small_end");
}

TEST_F(AddonsPage, TheSearchNarrowsTheCardsAndOutlivesThePage) {
    type("Поиск", "фонари");
    EXPECT_TRUE(disappears("Замшелый камень"));
    EXPECT_TRUE(appears("Тёплые фонари"));
    screenshot("addons_search");

    click("Главная");
    open_page();
    EXPECT_EQ(item("Поиск").property("text"), "фонари");
    EXPECT_FALSE(find("Замшелый камень"));

    type("Поиск", "");
    EXPECT_TRUE(appears("Замшелый камень"));
}

TEST_F(AddonsPage, SelectingKeepsTheListWhereItIsAndFiltersStartItFromTheTop) {
    resize(1000, 600);
    scroll_down();
    const double position = scrolled();
    ASSERT_GT(position, 0);

    click_at(rect_of("Старые сундуки").center().toPoint());
    EXPECT_TRUE(wait_until([&] { return ticked("Старые сундуки"); }));
    EXPECT_EQ(scrolled(), position);
    // The button waits while the page is busy, as during a quiet refresh of the list.
    EXPECT_TRUE(wait_until([&] { return item("Установить").isEnabled(); }));

    // By keyboard alone, on the toggle of a card that is mostly out of sight, which the list brings in.
    tab_to("Тёплые фонари");
    const double revealed = scrolled();
    EXPECT_LT(revealed, position);
    press(Qt::Key_Space);
    EXPECT_TRUE(wait_until([&] { return ticked("Тёплые фонари"); }));
    EXPECT_EQ(scrolled(), revealed);

    click("Рекомендованные");
    EXPECT_TRUE(wait_until([&] { return ticked("Рекомендованные"); }));
    EXPECT_EQ(scrolled(), 0);
    EXPECT_FALSE(find("Старые сундуки"));
    EXPECT_TRUE(ticked("Тёплые фонари"));
    // The card that had the keyboard has gone with the filter: a control of the new list has it, and shows it.
    const auto in_list = [&](QQuickItem* control) {
        while (control && control != &list())
            control = control->parentItem();
        return control != nullptr;
    };
    EXPECT_TRUE(wait_until([&] {
        QQuickItem* control = window().activeFocusItem();
        return in_list(control) && !focused().isEmpty() && control->property("focus_visible").toBool();
    })) << "the keyboard is on «"
        << focused().toStdString() << "»";
    screenshot("addons_filtered_keyboard_small");
}

TEST_F(AddonsPage, APackIsInstalledFromTheCatalogEnabledAndRemovedThroughTheBar) {
    EXPECT_FALSE(item("Установить").isEnabled());
    click("Замшелый камень");
    click("Установить");
    EXPECT_TRUE(says("Установлено дополнений: 1."));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Mossy_Stone.zip"));

    click("Установленные");
    EXPECT_TRUE(appears("Замшелый камень"));
    EXPECT_TRUE(appears("Отключен"));
    click("Замшелый камень");
    click("Включить");
    EXPECT_TRUE(says("Включено ресурспаков: 1."));
    EXPECT_TRUE(appears("Включен"));
    click("Замшелый камень");
    EXPECT_TRUE(appears("Отключить"));
    screenshot("addons_installed");

    click("Удалить");
    EXPECT_TRUE(appears("Удалить выбранные дополнения из игрового каталога? Копии останутся в профиле."));
    EXPECT_TRUE(launcher().appearance.appearance_remove_confirm());
    screenshot("addons_remove");
    // The keyboard stays in the bar as well as the pointer.
    for (int presses = 0; presses < 6; ++presses) {
        press(Qt::Key_Tab);
        EXPECT_THAT(focused().toStdString(), testing::AnyOf("Отмена", "Удалить"));
    }
    EXPECT_FALSE(item("Текстурпаки").isEnabled());
    click("Отмена");
    EXPECT_TRUE(disappears("Отмена"));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Mossy_Stone.zip"));

    click("Удалить");
    tab_to("Удалить");
    press(Qt::Key_Return);
    EXPECT_TRUE(says("Удалено архивов: 1. Копии сохранены в профиле."));
    EXPECT_FALSE(fs::exists(game_dir() / "resourcepacks/Mossy_Stone.zip"));
    EXPECT_FALSE(find("Замшелый камень"));
}

TEST_F(AddonsPage, AResultOutlastsAPollAndARemovalThatMustWaitSaysSo) {
    const QString wait = "Дождитесь завершения текущей операции.";
    const fs::path pack = game_dir() / "resourcepacks/Mossy_Stone.zip";
    click("Замшелый камень");
    click("Установить");
    ASSERT_TRUE(says("Установлено дополнений: 1."));
    click("Установленные");
    click("Замшелый камень");
    click("Включить");
    ASSERT_TRUE(says("Включено ресурспаков: 1."));

    const auto refreshes = [&] { return box.requests(deployment::catalog_url).size(); };
    const std::size_t before = refreshes();
    launcher().game.poll_pack();
    ASSERT_TRUE(wait_until([&] { return refreshes() > before && !launcher().game.game_busy() && !model().busy(); }));
    EXPECT_TRUE(says("Включено ресурспаков: 1."));
    screenshot("addons_after_poll");

    // An operation on the game's files that begins while the bar is open, as a poll that finds a new pack does.
    click("Замшелый камень");
    click("Удалить");
    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    launcher().game.game_action(GameModel::Action::Updates);
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    click("Удалить");
    EXPECT_EQ(model().appearance_status(), wait);
    EXPECT_TRUE(appears(wait));
    EXPECT_TRUE(fs::exists(pack));
    resize(1000, 600);
    screenshot("addons_remove_waits");

    box.release();
    ASSERT_TRUE(wait_until([&] { return !launcher().game.game_busy() && !model().busy(); }));
    EXPECT_TRUE(says(wait));
    click("Удалить");
    click("Удалить");
    EXPECT_TRUE(says("Удалено архивов: 1. Копии сохранены в профиле."));
    EXPECT_FALSE(fs::exists(pack));
}

TEST_F(AddonsPage, TheCardsTakeTheTabsOwnFilesAndAskBeforeReplacingOne) {
    const fs::path pack = file("Own.zip", sandbox::make_resource_pack("own"));
    const fs::path mod = file("own.jar", sandbox::make_mod("own"));

    EXPECT_TRUE(drag_files("addon_cards", {pack}));
    EXPECT_TRUE(item("addon_cards").property("drop_lit").toBool());
    screenshot("addons_drag");
    cancel_drag();
    EXPECT_FALSE(item("addon_cards").property("drop_lit").toBool());
    EXPECT_TRUE(drag_files("addon_cards", {mod}));
    EXPECT_FALSE(item("addon_cards").property("drop_lit").toBool());

    drop_files("addon_cards", {mod});
    EXPECT_TRUE(appears("На эту вкладку можно перетащить только ZIP-файл."));
    drop_files("addon_cards", {pack});
    EXPECT_TRUE(wait_until([&] { return fs::exists(game_dir() / "resourcepacks/Own.zip"); }));
    ASSERT_TRUE(idle());

    answer_panel(pack);
    click("Загрузить текстурпак");
    EXPECT_EQ(panel_title(), "Выберите ZIP");
    EXPECT_TRUE(appears("В игровом каталоге уже есть «Own.zip». Заменить этот файл?"));
    drop_files("addon_cards", {pack});
    EXPECT_FALSE(item("addon_cards").property("drop_lit").toBool());
    EXPECT_FALSE(model().appearance_imports_waiting()) << "the bar keeps the files from the cards";
    click("Заменить");
    EXPECT_TRUE(disappears("Заменить"));
    ASSERT_TRUE(idle());
    EXPECT_FALSE(model().appearance_status().isEmpty());
    EXPECT_TRUE(appears(model().appearance_status()));

    click("Моды");
    EXPECT_TRUE(appears("Загрузить мод"));
    EXPECT_TRUE(appears("Перетащите JAR-файл"));
    drop_files("addon_cards", {mod});
    EXPECT_TRUE(wait_until([&] { return fs::exists(game_dir() / "mods/own.jar"); }));
}

// Whatever the source asks for, the window takes a copy or nothing, so that the player's file stays where it was.
TEST_F(AddonsPage, FilesAreTakenAsCopiesOrNotAtAllWhateverTheirSourceAsksFor) {
    const QString question = "В игровом каталоге уже есть «Own.zip». Заменить этот файл?";
    const fs::path pack = file("Own.zip", sandbox::make_resource_pack("own"));
    EXPECT_TRUE(drop_files("addon_cards", {pack}, file_manager));
    EXPECT_TRUE(wait_until([&] { return fs::exists(game_dir() / "resourcepacks/Own.zip"); }));
    ASSERT_TRUE(idle());
    const fs::path other = file("Other.zip", sandbox::make_resource_pack("other"));
    EXPECT_FALSE(drag_files("addon_cards", {other}, mover)) << "a source that cannot copy is turned away";
    cancel_drag();

    // The dimmed page and the question's card turn them away, the move of the card's label and of the page alike.
    answer_panel(pack);
    click("Загрузить текстурпак");
    ASSERT_TRUE(appears(question));
    for (const support::DragSource source : {file_manager, mover}) {
        for (const QString& place : {QString("addon_cards"), question, QString("Заменить")}) {
            EXPECT_FALSE(drop_files(place, {other}, source)) << place.toStdString();
            cancel_drag();
        }
    }
    EXPECT_TRUE(appears("Файл не принят: сначала ответьте на вопрос, затем перетащите его ещё раз."));
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_FALSE(fs::exists(game_dir() / "resourcepacks/Other.zip"));
}

// The same with a file dragged from another program over the display, as from a file manager: what is judged is the
// answer that the program reads in the protocol, at each position update and at the drop.
TEST_F(AddonsPage, AFileDraggedFromAnotherProgramIsCopiedInAndStaysThere) {
    const struct {
        support::DragSource source;
        std::string name;
        bool taken;
    } drops[] = {{file_manager, "Moved.zip", true}, {copier, "Copied.zip", true}, {mover, "Kept.zip", false}};
    for (const auto& [source, name, taken] : drops) {
        const fs::path pack = file(name, sandbox::make_resource_pack(name));
        EXPECT_EQ(drop_from_program("addon_cards", pack, source), taken) << name;
        EXPECT_TRUE(wait_until([&] { return fs::exists(game_dir() / "resourcepacks" / name) == taken; })) << name;
        ASSERT_TRUE(idle());
        EXPECT_TRUE(fs::exists(pack)) << name;
    }
}

TEST_F(AddonsPage, AFileDraggedFromAnotherProgramWhileAQuestionIsOpenIsTurnedAwayAndStaysThere) {
    const QString question = "В игровом каталоге уже есть «Own.zip». Заменить этот файл?";
    const fs::path pack = file("Own.zip", sandbox::make_resource_pack("own"));
    answer_panel(pack);
    click("Загрузить текстурпак");
    ASSERT_TRUE(wait_until([&] { return fs::exists(game_dir() / "resourcepacks/Own.zip"); }));
    ASSERT_TRUE(idle());
    answer_panel(pack);
    click("Загрузить текстурпак");
    ASSERT_TRUE(appears(question));
    const fs::path other = file("Other.zip", sandbox::make_resource_pack("other"));
    for (const support::DragSource source : {file_manager, copier, mover}) {
        for (const QString& place : {QString("addon_cards"), question}) {
            EXPECT_FALSE(drop_from_program(place, other, source)) << place.toStdString();
            EXPECT_TRUE(fs::exists(other)) << place.toStdString();
        }
    }
    EXPECT_TRUE(appears("Файл не принят: сначала ответьте на вопрос, затем перетащите его ещё раз."));
    // The source took the keyboard when the player pressed on it.
    take_keyboard_back();
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_FALSE(fs::exists(game_dir() / "resourcepacks/Other.zip"));
}

TEST_F(AddonsPage, AnObfuscatedModWhoseClassNamesDifferInCaseAloneIsImported) {
    const std::string class_file = std::string("\xca\xfe\xba\xbe\0\0\0\x41", 8);
    const std::string bytes = sandbox::make_zip({{"META-INF/"},
                                                 {"META-INF/neoforge.mods.toml", "[[mods]]\nmodId = \"pockets\"\n"},
                                                 {"net/pockets/a/"},
                                                 {"net/pockets/a/a.class", class_file + "lower"},
                                                 {"net/pockets/a/A.class", class_file + "upper"}});
    const fs::path jar = file("pockets-2.1.jar", bytes);

    click("Моды");
    answer_panel(jar);
    click("Загрузить мод");
    EXPECT_TRUE(says("Мод установлен. Совместимость проверьте перед запуском игры."));
    EXPECT_EQ(support::read_file(game_dir() / "mods/pockets-2.1.jar"), bytes);
    click("Установленные");
    EXPECT_TRUE(appears("pockets-2.1.jar"));
    screenshot("addons_mod_imported");
}

TEST_F(AddonsPage, NothingCanBeChangedWhileAGameOperationUsesTheFiles) {
    click("Замшелый камень");
    ASSERT_TRUE(item("Установить").isEnabled());

    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    launcher().game.game_action(GameModel::Action::Updates);
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    EXPECT_TRUE(wait_until([&] { return !item("Установить").isEnabled(); }));
    EXPECT_FALSE(item("Загрузить текстурпак").isEnabled());
    // Looking around is still allowed.
    click("Шейдеры");
    EXPECT_TRUE(appears("Amber Dusk"));
    click("Текстурпаки");

    box.release();
    EXPECT_TRUE(wait_until([&] { return item("Установить").isEnabled(); }));
}

TEST_F(AddonsPage, FilesDroppedDuringAGameOperationSayTheyWaitAndFollowIt) {
    const QString one = "Файл будет добавлен, когда завершится текущая операция.";
    const QString two = "Файлов в очереди: 2. Добавим их, когда завершится текущая операция.";
    const auto shows = [&](const QString& status) {
        return wait_until([&] { return model().appearance_status() == status; }) && appears(status);
    };
    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    launcher().game.game_action(GameModel::Action::Updates);
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));

    drop_files("addon_cards", {file("First.zip", sandbox::make_resource_pack("first"))});
    EXPECT_TRUE(shows(one));
    screenshot("addons_import_waits");
    drop_files("addon_cards", {file("Second.zip", sandbox::make_resource_pack("second"))});
    EXPECT_TRUE(shows(two));
    resize(1000, 600);
    EXPECT_FALSE(item("appearance_status").property("truncated").toBool());
    screenshot("addons_imports_wait_small");
    EXPECT_FALSE(fs::exists(game_dir() / "resourcepacks/First.zip"));

    box.release();
    EXPECT_TRUE(says("Добавлено файлов: 2."));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/First.zip"));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Second.zip"));
    EXPECT_FALSE(model().appearance_imports_waiting());
}

TEST_F(AddonsPage, ABatchEndsWithWhatWasAddedAndWhyTheRestWasNotInFullAtBothSizes) {
    const QString not_a_pack = "Выберите ZIP ресурспака с pack.mcmeta и assets в корне.";
    // A long name is shortened, as the question about replacing a file shortens it, so that the reason shows.
    const struct {
        std::string tag;
        std::string refused;
        QString result;
    } batches[] = {
        {"short", "Amber_Dusk.zip", "Добавлено 2 из 3. «Amber_Dusk.zip»: " + not_a_pack},
        {"long", "Очень_длинное_имя_архива_который_не_является_текстурпаком_и_должен_был_стать_шейдером.zip",
         "Добавлено 2 из 3. «Очень_длинное_им…ть_шейдером.zip»: " + not_a_pack},
    };
    for (const auto& [tag, refused, result] : batches) {
        const std::string first = "First_" + tag + ".zip";
        const std::string second = "Second_" + tag + ".zip";
        drop_files("addon_cards", {file(first, sandbox::make_resource_pack("first")),
                                   file(refused, sandbox::make_shader_pack("amber")),
                                   file(second, sandbox::make_resource_pack("second"))});
        EXPECT_TRUE(says(result));
        EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks" / first));
        EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks" / second));

        for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
            resize(size.width(), size.height());
            settle();
            const std::string at = tag + " at " + std::to_string(size.width());
            const QRect page = rect_of("appearance_page").toRect();
            const auto heard = heard_at({result});
            EXPECT_EQ(heard.front(), rect_of("appearance_status").toRect()) << at;
            EXPECT_TRUE(page.contains(heard.front())) << at;
            EXPECT_TRUE(drawn_inside("appearance_status")) << at;
            screenshot(QString("addons_batch_%1_%2").arg(to_qt(tag)).arg(size.width()));
        }
    }
}

TEST_F(AddonsPage, AFileOfAnotherTypeIsNamedInTheBatchsResultAlsoWhileAGameOperationHoldsTheFiles) {
    const QString result = "Добавлено 2 из 3. «notes.txt»: На эту вкладку можно перетащить только ZIP-файл.";
    const fs::path notes = file("notes.txt", "Купить алмазы.");
    drop_files("addon_cards", {file("Alpha_pack.zip", sandbox::make_resource_pack("alpha")),
                               file("Beta_pack.zip", sandbox::make_resource_pack("beta")), notes});
    EXPECT_TRUE(says(result));
    EXPECT_EQ(heard_at({result}).front(), rect_of("appearance_status").toRect());
    EXPECT_EQ(launcher().shell.notice_text(), "");
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Alpha_pack.zip"));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Beta_pack.zip"));
    screenshot("addons_batch_other_type");

    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    launcher().game.game_action(GameModel::Action::Updates);
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    drop_files("addon_cards", {notes, file("Gamma_pack.zip", sandbox::make_resource_pack("gamma")),
                               file("Delta_pack.zip", sandbox::make_resource_pack("delta"))});
    const QString held = "Файлов в очереди: 2. Добавим их, когда завершится текущая операция.";
    EXPECT_TRUE(wait_until([&] { return model().appearance_status() == held; }));
    EXPECT_TRUE(appears(held));
    EXPECT_EQ(launcher().shell.notice_text(), "");

    box.release();
    EXPECT_TRUE(says(result));
    EXPECT_EQ(heard_at({result}).front(), rect_of("appearance_status").toRect());
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Gamma_pack.zip"));
    EXPECT_TRUE(fs::exists(game_dir() / "resourcepacks/Delta_pack.zip"));
    resize(1000, 600);
    EXPECT_TRUE(drawn_inside("appearance_status"));
    screenshot("addons_batch_other_type_small");
}

TEST_F(AddonsPage, FilesKeptOutByTheQuestionsAreNamedWithTheRestAndEveryReasonCanBeReadInFull) {
    const QString not_zip = "На эту вкладку можно перетащить только ZIP-файл.";
    const QString kept_out = "Замена отменена, прежний файл остался в игре.";
    const QString result =
        "Добавлено 0 из 3. «notes.txt»: " + not_zip + " «Alpha_pack.zip», «Beta_pack.zip»: " + kept_out;
    for (const char* kept : {"Alpha_pack.zip", "Beta_pack.zip"})
        support::write_file(game_dir() / "resourcepacks" / kept, sandbox::make_resource_pack("kept"));
    resize(1000, 600);
    drop_files("addon_cards",
               {file("Alpha_pack.zip", sandbox::make_resource_pack("alpha")),
                file("Beta_pack.zip", sandbox::make_resource_pack("beta")), file("notes.txt", "Купить алмазы.")});
    ASSERT_TRUE(appears("В игровом каталоге уже есть «Alpha_pack.zip». Заменить этот файл?"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(appears("В игровом каталоге уже есть «Beta_pack.zip». Заменить этот файл?"));
    click("Отмена");
    EXPECT_TRUE(says(result));
    EXPECT_EQ(heard_at({result}).front(), rect_of("appearance_status").toRect()) << "a screen reader hears it whole";
    EXPECT_TRUE(drawn_inside("appearance_status"));
    screenshot("addons_batch_kept_out_small");

    // Eight names too long for any line: the line says how many, and a click lists them.
    const QString not_a_pack = "Выберите ZIP ресурспака с pack.mcmeta и assets в корне.";
    std::vector<fs::path> drops{file("Gamma_pack.zip", sandbox::make_resource_pack("gamma"))};
    QStringList names;
    for (int index = 1; index <= 8; ++index) {
        names << QString("Очень_длинное_имя_шейдера_номер_%1_который_перетащили_не_на_ту_вкладку.zip").arg(index);
        drops.push_back(file(names.back().toStdString(), sandbox::make_shader_pack("amber")));
    }
    drop_files("addon_cards", drops);
    EXPECT_TRUE(says(model().appearance_status()) && model().appearance_status().startsWith("Добавлено 1 из 9. «"));
    EXPECT_EQ(item("appearance_status").property("text"),
              "Добавлено 1 из 9. Не добавлено файлов: 8. Нажмите, чтобы увидеть причины.");
    EXPECT_EQ(heard_at({model().appearance_status()}).front(), rect_of("appearance_status").toRect());
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        EXPECT_TRUE(drawn_inside("appearance_status")) << size.width();
        hover("Показать причины");
        EXPECT_TRUE(appears("Показать каждый файл и причину"));
        screenshot(QString("addons_batch_brief_%1").arg(size.width()));

        click("Показать причины");
        ASSERT_TRUE(appears("Эти файлы не добавлены"));
        EXPECT_TRUE(disappears("Показать каждый файл и причину")) << "no tooltip stays under the list";
        // The window tells the button that the pointer is over the list only with its next frame.
        EXPECT_TRUE(wait_until([&] { return !item("Показать причины").property("hovered").toBool(); }))
            << "nor a hover that would bring it back";
        EXPECT_TRUE(focus_on("Закрыть")) << "a list opened by the pointer has the keyboard too";
        EXPECT_FALSE(item("refused_close").property("focus_visible").toBool());
        screenshot(QString("addons_refused_list_%1").arg(size.width()));
        const QRect shown = rect_of("refused_files").toRect();
        EXPECT_TRUE(rect_of("appearance_page").toRect().contains(rect_of("Эти файлы не добавлены").toRect()));
        for (const QString& name : names) {
            hover(name);
            EXPECT_TRUE(shown.contains(rect_of(name).toRect())) << name.toStdString() << " at " << size.width();
            EXPECT_TRUE(drawn_inside(name)) << name.toStdString();
        }
        // The last reason too, as the keys scroll to it.
        press(Qt::Key_End);
        const QQuickItem& list = item("refused_files");
        EXPECT_TRUE(wait_until([&] {
            return list.property("contentY").toDouble() + list.height() >= list.property("contentHeight").toDouble();
        }));
        EXPECT_GT(list.property("contentY").toDouble(), 0);
        EXPECT_TRUE(drawn_inside(not_a_pack));
        screenshot(QString("addons_refused_list_end_%1").arg(size.width()));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears("Эти файлы не добавлены"));
        EXPECT_TRUE(focus_on("Показать причины"));
        EXPECT_TRUE(item("Показать причины").property("focus_visible").toBool()) << "Escape is a key";
    }

    // By keyboard, while the pointer rests on the button with its tooltip.
    hover("Показать причины");
    ASSERT_TRUE(appears("Показать каждый файл и причину"));
    press(Qt::Key_Space);
    ASSERT_TRUE(appears("Эти файлы не добавлены"));
    EXPECT_TRUE(disappears("Показать каждый файл и причину")) << "no tooltip stays under a list opened by a key";
    EXPECT_TRUE(focus_on("Закрыть"));
    EXPECT_TRUE(item("refused_close").property("focus_visible").toBool());
    press(Qt::Key_Return);
    EXPECT_TRUE(disappears("Эти файлы не добавлены"));
    EXPECT_TRUE(focus_on("Показать причины"));

    // The next action's result has no list.
    click("Замшелый камень");
    click("Установить");
    EXPECT_TRUE(says("Установлено дополнений: 1."));
    EXPECT_FALSE(find("Показать причины"));
}

TEST_F(AddonsPage, EachRefusedFileIsToldItsOwnReasonAndTheListTurnsAwayFilesDroppedOnIt) {
    std::string long_name;
    for (int letter = 0; letter < 119; ++letter)
        long_name += "ж";
    long_name += ".zip";
    const QString too_long = "Слишком длинное имя файла. Сократите его и добавьте файл снова.";
    const QString tiny = "Файл слишком мал для ZIP: он повреждён или это не ZIP-архив.";
    const QString refused = "Файл не принят: сначала закройте это окно, затем перетащите его ещё раз.";
    const fs::path good = file("Good.zip", sandbox::make_resource_pack("good"));
    EXPECT_TRUE(drop_files("addon_cards",
                           {file(long_name, sandbox::make_resource_pack("long")), file("tiny.zip", "PK\x05\x06"), good},
                           file_manager));
    EXPECT_TRUE(wait_until([&] { return model().appearance_status().startsWith("Добавлено 1 из 3.") && idle(); }));
    const QString status = model().appearance_status();
    EXPECT_TRUE(status.contains(too_long) && status.contains(tiny)) << status.toStdString();
    EXPECT_TRUE(fs::exists(good)) << "a copy was taken";

    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        click("Показать причины");
        ASSERT_TRUE(appears("Эти файлы не добавлены"));
        for (const QString& reason : {too_long, tiny}) {
            hover(reason);
            EXPECT_TRUE(drawn_inside(reason)) << reason.toStdString();
        }
        screenshot(QString("addons_refused_reasons_%1").arg(size.width()));

        EXPECT_FALSE(drop_files("refused_files", {good}, file_manager));
        EXPECT_TRUE(appears(refused));
        press(Qt::Key_Escape);
        EXPECT_TRUE(disappears("Эти файлы не добавлены"));
        EXPECT_TRUE(disappears(refused)) << "the notice goes with the list";
    }
}

TEST_F(AddonsPage, AFileDroppedWhileAQuestionIsOpenStaysWithItsSourceAndIsToldSo) {
    const QString question = "В игровом каталоге уже есть «Existing.zip». Заменить этот файл?";
    const QString kept_out = "Замена отменена, прежний файл остался в игре.";
    const QString refused = "Файл не принят: сначала ответьте на вопрос, затем перетащите его ещё раз.";
    const fs::path kept = game_dir() / "resourcepacks/Existing.zip";
    support::write_file(kept, sandbox::make_resource_pack("kept"));
    const fs::path notes = file("notes.txt", "Купить алмазы.");
    const fs::path other = file("Other.zip", sandbox::make_resource_pack("other"));

    ASSERT_TRUE(drop_files("addon_cards", {file("Existing.zip", sandbox::make_resource_pack("new"))}));
    ASSERT_TRUE(appears(question));
    for (const fs::path& dropped : {notes, other}) {
        EXPECT_TRUE(drag_files("addon_cards", {dropped}));
        EXPECT_FALSE(drop_files("addon_cards", {dropped})) << dropped << " is left to its source";
    }
    EXPECT_TRUE(appears(refused));
    EXPECT_FALSE(drop_files("addon_cards", {notes, other}));
    const QString both = "2 файла не приняты: сначала ответьте на вопрос, затем перетащите их ещё раз.";
    EXPECT_TRUE(appears(both));
    resize(1000, 600);
    screenshot("addons_drop_refused_small");
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_TRUE(disappears(both)) << "the notice goes with the question that it speaks of";
    // A file on its own is told as it would be among others.
    EXPECT_TRUE(says(kept_out));
    EXPECT_EQ(support::read_file(kept), sandbox::make_resource_pack("kept"));
    EXPECT_FALSE(fs::exists(game_dir() / "resourcepacks/Other.zip"));
    EXPECT_FALSE(model().appearance_imports_waiting());

    // And so is one chosen in the panel.
    resize(1200, 700);
    answer_panel(file("Existing.zip", sandbox::make_resource_pack("chosen")));
    click("Загрузить текстурпак");
    ASSERT_TRUE(appears(question));
    click("Отмена");
    EXPECT_TRUE(says(kept_out));
    screenshot("addons_lone_kept_out");
}

TEST_F(AddonsPage, TheQuestionAboutALongFileNameStaysInsideItsBarAtBothSizes) {
    const std::string name = "Тёплые_фонари_и_замшелый_камень_для_долгих_вечеров_на_сервере_Tavrelholm_v2.1.zip";
    support::write_file(game_dir() / "resourcepacks" / name, sandbox::make_resource_pack("kept"));
    answer_panel(file(name, sandbox::make_resource_pack("new")));
    click("Загрузить текстурпак");
    ASSERT_TRUE(wait_until([&] { return !model().appearance_confirm_text().isEmpty(); }));
    const QString question = model().appearance_confirm_text();
    EXPECT_TRUE(question.startsWith("В игровом каталоге уже есть «Тёплые_фонари")) << question.toStdString();
    EXPECT_TRUE(question.endsWith("Tavrelholm_v2.1.zip». Заменить этот файл?")) << question.toStdString();
    EXPECT_TRUE(question.contains("…"));

    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        settle();
        const std::string at = std::to_string(size.width());
        const QRect text = heard_at({question}, "label").front();
        const auto buttons = heard_at({"Отмена", "Заменить"}, "push button");
        const QRect cancel = buttons[0];
        const QRect confirm = buttons[1];
        ASSERT_FALSE(text.isEmpty()) << at;
        EXPECT_EQ(text.left(), cancel.left()) << at;
        EXPECT_EQ(text.right(), confirm.right()) << at;
        EXPECT_LT(text.bottom(), cancel.top()) << at;
        EXPECT_TRUE(drawn_inside(question)) << at;
        screenshot(QString("addons_replace_long_%1").arg(size.width()));
    }
    click("Отмена");
    EXPECT_TRUE(disappears(question));
}

TEST_F(AddonsPage, TheRemovalQuestionClosesOnEscapeAndGivesTheKeyboardBack) {
    const fs::path pack = game_dir() / "resourcepacks/Mossy_Stone.zip";
    const QString question = "Удалить выбранные дополнения из игрового каталога? Копии останутся в профиле.";
    click("Замшелый камень");
    click("Установить");
    ASSERT_TRUE(says("Установлено дополнений: 1."));
    click("Установленные");
    click("Замшелый камень");

    // With the pointer alone, which leaves no ring behind.
    ASSERT_TRUE(heard_focused().isEmpty());
    click("Удалить");
    ASSERT_TRUE(appears(question));
    click("Отмена");
    EXPECT_TRUE(disappears(question));
    EXPECT_TRUE(focus_on("Удалить"));
    EXPECT_FALSE(item("Удалить").property("focus_visible").toBool());

    tab_to("Поиск");
    tab_to("Удалить");
    EXPECT_FALSE(find("search_caret")) << "Tab went through the search, which keeps no caret";
    press(Qt::Key_Return);
    ASSERT_TRUE(appears(question));
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_FALSE(model().appearance_remove_confirm());
    EXPECT_TRUE(focus_on("Удалить"));
    EXPECT_TRUE(item("Удалить").property("focus_visible").toBool()) << "the keyboard answered, so the ring shows";
    EXPECT_TRUE(fs::exists(pack));
    screenshot("addons_remove_escaped");

    // The removal takes the selection, and the button with it, so the keyboard goes to the page's first control.
    click("Удалить");
    tab_to("Удалить");
    press(Qt::Key_Space);
    EXPECT_TRUE(says("Удалено архивов: 1. Копии сохранены в профиле."));
    EXPECT_FALSE(fs::exists(pack));
    EXPECT_TRUE(focus_on("Текстурпаки"));
    for (const QSize size : {QSize(1200, 700), QSize(1000, 600)}) {
        resize(size.width(), size.height());
        screenshot(QString("addons_removed_focus_%1").arg(size.width()));
    }
}

TEST_F(AddonsPage, TheReplaceQuestionClosesOnEscapeAndGivesTheKeyboardBack) {
    const fs::path kept = game_dir() / "resourcepacks/Own.zip";
    support::write_file(kept, sandbox::make_resource_pack("kept"));
    const fs::path pack = file("Own.zip", sandbox::make_resource_pack("new"));
    const QString question = "В игровом каталоге уже есть «Own.zip». Заменить этот файл?";

    answer_panel(pack);
    tab_to("Загрузить текстурпак");
    press(Qt::Key_Return);
    ASSERT_TRUE(appears(question));
    resize(1000, 600);
    screenshot("addons_replace_asks_small");
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_TRUE(focus_on("Загрузить текстурпак"));
    EXPECT_TRUE(item("Загрузить текстурпак").property("focus_visible").toBool());
    EXPECT_EQ(support::read_file(kept), sandbox::make_resource_pack("kept"));
    screenshot("addons_replace_escaped_small");

    // The tile waits while the file is replaced, and then has the keyboard again.
    answer_panel(pack);
    press(Qt::Key_Return);
    ASSERT_TRUE(appears(question));
    tab_to("Заменить");
    press(Qt::Key_Return);
    EXPECT_TRUE(says("ZIP заменён. Предыдущая копия сохранена в профиле."));
    EXPECT_EQ(support::read_file(kept), sandbox::make_resource_pack("new"));
    EXPECT_TRUE(focus_on("Загрузить текстурпак"));
    resize(1200, 700);
    screenshot("addons_replaced_focus");

    // A question that opens while the window lacks the keyboard, as it may after the panel on a loaded machine, is
    // about the control that held it.
    tab_to("Загрузить текстурпак");
    take_keyboard_away();
    drop_files("addon_cards", {file("Own.zip", sandbox::make_resource_pack("dropped"))});
    ASSERT_TRUE(appears(question));
    take_keyboard_back();
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_TRUE(focus_on("Загрузить текстурпак"));
    EXPECT_TRUE(item("Загрузить текстурпак").property("focus_visible").toBool());

    // A dropped file asks on a page where nothing has the keyboard yet.
    click("Главная");
    open_page();
    ASSERT_TRUE(heard_focused().isEmpty());
    drop_files("addon_cards", {file("Own.zip", sandbox::make_resource_pack("dropped"))});
    ASSERT_TRUE(appears(question));
    press(Qt::Key_Escape);
    EXPECT_TRUE(disappears(question));
    EXPECT_EQ(support::read_file(kept), sandbox::make_resource_pack("new"));
    EXPECT_TRUE(focus_on("Текстурпаки"));
}

} // namespace
} // namespace ui
