#include "game/launch/session.h"

#include "base/embedded.h"
#include "game/files.h"
#include "game/process/identity.h"
#include "handmade_client.h"
#include "support/game/client.h"
#include "support/game/scripted_account.h"
#include "support/wait.h"
#include "support/x_server.h"

#include <fmt/format.h>

#include <future>

namespace game::launch {
namespace {

using process::Ending;
using support::failed;
using support::must;
using support::read_file;
using testing::HasSubstr;
using testing::Not;

/// The files in the logs folder whose names begin with `prefix`, joined.
std::string logs(const profile::Store& store, std::string_view prefix) {
    std::string text;
    for (const fs::path& file : must(files::list_folder(store.logs_dir()))) {
        if (file.filename().string().starts_with(prefix))
            text += read_file(file);
    }
    return text;
}

TEST(Session, AnInstalledClientPlays) {
    const support::XServer x_server;
    setenv("LC_ALL", "C.UTF-8", 1);
    const support::Client client("Мои игры");
    client.install();
    ScriptedAccount account;
    const Cancel cancel;
    const auto progress = [&](const download::Progress& report) {
        if (report.title == process::started_title)
            kill(must(process::attached(client.manager.root())).value().pid, SIGTERM);
    };

    auto plan = must(build_plan(client.manager, 2, cancel, progress));
    const auto player = must(identify_player(client.manager, account, cancel, progress));
    const auto admission =
        must(admit_player(account, player, must(configured_server(client.manager)), cancel, progress));
    EXPECT_EQ(run_game(client.manager, std::move(plan), account, admission, cancel, progress), Ending::Exited);
    EXPECT_THAT(logs(client.manager, "minecraft-"), HasSubstr("challenge: proved"));
    EXPECT_TRUE(fs::exists(client.manager.game_dir() / "options.txt"));
}

class SessionTest : public testing::Test {
protected:
    explicit SessionTest(std::string_view folder = HandmadeClient::awkward_folder) : client(folder) {
        support::write_file(client.loader_jar, base::embedded("sandbox/game.jar"));
    }

    ~SessionTest() override {
        if (const auto left = running_game())
            kill(left->pid, SIGKILL);
    }

    /// Puts a shell script in Java's place.
    void fake_java(std::string_view script) {
        client.profile.java_override = client.temp / "java";
        support::write_file(client.temp / "java", fmt::format("#!/bin/sh\n{}\n", script));
        fs::permissions(client.temp / "java", fs::perms::owner_all);
    }

    /// `when_started` runs when the window is reported.
    Result<Ending> play(
        const std::function<void()>& when_started = [] {}, const auth::Config& to = server) {
        return run_game(client.store, must(client.plan()), account, {steve, to}, cancel,
                        [&](const download::Progress& report) {
                            if (report.title == process::started_title)
                                when_started();
                        });
    }

    std::optional<process::ProcessIdentity> running_game() const {
        return process::attached(client.store.root()).value_or(std::nullopt);
    }

    void close_game() const { kill(running_game().value().pid, SIGTERM); }

    std::string logged(std::string_view prefix) const { return logs(client.store, prefix); }

    void expect_nothing_left() const {
        EXPECT_FALSE(fs::exists(client.store.root() / "launcher-game.json"));
        EXPECT_TRUE(support::succeeded(install::lock(client.store)));
    }

