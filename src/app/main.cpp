#include "app/application.h"
#include "app/launcher.h"
#include "platform/data_dir.h"
#include "platform/file_names.h"
#include "platform/quit_requests.h"

#include <fmt/core.h>

#include <cstdlib>
#include <memory>

namespace {

int fail(std::string_view message) {
    fmt::print(stderr, "Launcher: {}\n", message);
    return EXIT_FAILURE;
}

/// Without it the launcher still runs, and the system's requests to quit end it at once.
std::unique_ptr<platform::QuitRequests> watch_quit_requests() {
    auto requests = platform::QuitRequests::watch();
    if (!requests) {
        fmt::print(stderr, "Launcher signals: {}\n", platform::error_text(requests.error()));
        return nullptr;
    }
    return std::move(*requests);
}

} // namespace

int main(int argc, char** argv) {
    const auto data_dir = platform::data_dir();
    if (!data_dir)
        return fail(data_dir.error());

    // Made while this is the only thread, before the application starts those of the window system, and gone only
    // after the launcher's shut-down, which a repeated request therefore cannot cut short.
    const auto quit_requests = watch_quit_requests();
    const app::Application application(argc, argv);
    app::Launcher launcher(*data_dir);
    if (quit_requests) {
        // The system's request is not put to the player as a close of the window is: it would not wait for an answer.
        quit_requests->on_request([&launcher] { launcher.shell.close_confirmed(); });
    }
    if (const auto opened = launcher.open_window(); !opened)
        return fail(opened.error());
    return app::Application::exec();
}
