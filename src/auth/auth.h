#pragma once

#include "auth/messages.h"
#include "base/stop.h"
#include "game/auth/account.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace auth {

class Worker;

/// `TAVREL_AUTH_URL`, or else the community's account service.
std::string configured_base();

/// The account thread. It serves requests in the order given and, between them, renews the session before it expires.
/// Any thread may use it.
class Auth final : public game::auth::Account {
public:
    /// Counts the window's requests. Only a reply with the latest serial may change the window.
    using Serial = std::uint64_t;
    /// Called on the account thread.
    using ReplySink = std::function<void(Serial, Reply)>;

    /// Starts the thread, provided that `base` is an https address with a real domain name.
    Auth(std::string_view base, ReplySink sink);
    ~Auth() override { stop(); }

    /// False when the service is off or the thread was stopped.
    bool available() const;

    /// Queues a request made on `screen` and makes the replies to all earlier ones stale. False when not `available`.
    bool submit(Request request, Screen screen);

    /// Makes the replies to all earlier requests stale. A sign-in that is under way is undone.
    void abandon_requests() { ++latest_; }

    bool is_latest(Serial serial) const { return serial == latest_; }

    std::expected<json::Value, game::auth::AccountError> game_request(game::auth::Request request,
                                                                      base::StopToken stop) override;

    /// Ends the thread without waiting for the network. A queued sign-out is still recorded for the next start.
    void stop();

private:
    struct Job {
        Serial serial;
        std::function<void(Worker&)> run;
    };

    bool enqueue(std::function<void(Worker&)> run, bool supersedes);
    std::optional<Job> next_job(const Worker& worker);
    void serve_until_stopped(Worker& worker);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool accepting_ = false;
    std::atomic<Serial> latest_ = 0;
    /// The serial of the job being served. The account thread's own.
    Serial serving_ = 0;
    base::StopSource stop_;
    std::thread thread_;
};

} // namespace auth
