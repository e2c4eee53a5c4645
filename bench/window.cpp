#include "bench.h"

#include "platform/child.h"
#include "sandbox/keyring.h"
#include "sandbox/sandbox.h"
#include "sandbox/services/all.h"
#include "support/files.h"
#include "support/wait.h"

#include <fmt/format.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace bench {
namespace {

using namespace std::chrono_literals;

/// Sees a window's first frame as a player does, so that neither program has to report anything.
class Screen {
public:
    Screen() {
        if (xcb_connection_has_error(x_))
            throw std::runtime_error("there is no display");
    }
    ~Screen() { xcb_disconnect(x_); }

    void wait_until_lit(bool lit) const {
        if (!support::eventually([&] { return is_middle_lit() == lit; }))
            throw std::runtime_error(lit ? "no window appeared" : "the screen is not empty");
    }

private:
    bool is_middle_lit() const {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        const auto request = xcb_get_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root,
                                           static_cast<std::int16_t>(screen->width_in_pixels / 2),
                                           static_cast<std::int16_t>(screen->height_in_pixels / 2), 1, 1, 0xffffff);
        const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> pixel(
            xcb_get_image_reply(x_, request, nullptr), std::free);
        return pixel &&
               std::any_of(xcb_get_image_data(pixel.get()), xcb_get_image_data(pixel.get()) + 3, std::identity());
    }

    xcb_connection_t* x_ = xcb_connect(nullptr, nullptr);
};

/// The number after `key` in a process's status file.
double status_figure(const platform::Child& child, std::string_view key) {
    const std::string status = support::read_file(fmt::format("/proc/{}/status", child.pid()));
    return std::stod(status.substr(status.find(key) + key.size()));
}

/// The resident memory in MiB, once it has stopped changing.
double settled_memory(const platform::Child& child) {
    double kibibytes = 0;
    std::ignore = support::eventually([&] {
        std::this_thread::sleep_for(700ms);
        const double now = status_figure(child, "VmRSS:");
        return std::exchange(kibibytes, now) == now;
    });
    return kibibytes / 1024;
}

/// Starts programs on the bench's display, inside a sandbox with every service.
class Desktop {
public:
    Desktop() {
        sandbox::add_all_services(box_);
        box_.set_variable("DBUS_SESSION_BUS_ADDRESS", keyring_.bus_address());
    }

    Measure startup(std::string_view name) {
        return [this, name] {
            screen_.wait_until_lit(false);
            std::optional<platform::Child> child;
            return timed([&] { child = open(name); })();
        };
    }

    Measure memory(std::string_view name) {
        return [this, name] {
            screen_.wait_until_lit(false);
            return settled_memory(open(name));
        };
    }

private:
    platform::Child open(std::string_view name) {
        auto child = platform::Child::spawn({.program = program(name),
                                             .environment = box_.environment(),
                                             .errors = platform::Stdio::null(),
                                             .kill_on_destruction = true});
        if (!child)
            throw std::system_error(child.error());
        screen_.wait_until_lit(true);
        return std::move(*child);
    }

    sandbox::Sandbox box_;
    sandbox::Keyring keyring_{std::filesystem::path()};
    Screen screen_;
};

constexpr std::string_view launcher = "TavrelLauncher";
constexpr std::string_view empty_window = "tavrel-bench-empty-window";

const Benchmark startup("startup", [] {
    Desktop desktop;
    return compare(desktop.startup(launcher), desktop.startup(empty_window), 11);
});

const Benchmark memory("memory", [] {
    Desktop desktop;
    return compare(desktop.memory(launcher), desktop.memory(empty_window), 1, "MiB");
});

} // namespace
} // namespace bench
