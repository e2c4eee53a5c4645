#include "controller/controller.h"

#include "base/stop.h"
#include "game/diagnostics.h"
#include "game/process/watch.h"
#include "platform/memory.h"

namespace game::controller {
namespace {

void record_received(const profile::Store& store, const Command& command) {
    diagnostics::record(store, "operation.received",
                        json::Object{{"operation", command.operation.name()},
                                     {"previous_state", std::to_underlying(command.previous.state)},
                                     {"game", store.game_dir().string()},
                                     {"logs", store.logs_dir().string()}});
}

} // namespace

Controller::Controller(auth::Account& account, std::string manifest_url, Listener listener)
    : listener_(std::move(listener)),
      thread_(std::bind_front(&Controller::worker_loop, this), Context{account, std::move(manifest_url)}) {}

bool Controller::submit(Command command) {
    if (busy_ || !thread_.joinable())
        return false;
    busy_ = true;
    quiet_poll_ = command.operation.kind == Operation::Kind::PackPoll;
    cancel_ = Cancel();

    const std::scoped_lock lock(mutex_);
    job_ = Job{std::move(command), cancel_};
    job_ready_.notify_one();
    return true;
}

void Controller::stop() {
    if (!thread_.joinable())
        return;
    cancel_.request(CancelMode::Shutdown);
    thread_.request_stop();
    thread_.join();
}

void Controller::worker_loop(const base::StopToken& stop, Context context) {
    while (const auto job = next_job(stop)) {
        if (context.store)
            record_received(*context.store, job->command);
        {
            const auto result = run_operation(job->command.operation, context, job->cancel,
                                              std::bind_front(&Controller::report_progress, this));
            listener_.post(
                [this, completion = conclude(job->command, result, context, quiet_poll_)] { finish(completion); });
        }
        // An installation or a check may have parsed and hashed a great deal; the game wants that memory now.
        platform::release_free_memory();
    }
}

std::optional<Controller::Job> Controller::next_job(const base::StopToken& stop) {
    std::unique_lock lock(mutex_);
    job_ready_.wait(lock, stop, [this] { return job_.has_value(); });
    return stop.stop_requested() ? std::nullopt : std::exchange(job_, std::nullopt);
}

void Controller::report_progress(download::Progress report) {
    const bool just_started = report.title == process::started_title;
    if (just_started || report.title == "Minecraft уже работает") {
        listener_.post([this, report, just_started] { listener_.game_running(report, just_started); });
        return;
    }
    if (quiet_poll_ && report.title == "Проверка обновлений модпака")
        return;
    quiet_poll_ = false;

    std::unique_lock lock(mutex_);
    const bool flush_is_due = latest_progress_.has_value();
    latest_progress_ = std::move(report);
    lock.unlock();
    if (!flush_is_due)
        listener_.post([this] { flush_progress(); });
}

void Controller::flush_progress() {
    std::unique_lock lock(mutex_);
    const auto report = std::exchange(latest_progress_, std::nullopt);
    lock.unlock();
    if (report)
        listener_.progress(*report);
}

void Controller::finish(const Completion& completion) {
    busy_ = false;
    quiet_poll_ = false;
    listener_.finished(completion);
}

} // namespace game::controller
