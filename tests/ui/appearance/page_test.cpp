#include "sandbox/services/addon_catalog.h"
#include "support/window/harness.h"
#include "ui/core/convert.h"

namespace ui {
namespace {

namespace fs = std::filesystem;
using Page = ShellModel::Page;

class AddonsPage : public support::WindowTest {
protected:
    void SetUp() override {
        start();
        open_page();
    }

    void open_page() {
        click("Дополнения");
        ASSERT_TRUE(idle());
        settle();
    }

    AppearanceModel& model() { return launcher().appearance; }
    fs::path game_dir() { return to_path(launcher().game.game_folder()) / "profiles/main/game"; }
    bool idle() {
        return wait_until([&] { return !model().busy(); });
    }
    /// Waits until the status strip says it.
    bool says(const QString& status) {
        return wait_until([&] { return model().appearance_status() == status && !model().busy(); });
    }

    support::TempDir dir;
    sandbox::AddonCatalog& server = box.add<sandbox::AddonCatalog>();
};

TEST_F(AddonsPage, LooksRightAtBothWindowSizes) {
    screenshot("addons");
    click("Моды");
    screenshot("addons_mods");
    resize(1000, 600);
    click("Шейдеры");
    screenshot("addons_small");
}

} // namespace
} // namespace ui
