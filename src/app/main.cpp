#include "app/application.h"
#include "app/launcher.h"
#include "platform/data_dir.h"

#include <fmt/core.h>

#include <cstdlib>

namespace {

int fail(std::string_view message) {
    fmt::print(stderr, "Launcher: {}\n", message);
    return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv) {
    const auto data_dir = platform::data_dir();
    if (!data_dir)
        return fail(data_dir.error());

    const app::Application application(argc, argv);
    app::Launcher launcher(*data_dir);
    if (const auto opened = launcher.open_window(); !opened)
        return fail(opened.error());
    return app::Application::exec();
}
