#include "auth/auth.h"

#include "auth/worker.h"
#include "base/condition.h"
#include "base/deployment.h"
#include "base/stop.h"
#include "base/text.h"

#include <algorithm>
#include <cstdlib>

namespace auth {
namespace {

using namespace std::chrono_literals;

constexpr auto game_request_limit = 35s;

bool is_public_service(const base::Url& url) {
    const auto& host = url.host();
    const bool is_address =
        host.starts_with('[') || std::ranges::all_of(host, [](char c) { return base::text::is_digit(c) || c == '.'; });
    return url.scheme() == "https" && !is_address && host != "localhost";
}

/// Shared with the account thread, which may answer after the game has stopped waiting.
class GameAnswer {
public:
    void give(Result<json::Value> answer) {
        const std::scoped_lock lock(mutex_);
        answer_ = std::move(answer);
        given_.notify_all();
    }

    Result<json::Value> wait(const base::StopToken& stop) {
        std::unique_lock lock(mutex_);
        if (!given_.wait_for(lock, stop, game_request_limit, [&] { return answer_.has_value(); }))
            return std::unexpected(Error::network());
        return std::move(*answer_);
    }

private:
    std::mutex mutex_;
    base::ConditionVariable given_;
    std::optional<Result<json::Value>> answer_;
};

} // namespace

std::string configured_base() {
    const char* chosen = std::getenv("TAVREL_AUTH_URL");
    return std::string(chosen && base::text::is_utf8(chosen) ? chosen : deployment::account_url);
}

Auth::Auth(std::string_view base, ReplySink sink) {
    auto client = http::Client::create(base, stop_.get_token());
    if (!client || !is_public_service(client->base()))
        return;

    Worker::Window window{.post = [this, sink = std::move(sink)](Reply reply) { sink(serving_, std::move(reply)); },
                          .still_waiting = [this] { return is_latest(serving_); }};
    accepting_ = true;
    thread_ = std::thread([this, worker = Worker(std::move(*client), stop_.get_token(), std::move(window))]() mutable {
        serve_until_stopped(worker);
    });
}

bool Auth::available() const {
    const std::scoped_lock lock(mutex_);
    return accepting_;
}

bool Auth::submit(Request request, Screen screen) {
    return enqueue([request = std::move(request), screen](Worker& worker) { worker.serve(request, screen); }, true);
}

std::expected<json::Value, game::auth::AccountError> Auth::game_request(game::auth::Request request,
                                                                        base::StopToken stop) {
    const auto pending = std::make_shared<GameAnswer>();
    const auto job = [pending, request = std::move(request)](Worker& worker) { pending->give(worker.serve(request)); };
    auto answer = enqueue(job, false) ? pending->wait(stop) : fail("Служба сессии Tavrel недоступна.");
    if (answer)
        return std::move(*answer);
    const auto& [code, message, unauthorized] = answer.error();
    return std::unexpected(game::auth::AccountError{code, message, unauthorized});
}

void Auth::stop() {
    {
        const std::scoped_lock lock(mutex_);
        accepting_ = false;
    }
    changed_.notify_all();
    stop_.request_stop();
    if (thread_.joinable())
        thread_.join();
}

bool Auth::enqueue(std::function<void(Worker&)> run, bool supersedes) {
    const std::scoped_lock lock(mutex_);
    if (!accepting_)
        return false;
    jobs_.push_back({supersedes ? ++latest_ : latest_.load(), std::move(run)});
    changed_.notify_all();
    return true;
}

/// A queued request goes before a renewal that is due. Nothing once the thread is stopped and the queue is empty.
std::optional<Auth::Job> Auth::next_job(const Worker& worker) {
    std::unique_lock lock(mutex_);
    const auto has_news = [&] { return !jobs_.empty() || !accepting_; };
    if (const auto deadline = worker.deadline(); deadline && !changed_.wait_until(lock, *deadline, has_news))
        return Job{latest_, &Worker::renew_on_time};
    changed_.wait(lock, has_news);
    if (jobs_.empty())
        return std::nullopt;
    auto job = std::move(jobs_.front());
    jobs_.pop_front();
    return job;
}

void Auth::serve_until_stopped(Worker& worker) {
    while (const auto job = next_job(worker)) {
        serving_ = job->serial;
        job->run(worker);
    }
}

} // namespace auth
