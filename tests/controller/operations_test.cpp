#include "controller/completion.h"

#include "base/deployment.h"
#include "base/stop.h"
#include "base/text.h"
#include "game/install/manager.h"
#include "game/java/managed.h"
#include "game/process/identity.h"
#include "platform/child.h"
#include "sandbox/services/modpack.h"
#include "support/game/client.h"
#include "support/results.h"
#include "support/wait.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstring>
#include <future>

#include <poll.h>
#include <sys/inotify.h>

namespace {

using namespace game::controller;
using namespace support;
using Kind = Operation::Kind;
using testing::AllOf;
using testing::HasSubstr;
using testing::Optional;

class SignedOut : public game::auth::Account {
    std::expected<json::Value, game::auth::AccountError> game_request(game::auth::Request, base::StopToken) override {
        return std::unexpected(game::auth::AccountError{"tavrel_session_required", "Войдите в лаунчер.", true});
    }
};

/// Runs operations one after another, as the controller's thread does.
class Operations : public testing::Test {
protected:
    /// `quiet` runs a pack poll that found nothing to show.
    Completion run(const Operation& operation, const game::Cancel& cancel = {}, bool quiet = false) {
        const auto result = run_operation(operation, context, cancel, ignore_progress);
        auto completion = conclude({operation, standing}, result, context, quiet);
        standing = completion.standing;
        return completion;
    }

    void install() {
        const auto completion = run({Kind::Install});
        ASSERT_EQ(standing.state, State::Ready) << completion.message.value_or("");
    }

    /// The fields of the newest record of a stage.
    json::Value logged(std::string_view stage) {
        const auto log = read_file(context.store->logs_dir() / "launcher-diagnostics.jsonl");
        json::Value fields;
        for (const auto line : base::text::split(base::text::trim(log), '\n')) {
            if (const auto record = must(json::parse(line)); record["stage"] == stage)
                fields = record["fields"];
        }
        return fields;
    }

