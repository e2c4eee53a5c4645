#include "game/process/identity.h"
#include "sandbox/services/accounts.h"
#include "support/results.h"
#include "support/window/harness.h"

#include <fmt/format.h>

#include <csignal>

namespace {

using namespace support;
using sandbox::AccountService;

/// A new player's way from the sign-in form into the game, through the window's own controls.
class Journey : public WindowTest {
protected:
    // The folder of pictures holds one journey: an earlier one may have shown other steps under the same numbers.
    Journey() : WindowTest(Outside::Inherited) { remove_pictures("journey-"); }

    ~Journey() override {
        if (game_ && game_->alive())
            kill(game_->pid, SIGKILL);
    }

    void sign_in() {
        start();
        // A sandbox that was used before still has the player's session.
        ASSERT_TRUE(wait_until([&] { return find("Логин (email)") || launcher().shell.signed_in(); }));
        if (!launcher().shell.signed_in()) {
            type("Логин (email)", AccountService::player_email);
            type("Пароль", AccountService::player_password);
            show("sign-in", "The player fills in the sign-in form.");
            click("Войти");
        }
        ASSERT_TRUE(appears("Клиент не установлен"));
        show("home", "Signed in; nothing is installed yet.");
    }

    void install() {
        click("Установить");
        answer_panel(store_.root());
        click("Изменить");
        ASSERT_TRUE(appears(QString::fromStdString(store_.root())));
        show("folder", "A folder is chosen for the game.");
        click("confirm_install_folder");
        ASSERT_TRUE(appears("Играть"));
        show("installed", "Java, Minecraft, NeoForge and the modpack are installed and verified.");
    }

    void play() {
        click("Играть");
        ASSERT_TRUE(appears("Игра запущена"));
        game_ = must(game::process::attached(store_.root()));
        ASSERT_TRUE(game_);
        EXPECT_THAT(game_log(),
                    testing::AllOf(testing::HasSubstr("nickname: Player"), testing::HasSubstr("challenge: proved")));
        show("playing", "The game has its identity, its challenge is proved and its window is up.");
    }

    void quit_and_come_back() {
        stop();
        ASSERT_TRUE(game_->alive());
        start();
        ASSERT_TRUE(appears("Minecraft уже работает"));
        EXPECT_TRUE(appears(QString("PID %1").arg(game_->pid)));
        EXPECT_FALSE(item("Игра запущена").isEnabled());
        show("found-again", "The launcher was closed and opened; it is still signed in and has found the game.");
    }

    void leave_the_game() {
        kill(game_->pid, SIGTERM);
        ASSERT_TRUE(appears("Играть"));
        show("ready-again", "The game is closed, and the client is ready for the next time.");
    }

private:
    void show(std::string_view name, std::string_view what) {
        const auto file = fmt::format("journey-{}-{}", ++shown_, name);
        screenshot(QString::fromStdString(file));
        fmt::print("{}. {} (screens/{}.png)\n", shown_, what, file);
        std::fflush(stdout);
    }

    std::string game_log() const {
        for (const auto& entry : fs::directory_iterator(store_.logs_dir())) {
            if (entry.path().filename().string().starts_with("minecraft-"))
                return read_file(entry.path());
        }
        return {};
    }

    TempDir folder_;
    game::profile::Store store_{folder_.path()};
    std::optional<game::process::ProcessIdentity> game_;
    int shown_ = 0;
};

TEST_F(Journey, FirstEvening) {
    ASSERT_NO_FATAL_FAILURE(sign_in());
    ASSERT_NO_FATAL_FAILURE(install());
    ASSERT_NO_FATAL_FAILURE(play());
    ASSERT_NO_FATAL_FAILURE(quit_and_come_back());
    leave_the_game();
}

} // namespace
