#pragma once

#include "base/descriptor.h"

#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

/// The system's requests that the process end: SIGTERM (a log-out, `kill`), SIGINT (Ctrl+C) and SIGHUP (a closed
/// terminal). While this lives they no longer end the process at once. Each is handed to the handler from the Qt
/// event loop of the thread that gave it, so that the program can shut down in order. The signal handler itself only
/// writes a byte into a pipe, which no child inherits. One at a time in a process.
///
/// Make it before the Qt application, whose window system starts threads of its own: on macOS the pipe is marked
/// close-on-exec only after it is made, and a child that another thread started in between would keep it.
class QuitRequests {
public:
    /// Sets up the pipe and the signal handlers. Needs no Qt application yet. Requests that arrive before
    /// `on_request` wait for it.
    static base::IoResult<std::unique_ptr<QuitRequests>> watch();

    /// The signals end the process again, as they did before.
    ~QuitRequests();
    QuitRequests(const QuitRequests&) = delete;
    QuitRequests& operator=(const QuitRequests&) = delete;

    /// Called once for each burst of requests, however many signals it held. Give it once, on a thread that runs a
    /// Qt event loop, such as the application's.
    void on_request(std::function<void()> handler);

private:
    QuitRequests(base::Descriptor reading, base::Descriptor writing);

    void take_requests();

    base::Descriptor reading_;
    base::Descriptor writing_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::function<void()> handler_;
};

} // namespace platform