    Client client;
    sandbox::Modpack& modpack = client.box.add<sandbox::Modpack>();
    SignedOut account;
    Context context{account, std::string(deployment::manifest_url)};
    Standing standing;
};

TEST_F(Operations, AnEmptyFolderBecomesAClientThatKeepsUpWithThePack) {
    const auto booted = run({Kind::Boot});
    EXPECT_EQ(standing, (Standing{State::NotInstalled, "Клиент не установлен"}));
    EXPECT_EQ(booted.needs_install_folder, true);
    EXPECT_THAT(booted.pack_status, Optional(HasSubstr("Подготовлена сборка 1.0.0")));

    // The pack pins the loader, whatever the repository has since released.
    client.loader.release("21.1.300");
    EXPECT_EQ(run({Kind::Install}).needs_install_folder, false);
    EXPECT_EQ(standing, (Standing{State::Ready, "Сборка 1.0.0 · Minecraft 1.21.1 · NeoForge 21.1.266"}));
    EXPECT_TRUE(fs::exists(client.manager.game_dir() / "servers.dat"));

    modpack.publish(sandbox::Modpack::next_release());
    run({Kind::PackPoll});
    EXPECT_THAT(standing.status, HasSubstr("Сборка 1.1.0 · "));

    client.box.inject(deployment::manifest_url, sandbox::fault::Status{503});
    run({Kind::Boot});
    EXPECT_EQ(standing.state, State::Ready);
    EXPECT_THAT(standing.status, testing::StartsWith("Сервер обновлений недоступен"));
}

TEST_F(Operations, DamageIsNamedAndARepairMendsItWithoutTouchingWorlds) {
    install();
    const auto installation = must(client.manager.load()).installation.value();
    const auto& victim = installation.assets.front();
    write_file(client.manager.assets_dir() / victim.path, "damaged");
    write_file(client.manager.game_dir() / "saves/world/level.dat", "mine");

    const auto verified = run({Kind::Verify});
    EXPECT_EQ(standing.state, State::Failed);
    EXPECT_TRUE(verified.open_settings);
    EXPECT_EQ(verified.notice_title, std::nullopt);
    EXPECT_EQ(verified.needs_repair, true);
    EXPECT_THAT(verified.message, Optional(HasSubstr(victim.path)));
    EXPECT_EQ(logged("ui.route")["reason"], "managed_files_failed");
    EXPECT_EQ(verified.pack_status, "");
    const auto polled = run({Kind::PackPoll}, {}, true);
    EXPECT_EQ(standing.state, State::Failed);
    EXPECT_EQ(polled.pack_status, std::nullopt) << "the pack is current, but the client is not";

    EXPECT_EQ(run({Kind::Repair}).message, "Клиент восстановлен. Миры и личные файлы сохранены.");
    EXPECT_EQ(run({Kind::Verify}).message, "Все управляемые игровые файлы прошли проверку.");
    EXPECT_EQ(read_file(client.manager.game_dir() / "saves/world/level.dat"), "mine");
}

TEST_F(Operations, ACheckThatUnpacksADamagedJavaAgainSaysSo) {
    install();
    const auto java = game::java::read_managed_receipt(client.manager).value().runtime.java;
    write_file(java, "#!/bin/sh\nexit 1\n");

    const auto verified = run({Kind::Verify});
    EXPECT_EQ(standing.state, State::Ready);
    EXPECT_EQ(verified.message,
              "Управляемая Java 21 ARM64 была повреждена и распакована заново. Остальные управляемые игровые файлы "
              "прошли проверку.");
    EXPECT_NE(game::java::read_managed_receipt(client.manager).value().runtime.java, java);
    EXPECT_EQ(run({Kind::Verify}).message, "Все управляемые игровые файлы прошли проверку.");
}

TEST_F(Operations, OnlyACheckOfTheClientClearsWhatAFailedCheckFound) {
    install();
    fs::remove_all(client.manager.assets_dir() / "objects");
    const fs::path mod = client.manager.game_dir() / "mods/windmills-1.0.jar";
    write_file(mod, "changed");

    const auto verified = run({Kind::Verify});
    ASSERT_EQ(verified.needs_repair, true);
    ASSERT_THAT(verified.message, Optional(HasSubstr("Требуется восстановление файла: objects/")));
    const Standing damaged = standing;

    // The poll finds the mod changed and fetches the pack again, which shows: it is no quiet poll.
    const auto polled = run({Kind::PackPoll});
    EXPECT_NE(read_file(mod), "changed");
    EXPECT_EQ(standing, damaged);
    EXPECT_EQ(polled.needs_repair, true);
    EXPECT_EQ(polled.pack_status, std::nullopt) << "the pack is whole, but the client is not ready";

    // Asked for updates, the launcher finds the pack current and still names what the client lacks.
    const auto updates = run({Kind::Updates});
    EXPECT_EQ(standing, damaged);
    EXPECT_EQ(updates.needs_repair, true);
    EXPECT_EQ(updates.pack_status, std::nullopt);
    EXPECT_THAT(updates.message,
                Optional(AllOf(HasSubstr("клиент всё ещё нужно восстановить"), HasSubstr(*verified.message))));

    run({Kind::Repair});
    EXPECT_EQ(standing.state, State::Ready);
    const auto current = run({Kind::Updates});
    EXPECT_EQ(current.needs_repair, false);
    EXPECT_THAT(current.pack_status, Optional(HasSubstr("актуальна")));
    EXPECT_EQ(standing.state, State::Ready);
}

TEST_F(Operations, ACheckOfAClientThatIsNotThereSaysHowItStands) {
    const auto nothing = run({Kind::Verify});
    EXPECT_EQ(standing, (Standing{State::NotInstalled, "Клиент не установлен"}));
    EXPECT_EQ(nothing.message, "Клиент ещё не установлен.");
    EXPECT_EQ(nothing.notice_title, std::nullopt);
    EXPECT_EQ(nothing.needs_install_folder, true);

    // A first installation that broke off is still to be finished, which the main button offers.
    client.box.inject(std::string(deployment::assets_url) + "/*", sandbox::fault::Status{503});
    run({Kind::Install});
    ASSERT_TRUE(must(client.manager.load()).pending);
    const auto interrupted = run({Kind::Verify});
    EXPECT_EQ(standing, (Standing{State::Paused, "Установка приостановлена"}));
    EXPECT_EQ(interrupted.message, "Клиент ещё не установлен.");
    EXPECT_EQ(interrupted.notice_title, std::nullopt);
}

TEST_F(Operations, WithoutAPackAnUpdateIsOfferedAndThenInstalled) {
    context.manifest_url.clear();
    install();
    EXPECT_THAT(run({Kind::Updates}).pack_status, Optional(HasSubstr("не найдено")));
    EXPECT_EQ(standing.state, State::Ready);

    client.loader.release("21.1.300");
    run({.kind = Kind::Play, .ram_gb = 2});
    EXPECT_EQ(logged("updates.checked")["available_neoforge"], "21.1.300");
    EXPECT_THAT(run({Kind::Updates}).pack_status, Optional(HasSubstr("Доступно обновление: NeoForge 21.1.300.")));
    EXPECT_EQ(standing, (Standing{State::UpdateAvailable, "Доступно обновление клиента"}));

    client.loader.release("21.1.301");
    run({Kind::Update});
    EXPECT_EQ(standing, (Standing{State::Ready, "Minecraft 1.21.1 · NeoForge 21.1.300"}));
    EXPECT_EQ(context.available_update, std::nullopt);
}

TEST_F(Operations, APlayThatIsRefusedOrStoppedLeavesTheClientReady) {
    install();
    const Standing ready = standing;

    EXPECT_EQ(run({.kind = Kind::Play, .ram_gb = 2}).notice_title, "Требуется вход Tavrel");
    EXPECT_EQ(standing, ready);
    EXPECT_EQ(logged("updates.policy")["policy"], "pinned_pack_manifest");

    const game::Cancel stopped;
    stopped.request(game::CancelMode::Stop);
    EXPECT_EQ(run({.kind = Kind::Play, .ram_gb = 2}, stopped).notice_title, std::nullopt);
    EXPECT_EQ(standing, ready);
}

/// A game of an earlier launcher, whose standard input is the only descriptor of the install lock that is left. It ends
/// as a game of many threads may: its first thread on SIGTERM, and the rest, which hold the lock on, once someone opens
/// `last_thread_ends`.
platform::Child ending_game(const game::profile::Store& store, const fs::path& last_thread_ends) {
    auto game = [&] {
        const auto lock = must(game::install::lock(store));
        return platform::Child::spawn({.program = ENDING_GAME_PROGRAM,
                                       .arguments = {last_thread_ends},
                                       .input = platform::Stdio::to(lock),
                                       .output = platform::Stdio::pipe(),
                                       .kill_on_destruction = true})
            .value();
    }();
    std::array<char, 16> line{};
    EXPECT_EQ(game.output().read(line).value(), "ready\n");
    must(game::process::write_marker(must(game::process::marker_path(store.root())), game.pid()));
    return game;
}

// The launcher's first try for the lock lets the game's last threads end.
TEST_F(Operations, ABootWaitsForTheLockOfTheGameOfAnEarlierLauncherThatIsEnding) {
    install();
    auto game = ending_game(*context.store, context.store->root() / "launcher.lock");

    std::atomic<bool> waiting = false;
    auto booting = std::async(std::launch::async, [&] {
        return run_operation({Kind::Boot}, context, {}, [&](const game::download::Progress& progress) {
            waiting = waiting || progress.title == "Minecraft уже работает";
        });
    });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    game.kill(SIGTERM);
    const auto result = booting.get();
    EXPECT_TRUE(succeeded(result));
    EXPECT_EQ(conclude({Operation{Kind::Boot}, standing}, result, context, false).standing.state, State::Ready);
}

/// Counts the opens of a file, each of which the system tells apart from the next by its closing.
class Opens {
public:
    explicit Opens(const fs::path& file) : watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(::inotify_add_watch(watch_.get(), file.c_str(), IN_OPEN | IN_CLOSE), 0) << std::strerror(errno);
    }

