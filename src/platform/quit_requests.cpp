#include "platform/quit_requests.h"

#include "base/try.h"
#include "platform/spawn.h"

#include <QSocketNotifier>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <optional>
#include <utility>

#include <unistd.h>

// POSIX alone, which both systems have: a handler that writes into a pipe, and a notifier that reads it. Only the
// making of the pipe differs between them.
namespace platform {
namespace {

constexpr std::array quit_signals{SIGTERM, SIGINT, SIGHUP};

/// The pipe's writing end, or -1. A lock-free atomic is all that a signal handler may touch.
std::atomic<int> request_pipe{-1};
static_assert(std::atomic<int>::is_always_lock_free);

/// What each signal that is now handled here did before.
std::array<std::optional<struct sigaction>, quit_signals.size()> replaced_actions;

extern "C" void note_request(int signal) {
    const int saved = errno;
    const char byte = static_cast<char>(signal);
    // A full pipe holds requests enough: the reader wants to know only that there was one.
    [[maybe_unused]] const auto written = ::write(request_pipe.load(), &byte, 1);
    errno = saved;
}

} // namespace

base::IoResult<std::unique_ptr<QuitRequests>> QuitRequests::watch() {
    // Neither end may reach a child: the game would keep the pipe open, and could write into it.
    auto [reading, writing] = TRY(spawn::private_pipe());
    std::unique_ptr<QuitRequests> requests(new QuitRequests(std::move(reading), std::move(writing)));

    request_pipe = requests->writing_.get();
    struct sigaction action {};
    action.sa_handler = note_request;
    // Calls that the signal interrupts go on, rather than fail with EINTR somewhere in a library.
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);
    for (std::size_t index = 0; index < quit_signals.size(); ++index) {
        struct sigaction before {};
        if (::sigaction(quit_signals[index], nullptr, &before) != 0)
            return base::last_error();
        // Whoever started the launcher with a signal ignored, as nohup does with SIGHUP, meant it to stay so.
        if (before.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(quit_signals[index], &action, nullptr) != 0)
            return base::last_error();
        replaced_actions[index] = before;
    }
    return requests;
}

QuitRequests::QuitRequests(base::Descriptor reading, base::Descriptor writing)
    : reading_(std::move(reading)), writing_(std::move(writing)) {}

QuitRequests::~QuitRequests() {
    for (std::size_t index = 0; index < quit_signals.size(); ++index) {
        if (const auto before = std::exchange(replaced_actions[index], std::nullopt))
            ::sigaction(quit_signals[index], &*before, nullptr);
    }
    // A handler that still runs on another thread writes into the pipe, which closes only after this.
    request_pipe = -1;
}

void QuitRequests::on_request(std::function<void()> handler) {
    handler_ = std::move(handler);
    // Requests that came before are still in the pipe, which the notifier therefore finds readable at once.
    notifier_ = std::make_unique<QSocketNotifier>(reading_.get(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { take_requests(); });
}

void QuitRequests::take_requests() {
    std::array<char, 64> bytes{};
    while (!reading_.read(bytes).value_or("").empty()) {
    }
    handler_();
}

} // namespace platform
