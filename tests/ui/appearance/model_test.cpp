#include "base/deployment.h"
#include "sandbox/services/addon_catalog.h"
#include "support/window/harness.h"
#include "ui/core/convert.h"

#include <QBuffer>
#include <QQmlComponent>
#include <QSignalSpy>

namespace ui {
namespace {

namespace fs = std::filesystem;
using Page = ShellModel::Page;

/// A PNG of one colour, which is small on disk at any size.
std::string png(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class AddonsModel : public support::WindowTest {
protected:
    void SetUp() override {
        box.serve(server.addon("featherweight").picture_url(), "\x89PNG\r\n\x1a\n and nothing else");
        box.serve(server.addon("swaying-leaves").picture_url(), png(2048, 2048));
        box.serve(server.addon("old-chests").picture_url(), png(2049, 1));
        start();
        launcher().shell.navigate(Page::Appearance);
        ASSERT_TRUE(idle());
    }

    AppearanceModel& model() { return launcher().appearance; }
    const std::vector<AppearanceItem>& rows() { return model().appearance_items()->rows(); }
    fs::path game_dir() { return to_path(launcher().game.game_folder()) / "profiles/main/game"; }
    bool idle() {
        return wait_until([&] { return !model().busy(); });
    }

    /// The value of a QML expression in the launcher's own engine.
    QVariant evaluate(const QByteArray& expression) {
        QQmlComponent component(qmlEngine(&window()));
        component.setData("import QtQuick; import Tavrel\nItem { property var value: " + expression + " }", {});
        const std::unique_ptr<QObject> object(component.create());
        return object ? object->property("value") : component.errorString();
    }

    support::TempDir dir;
    sandbox::AddonCatalog& server = box.add<sandbox::AddonCatalog>();
};

TEST_F(AddonsModel, PublishesCardsWithThePicturesThatDecode) {
    ASSERT_EQ(rows().size(), 7);
    EXPECT_EQ(rows()[1].title, "Замшелый камень");
    EXPECT_EQ(rows()[1].author, "Автор: Ильмар");
    EXPECT_EQ(rows()[4].id, "featherweight");
    EXPECT_TRUE(rows()[4].image.isEmpty());
    EXPECT_EQ(rows()[2].id, "swaying-leaves");
    EXPECT_FALSE(rows()[2].image.isEmpty());
    EXPECT_EQ(rows()[5].id, "old-chests");
    EXPECT_TRUE(rows()[5].image.isEmpty());
    EXPECT_EQ(rows().back(), AppearanceItem{.upload = true});
    EXPECT_EQ(evaluate("picture.implicitWidth; Image { id: picture; source: '" + rows()[1].image.toEncoded() + "' }"),
              160);

    model().set_appearance_search("фанари");
    ASSERT_EQ(rows().size(), 2);
    EXPECT_EQ(rows()[0].id, "warm-lanterns");
}

TEST_F(AddonsModel, HoldsThePicturesOfTheListedCardsAloneWhenTheirAddressesChange) {
    auto addons = server.addons();
    const auto pictured = std::ranges::count_if(addons, [](const auto& addon) { return !addon.picture.empty(); });
    // Those of "featherweight" and "old-chests" do not decode.
    EXPECT_EQ(model().pictures().held(), pictured - 2);

    for (int revision = 1; revision <= 3; ++revision) {
        for (auto& addon : addons)
            addon.picture_revision = revision;
        server.publish(addons);
        model().appearance_action("refresh");
        ASSERT_TRUE(idle());
        EXPECT_EQ(model().pictures().held(), pictured) << "revision " << revision;
        EXPECT_FALSE(rows()[4].image.isEmpty()) << "revision " << revision;
    }
}

TEST_F(AddonsModel, SelectingChangesOneRowInPlace) {
    const QSignalSpy resets(model().appearance_items(), &CardList::modelReset);
    const QSignalSpy changes(model().appearance_items(), &CardList::dataChanged);
    model().appearance_action("select", "mossy-stone");

    EXPECT_TRUE(rows()[1].selected);
    EXPECT_EQ(resets.size(), 0);
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(evaluate("Appearance.appearance_allowed.install === true && Appearance.appearance_filters.vr === false"),
              true);
}

TEST_F(AddonsModel, AFailedInstallOpensTheNotice) {
    box.inject(server.addon("mossy-stone").files[0].url(), sandbox::fault::Status{500});
    model().appearance_action("select", "mossy-stone");
    model().appearance_action("apply-selection", "install");
    ASSERT_TRUE(idle());

    EXPECT_EQ(launcher().shell.dialog_title(), "Установка дополнений");
    EXPECT_EQ(launcher().shell.status_text(), model().appearance_status());
}

TEST_F(AddonsModel, TakesTheOpenTabsFilesAndImportsThemOnceNoQuestionIsOpen) {
    support::write_file(dir / "Mine.JAR", sandbox::make_mod("mine"));
    const QString jar = to_qt((dir / "Mine.JAR").native());
    EXPECT_FALSE(model().accepts_files({jar}));
    model().appearance_action("category", "mods");
    EXPECT_TRUE(model().accepts_files({jar}));

    model().set_appearance_remove_confirm(true);
    model().appearance_import({"/pack.zip", jar});
    ASSERT_TRUE(idle());
    EXPECT_TRUE(model().appearance_imports_waiting());

    launcher().shell.navigate(Page::Home);
    EXPECT_TRUE(wait_until([&] { return !model().appearance_imports_waiting() && !model().busy(); }));
    EXPECT_TRUE(fs::exists(game_dir() / "mods/Mine.jar"));
    EXPECT_EQ(model().appearance_status(),
              "Добавлено 1 из 2. «pack.zip»: На эту вкладку можно перетащить только JAR-файл.");
    EXPECT_EQ(launcher().shell.notice_text(), "");
}

TEST_F(AddonsModel, GivesWayToGameOperationsButNotToAQuietCheck) {
    GameModel& game = launcher().game;
    model().appearance_action("catalog-view", "installed");
    box.inject(deployment::manifest_url, sandbox::fault::Stall{}, 1);
    game.poll_pack();
    ASSERT_TRUE(wait_until([&] { return box.stalled() > 0; }));
    EXPECT_FALSE(model().busy());

    support::write_file(game_dir() / "resourcepacks/Late.zip", "");
    box.release();
    ASSERT_TRUE(wait_until([&] { return rows().size() == 2; }));
    ASSERT_TRUE(idle());

    model().appearance_action("refresh");
    game.game_action(GameModel::Action::Clean);
    EXPECT_FALSE(game.game_busy());
    ASSERT_TRUE(idle());
    game.game_action(GameModel::Action::Clean);
    EXPECT_TRUE(model().busy() && !model().appearance_busy());
}

} // namespace
} // namespace ui