    /// Those since the last call, once there is one at least or a minute has gone by.
    int wait() {
        pollfd ready{watch_.get(), POLLIN, 0};
        ::poll(&ready, 1, 60'000);
        return count();
    }

    /// Those since the last call.
    int count() {
        int opens = 0;
        alignas(inotify_event) std::array<char, 4096> buffer{};
        for (ssize_t length = 0; (length = ::read(watch_.get(), buffer.data(), buffer.size())) > 0;)
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                opens += (event->mask & IN_OPEN) != 0 ? 1 : 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        return opens;
    }

private:
    base::Descriptor watch_;
};

TEST_F(Operations, ABootThatIsCancelledWhileAnEndingGameHoldsTheLockStopsWaitingForIt) {
    install();
    const fs::path release = context.store->root() / "release";
    write_file(release, "");
    auto game = ending_game(*context.store, release);

    const game::Cancel cancel;
    std::atomic<bool> waiting = false;
    auto booting = std::async(std::launch::async, [&] {
        return run_operation({Kind::Boot}, context, cancel, [&](const game::download::Progress& progress) {
            waiting = waiting || progress.title == "Minecraft уже работает";
        });
    });
    ASSERT_TRUE(eventually([&] { return waiting.load(); }));
    Opens opens(context.store->root() / "launcher.lock");
    game.kill(SIGTERM);
    // Its first try for the lock, once the game's first thread has ended.
    ASSERT_GT(opens.wait(), 0);
    cancel.request(game::CancelMode::Stop);
    const auto result = booting.get();
    EXPECT_TRUE(failed(result, game::ErrorKind::Cancelled));
    // The try that may have been under way as the cancel came, and no other.
    EXPECT_LE(opens.count(), 1);
    ASSERT_TRUE(base::Descriptor::open(release, O_RDONLY));
    EXPECT_TRUE(game.wait_for(std::chrono::minutes(1)).value());
}

TEST_F(Operations, ANetworkFailureIsShownButItsAddressIsNotLogged) {
    client.box.inject(deployment::version_manifest_url, sandbox::fault::Status{503});
    const auto failed = run({Kind::Install});
    EXPECT_EQ(standing, (Standing{State::Failed, "Не удалось завершить операцию"}));
    EXPECT_THAT(failed.message, Optional(HasSubstr("503")));
    EXPECT_EQ(logged("operation.failed")["message"], "Ошибка сети; адрес и параметры запроса не записываются.");
}

TEST_F(Operations, AFolderOrJavaThatWillNotDoChangesNothing) {
    unsetenv("TAVREL_GAME_ROOT");
    install();
    const Standing ready = standing;
    const TempDir other;
    const auto java = must(client.manager.load()).java_override.value();

    const std::pair<Operation, const char*> cases[] = {
        {{Kind::Apply, "relative"}, "Укажите полный путь папки клиента."},
        {{Kind::Apply, other.path(), "/bin/false"}, "Java"},
        {{Kind::Apply, client.manager.root(), java.parent_path() / "javac"}, "Повреждены сведения об управляемой Java"},
    };
    for (const auto& [operation, reason] : cases) {
        EXPECT_THAT(run(operation).message, Optional(HasSubstr(reason)));
        EXPECT_EQ(standing, ready);
        EXPECT_EQ(context.store->root(), client.manager.root());
    }

    EXPECT_TRUE(run({Kind::Apply, client.manager.root(), java}).succeeded);
    EXPECT_EQ(must(client.manager.load()).java_preferred, java);

    EXPECT_EQ(run({Kind::Apply, other.path()}).needs_install_folder, true);
    EXPECT_EQ(standing.state, State::NotInstalled);
    EXPECT_EQ(must(game::profile::Store::user()).root(), other.path());
}

TEST_F(Operations, HousekeepingReportsWithoutChangingTheStanding) {
    standing = {State::Paused, "Установка приостановлена"};
    write_file(client.manager.cache_dir() / ".java.tar.gz.part", std::string(3 << 19, 'x'));
    EXPECT_THAT(run({Kind::Clean}).message, Optional(HasSubstr("1.5 МБ")));

    const TempDir bin;
    write_file(bin / "xdg-open", "#!/bin/sh\necho \"$1\" > \"$0.target\"\n");
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    setenv("PATH", bin.path().c_str(), 1);
    EXPECT_TRUE(run({Kind::Logs}).succeeded);
    EXPECT_EQ(read_file(bin / "xdg-open.target"), client.manager.logs_dir().string() + "\n");
    EXPECT_EQ(logged("shell.open.accepted")["hresult"], "0x00000000");

    fs::remove(bin / "xdg-open");
    EXPECT_TRUE(run({Kind::GameFolder}).notice_title);
    EXPECT_EQ(standing.state, State::Paused);
}

} // namespace
