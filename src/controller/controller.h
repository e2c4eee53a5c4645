#pragma once

#include "base/condition.h"
#include "base/stop.h"
#include "controller/completion.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace game::controller {

/// The thread that runs game operations, one at a time. Its owner's thread is the only one that may call it, and the
/// one on which the listener is called.
class Controller {
public:
    struct Listener {
        /// Has a closure run later on the owner's thread, or dropped once the owner is gone. Any thread calls it.
        std::function<void(std::function<void()>)> post;
        /// The newest report; older ones that were never shown are skipped.
        std::function<void(const download::Progress&)> progress;
        /// The game is up: `just_started` by this launcher, or left running by an earlier one.
        std::function<void(const download::Progress&, bool just_started)> game_running;
        /// The controller is free again when this is called.
        std::function<void(const Completion&)> finished;
    };

    Controller(auth::Account& account, std::string manifest_url, Listener listener);
    ~Controller() { stop(); }

    /// From `submit` until the listener hears of the end.
    bool busy() const { return busy_; }

    /// The running operation is a pack poll that has had nothing to show so far.
    bool quiet_poll() const { return quiet_poll_; }

    /// Starts `command`; false when busy or stopped.
    bool submit(Command command);

    /// Asks the running operation to end, as the player's stop.
    void cancel() { cancel_.request(CancelMode::Stop); }

    /// Ends the running operation, leaving a running game alone, and waits for the thread.
    void stop();

private:
    struct Job {
        Command command;
        Cancel cancel;
    };

    void worker_loop(const base::StopToken& stop, Context context);
    std::optional<Job> next_job(const base::StopToken& stop);
    void report_progress(download::Progress report);
    void flush_progress();
    void finish(const Completion& completion);

    const Listener listener_;
    bool busy_ = false;
    Cancel cancel_;
    std::atomic<bool> quiet_poll_ = false;

    std::mutex mutex_;
    base::ConditionVariable job_ready_;
    std::optional<Job> job_;
    std::optional<download::Progress> latest_progress_;

    base::Thread thread_;
};

} // namespace game::controller
