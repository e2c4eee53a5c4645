#include "game/process/watch.h"

#include "game/files.h"
#include "platform/window_list.h"

#include <fmt/format.h>

namespace game::process {

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds window_poll = 125ms;
/// A game runs for hours, so the launcher wakes rarely.
constexpr std::chrono::milliseconds exit_poll = 250ms;

/// Tells a window that has come to stay from one that only flashes up.
class SteadyWindow {
public:
    explicit SteadyWindow(pid_t pid) : pid_(pid) {}

    bool look() {
        const bool was_visible = std::exchange(visible_, platform::shows_window(pid_));
        if (!was_visible)
            visible_since_ = Clock::now();
        return visible_ && Clock::now() - visible_since_ >= 500ms;
    }

private:
    pid_t pid_;
    bool visible_ = false;
    Clock::time_point visible_since_;
};

std::unexpected<Error> exit_error(std::string_view what, const platform::ExitStatus& status, const fs::path& log) {
    const std::string code = status.code ? std::to_string(*status.code) : "неизвестно";
    return fail(ErrorKind::Process, "{}. Код: {}. Журнал: {}", what, code, files::java_path(log));
}

std::unexpected<Error> early_exit(const platform::ExitStatus& status, const fs::path& log) {
    return exit_error("Minecraft завершился до открытия окна", status, log);
}

Result<Ending> stopping(const Cancel& cancel) {
    if (cancel.mode() == CancelMode::Shutdown)
        return Ending::Detached;
    return fail(ErrorKind::Cancelled, "Запуск Minecraft отменён.");
}

/// Succeeds once the window is up, or once `cancel` is set.
Result<void> await_window(platform::Child& game, const fs::path& log, const Cancel& cancel,
                          std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    SteadyWindow window(game.pid());
    while (!window.look()) {
        const auto status = TRY(game.wait_for(window_poll, cancel.token()));
        if (cancel.cancelled())
            break;
        if (status)
            return early_exit(*status, log);
        if (Clock::now() >= deadline)
            return fail(ErrorKind::Process, "Окно Minecraft не появилось за 5 минут. Журнал: {}",
                        files::java_path(log));
    }
    return {};
}

Result<Ending> await_exit(platform::Child& game, const fs::path& log, const Cancel& cancel) {
    while (cancel.sleep(exit_poll)) {
        const auto status = TRY(game.try_wait());
        if (status && status->success())
            return Ending::Exited;
        if (status)
            return exit_error("Minecraft завершился с ошибкой", *status, log);
    }
    return stopping(cancel);
}

} // namespace

Result<ProcessIdentity> record_start(platform::Child& game, const fs::path& marker, const fs::path& log) {
    auto identity = write_marker(marker, game.pid());
    if (identity)
        return identity;
    game.kill();
    // A JVM that rejects its arguments may be gone already, and then its exit is the real failure.
    if (const auto status = game.wait(); status && status->signal != SIGKILL)
        return early_exit(*status, log);
    return fail(ErrorKind::Process, "Не удалось сохранить состояние Minecraft: {}", identity.error().message);
}

Result<Ending> watch(platform::Child& game, const fs::path& log, const Cancel& cancel,
                     const download::ProgressCallback& progress, std::chrono::milliseconds window_limit) {
    TRY(await_window(game, log, cancel, window_limit));
    if (cancel.cancelled())
        return stopping(cancel);
    progress({.title = std::string(started_title), .detail = fmt::format("PID {}", game.pid())});
    return await_exit(game, log, cancel);
}

} // namespace game::process