    HandmadeClient client;
    ScriptedAccount account;
    Cancel cancel;
};

TEST_F(SessionTest, ARealGameGetsItsIdentityAndAProofAndShowsAWindow) {
    const support::XServer x_server;
    EXPECT_EQ(play([&] { close_game(); }), Ending::Exited) << logged("minecraft-");

    EXPECT_THAT(logged("minecraft-"), HasSubstr("nickname: Steve_1\n"
                                                "uuid: 123456789abc4def8123456789abcdef\n"
                                                "server: 192.0.2.10:25565\n"
                                                "placeholders left: 0\n"
                                                "challenge: proved\n"));
    EXPECT_THAT(logged("launch-plan"), HasSubstr(R"("main_class": "dev.tavrel.auth.bootstrap.LaunchBootstrap")"));
    EXPECT_THAT(logged("launcher-diagnostics"), HasSubstr(R"({"result":{"Ok":"exited_successfully"}})"));
    EXPECT_THAT(logged(""), Not(HasSubstr(permit_token)));
    expect_nothing_left();
}

TEST_F(SessionTest, TheBootstrapStartsNoGameWithoutTheIdentity) {
    account.answer(ScriptedAccount::Kind::Identity, std::unexpected(auth::AccountError{"network"}));
    EXPECT_TRUE(failed(play(), ErrorKind::Process, "до открытия окна. Код: 1."));
    EXPECT_THAT(logged("minecraft-"), testing::AllOf(HasSubstr("refused"), Not(HasSubstr("nickname"))));
    EXPECT_EQ(account.requests().size(), 3);
}

TEST_F(SessionTest, TheGameOutlivesTheLauncherAndKeepsTheClientLocked) {
    const support::XServer x_server;
    ASSERT_EQ(play([&] { cancel.request(CancelMode::Shutdown); }), Ending::Detached) << logged("minecraft-");
    ASSERT_TRUE(running_game());
    EXPECT_TRUE(failed(install::lock(client.store), ErrorKind::Busy));

    close_game();
    EXPECT_TRUE(support::eventually([&] { return !running_game() && install::lock(client.store); }));
}

TEST_F(SessionTest, AStopKillsTheStartingGame) {
    fake_java("exec sleep 600");
    auto ending = std::async(std::launch::async, [&] { return play(); });
    EXPECT_TRUE(support::eventually([&] { return running_game().has_value(); }));
    const auto game = running_game();
    cancel.request(CancelMode::Stop);

    EXPECT_TRUE(failed(ending.get(), ErrorKind::Cancelled, "Запуск Minecraft отменён."));
    EXPECT_FALSE(game.value().alive());
    expect_nothing_left();
}

TEST_F(SessionTest, TheGameGetsItsArgumentsAndACleanEnvironment) {
    setenv("TAVREL_GAME_AUTH_PIPE", "leaked", 1);
    setenv("TAVREL_GAME_AUTH_SOCKET", "leaked", 1);
    setenv("JAVA_TOOL_OPTIONS", "-Dleaked", 1);
    fake_java(R"(echo "$@"; env >&2)");
    EXPECT_TRUE(failed(play(), ErrorKind::Process, "до открытия окна. Код: 0."));
    for (const char* name : {"TAVREL_GAME_AUTH_PIPE", "TAVREL_GAME_AUTH_SOCKET", "JAVA_TOOL_OPTIONS"})
        unsetenv(name);

    const std::string log = logged("minecraft-");
    EXPECT_THAT(log, HasSubstr("launch-jvm.args --username Steve_1 --uuid 123456789abc4def8123456789abcdef "));
    EXPECT_THAT(log, HasSubstr("--accessToken ${auth_access_token} "));
    EXPECT_THAT(log, HasSubstr("TAVREL_GAME_AUTH_SOCKET=/tmp/tl-auth-"));
    EXPECT_THAT(log, Not(HasSubstr("leaked")));
    expect_nothing_left();
}

/// The player's folder has a name that looks like the version documents' placeholders.
struct PlaceholderFolderTest : SessionTest {
    PlaceholderFolderTest() : SessionTest("games-${launcher_name}-${auth_player_name}") {}
};

TEST_F(PlaceholderFolderTest, TheGameIsToldTheFolderAsItIsNamed) {
    fake_java(R"(printf '%s\n' "$@")");
    EXPECT_TRUE(failed(play(), ErrorKind::Process, "до открытия окна. Код: 0."));
    const std::string log = logged("minecraft-");
    EXPECT_THAT(log, HasSubstr("\n--gameDir\n" + client.store.game_dir().string() + "\n"));
    EXPECT_THAT(log, HasSubstr("\n--assetsDir\n" + client.store.assets_dir().string() + "\n"));
    EXPECT_THAT(log, HasSubstr("\n--username\nSteve_1\n"));
}

TEST_F(SessionTest, AGameThatCannotStartOrBeRecordedIsNotLeftBehind) {
    client.profile.java_override = "/no/such/java";
    EXPECT_TRUE(failed(play(), ErrorKind::Process, "Не удалось запустить Minecraft через «/no/such/java»"));
    expect_nothing_left();

    fake_java("exec sleep 600");
    support::write_file(client.store.root() / "launcher-game.json/in the way", "");
    EXPECT_TRUE(failed(play(), ErrorKind::Process, "Не удалось сохранить состояние Minecraft"));
    EXPECT_TRUE(support::succeeded(install::lock(client.store))) << "a live game would hold it";
}

TEST_F(SessionTest, AServerWhoseNameIsNotFoundIsANetworkFailure) {
    const auth::Config unknown{1, "tavrelholm", "play.tavrelholm.invalid:25565"};
    EXPECT_TRUE(failed(play([] {}, unknown), ErrorKind::Network,
                       "Не удалось найти адрес игрового сервера play.tavrelholm.invalid:25565"));
    EXPECT_THAT(logged("minecraft-"), testing::IsEmpty()) << "no game was started";
    expect_nothing_left();
}

} // namespace
} // namespace game::launch
