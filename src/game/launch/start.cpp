#include "game/launch/start.h"

#include "game/diagnostics.h"
#include "game/files.h"
#include "game/java/command.h"
#include "game/launch/arguments.h"

#include <fmt/format.h>

#include <algorithm>

namespace game::launch {

namespace {

using process::Ending;

const files::SavedRecord argument_record(files::RecordFolder::Client,
                                         fs::path(profile::profile_folder) / "logs/launch-jvm.args");

Result<fs::path> write_argument_file(const profile::Store& store, const LaunchPlan& plan) {
    std::string text;
    for (const std::string& argument : plan.jvm_arguments)
        text += argfile_quote(argument) + '\n';
    text += argfile_quote(plan.main_class);

    fs::path path = argument_record.in(store.root());
    TRY(files::atomic_bytes(path, text));
    return path;
}

Result<std::vector<std::string>> command_line(const fs::path& argument_file, const LaunchPlan& plan,
                                              const auth::Identity& player) {
    const metadata::Variables variables{
        {"auth_player_name", player.nickname},
        {"auth_uuid", player.bare_uuid()},
        {"auth_xuid", ""},
        {"clientid", ""},
        {"user_type", "legacy"},
        {"user_properties", "{}"},
    };
    std::vector<std::string> arguments{"@" + argument_file.string()};
    for (const metadata::Template& argument : plan.game_arguments) {
        // Anyone can read a command line, so the token is the bootstrap's to fill in.
        if (argument.is_placeholder("auth_access_token"))
            arguments.push_back(argument.text());
        else
            arguments.push_back(TRY(metadata::substitute(argument, variables)));
    }
    return arguments;
}

fs::path log_path(const profile::Store& store) {
    const auto now = std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    return store.logs_dir() / fmt::format("minecraft-{}.log", std::max(now, std::chrono::seconds(0)).count());
}

json::Value describe(const Result<Ending>& result) {
    if (!result)
        return json::Object{{"Err", result.error().message}};
    return json::Object{{"Ok", *result == Ending::Detached ? "detached" : "exited_successfully"}};
}

/// One life of the game's process.
struct Run {
    const profile::Store& store;
    ipc::Channel& channel;
    const Cancel& cancel;
    const download::ProgressCallback& progress;
    fs::path log;

    Result<Ending> operator()(platform::Command command) const {
        const fs::path marker = TRY(process::marker_path(store.root()));
        platform::Child game = TRY(spawn(std::move(command)));
        auto ending = follow(game, marker);
        if (ending != Ending::Detached) {
            game.kill();
            (void)game.wait();
            (void)files::remove_file(marker);
        }
        return ending;
    }

    Result<platform::Child> spawn(platform::Command command) const {
        TRY(files::checked_metadata(log));
        const auto log_file = TRY(base::Descriptor::open(log, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW));
        command.output = command.errors = platform::Stdio::to(log_file);

        TRY(cancel.check());
        auto game = platform::Child::spawn(command);
        if (!game)
            return fail(ErrorKind::Process, "Не удалось запустить Minecraft через «{}»: {}. Журнал: {}",
                        files::java_path(command.program), Error(game.error()).message, files::java_path(log));
        return std::move(*game);
    }

    Result<Ending> follow(platform::Child& game, const fs::path& marker) const {
        const auto identity = TRY(process::record_start(game, marker, log));
        TRY(channel.bind_process(identity));
        return process::watch(game, log, cancel, progress);
    }
};

platform::Command game_command(const LaunchPlan& plan, std::vector<std::string> arguments, const install::Lock& lock,
                               const fs::path& socket) {
    platform::Command command = java::command(plan.java);
    platform::Environment environment = command.environment.value_or(platform::Environment());
    environment.erase("TAVREL_GAME_AUTH_PIPE");
    environment["TAVREL_GAME_AUTH_SOCKET"] = socket.string();
    command.environment = std::move(environment);
    command.arguments = std::move(arguments);
    command.working_folder = plan.working_directory;
    command.input = platform::Stdio::to(lock);
    command.kill_on_destruction = false;
    return command;
}

} // namespace

Result<Ending> start_game(const profile::Store& store, const LaunchPlan& plan, const auth::Identity& player,
                          const install::Lock& lock, ipc::Channel& channel, const Cancel& cancel,
                          const download::ProgressCallback& progress) {
    const fs::path argument_file = TRY(write_argument_file(store, plan));
    auto arguments = TRY(command_line(argument_file, plan, player));
    const Run run{store, channel, cancel, progress, log_path(store)};

    progress({.title = "Запуск процесса Minecraft"});
    diagnostics::record(store, "launch.process.request",
                        json::Object{{"java", files::java_path(plan.java)},
                                     {"working_directory", files::java_path(plan.working_directory)},
                                     {"log", files::java_path(run.log)}});
    auto ending = run(game_command(plan, std::move(arguments), lock, channel.socket_path()));
    diagnostics::record(store, "launch.process.result", json::Object{{"result", describe(ending)}});
    return ending;
}

} // namespace game::launch
