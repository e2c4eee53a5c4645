#pragma once

// Asking a thread to stop. The standard library of the Mac has no stop tokens
// and no joining thread, so the launcher carries its own, with the meaning that the standard gives them.

#include <functional>
#include <list>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>

namespace base {

namespace detail {
struct StopState;
}

/// Tells whether a stop was requested of the source that it came from. A token made by default is never stopped.
class StopToken {
public:
    StopToken() noexcept = default;

    bool stop_requested() const noexcept;
    /// Whether a stop can ever be requested: the token came from a source.
    bool stop_possible() const noexcept { return state_ != nullptr; }

private:
    friend class StopSource;
    friend class StopCallback;
    explicit StopToken(std::shared_ptr<detail::StopState> state) : state_(std::move(state)) {}

    std::shared_ptr<detail::StopState> state_;
};

/// Requests a stop of every token taken from it. Copies share one request; a source that was moved from has none.
class StopSource {
public:
    StopSource();

    StopToken get_token() const noexcept { return StopToken(state_); }
    bool stop_requested() const noexcept;
    /// Requests the stop and runs every callback registered so far, on this thread, before it returns. Only the first
    /// request runs them; it alone returns true.
    bool request_stop() const;

private:
    std::shared_ptr<detail::StopState> state_;
};

/// Runs `callback` once a stop is requested of `token`, or at once when it already was. Once the destructor returns,
/// the callback neither runs nor is running on another thread. An empty `callback` is never called. One that throws
/// ends the program with std::terminate, as the standard's does.
class StopCallback {
public:
    StopCallback(const StopToken& token, std::function<void()> callback);
    ~StopCallback();

    StopCallback(const StopCallback&) = delete;
    StopCallback& operator=(const StopCallback&) = delete;

private:
    friend class StopSource;

    // An exception cannot leave it: the requester would go on with the callback still marked as running, and any
    // thread that then ended that registration would wait for it for ever.
    void run() noexcept { callback_(); }

    std::shared_ptr<detail::StopState> state_;
    std::function<void()> callback_;
    std::list<StopCallback*>::iterator position_;
    bool registered_ = false;
};

/// A thread that is asked to stop and joined when it is let go. A function that takes a `StopToken` first is given
/// the thread's own.
class Thread {
public:
    Thread() = default;

    template <class Function, class... Args>
    requires(!std::is_same_v<std::remove_cvref_t<Function>, Thread>) explicit Thread(Function&& function,
                                                                                     Args&&... args) {
        if constexpr (std::is_invocable_v<std::decay_t<Function>, StopToken, std::decay_t<Args>...>)
            thread_ = std::thread(std::forward<Function>(function), stop_.get_token(), std::forward<Args>(args)...);
        else
            thread_ = std::thread(std::forward<Function>(function), std::forward<Args>(args)...);
    }

    Thread(Thread&& other) noexcept = default;
    Thread& operator=(Thread&& other) noexcept;
    ~Thread() { stop_and_join(); }

    bool joinable() const noexcept { return thread_.joinable(); }
    void join() { thread_.join(); }
    bool request_stop() const { return stop_.request_stop(); }
    StopSource get_stop_source() const noexcept { return stop_; }
    StopToken get_stop_token() const noexcept { return stop_.get_token(); }

private:
    void stop_and_join();

    StopSource stop_;
    std::thread thread_;
};

} // namespace base
