#include "base/stop.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace base {

namespace detail {

struct StopState {
    std::mutex mutex;
    /// Set once, under the mutex; read without it.
    std::atomic<bool> requested = false;
    std::list<StopCallback*> callbacks;
    /// The callback that the requesting thread runs now, which its destructor on another thread waits for.
    const StopCallback* running = nullptr;
    std::thread::id requester;
    std::condition_variable ran;
};

} // namespace detail

bool StopToken::stop_requested() const noexcept {
    return state_ && state_->requested.load(std::memory_order_acquire);
}

StopSource::StopSource() : state_(std::make_shared<detail::StopState>()) {}

bool StopSource::stop_requested() const noexcept {
    return get_token().stop_requested();
}

bool StopSource::request_stop() const {
    if (!state_)
        return false;
    std::unique_lock lock(state_->mutex);
    if (state_->requested)
        return false;
    state_->requested.store(true, std::memory_order_release);
    state_->requester = std::this_thread::get_id();
    while (!state_->callbacks.empty()) {
        StopCallback* callback = state_->callbacks.front();
        state_->callbacks.pop_front();
        callback->registered_ = false;
        state_->running = callback;
        lock.unlock();
        // The callback may end its own registration; nothing of it is touched after this call.
        callback->run();
        lock.lock();
        state_->running = nullptr;
        state_->ran.notify_all();
    }
    return true;
}

StopCallback::StopCallback(const StopToken& token, std::function<void()> callback)
    : state_(callback ? token.state_ : nullptr), callback_(std::move(callback)) {
    if (!state_)
        return;
    std::unique_lock lock(state_->mutex);
    if (state_->requested) {
        lock.unlock();
        run();
        return;
    }
    position_ = state_->callbacks.insert(state_->callbacks.end(), this);
    registered_ = true;
}

StopCallback::~StopCallback() {
    if (!state_)
        return;
    std::unique_lock lock(state_->mutex);
    if (registered_) {
        state_->callbacks.erase(position_);
    } else if (state_->running == this && state_->requester != std::this_thread::get_id()) {
        state_->ran.wait(lock, [this] { return state_->running != this; });
    }
}

Thread& Thread::operator=(Thread&& other) noexcept {
    if (this != &other) {
        stop_and_join();
        stop_ = std::move(other.stop_);
        thread_ = std::move(other.thread_);
    }
    return *this;
}

void Thread::stop_and_join() {
    if (!thread_.joinable())
        return;
    stop_.request_stop();
    thread_.join();
}

} // namespace base
