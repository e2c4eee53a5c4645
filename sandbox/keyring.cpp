#include "sandbox/keyring.h"

#include <cstdlib>
#include <stdexcept>

namespace sandbox {
namespace {

namespace fs = std::filesystem;

constexpr auto cannot_start = "cannot start the keyring; it needs dbus and gnome-keyring";

// Runs on the new bus. A call to the keyring before it owns its name would start a second, locked one.
constexpr const char* supervisor_script = R"sh(
runtime=$(mktemp -d) || exit
trap 'kill $keyring; wait; rm -rf "$runtime"' EXIT
trap '' PIPE
export HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="${1:-$runtime}"
mkdir -p "$XDG_DATA_HOME"
unset GNOME_KEYRING_CONTROL
printf tavrel-sandbox | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
keyring=$!

ask() { dbus-send --session --print-reply --dest="$@"; }
until ask org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets | grep -q true; do
    kill -0 $keyring || exit
    sleep 0.01
done
ask org.freedesktop.secrets /org/freedesktop/secrets org.freedesktop.Secret.Service.ReadAlias string:default |
    grep -q /login || exit

echo "$DBUS_SESSION_BUS_ADDRESS"
read -r _
)sh";

constexpr const char* empty_keyring_script = R"sh(
ask() { dbus-send --session --print-reply --dest=org.freedesktop.secrets "$@"; }
for item in $(ask /org/freedesktop/secrets/collection/login org.freedesktop.DBus.Properties.Get \
        string:org.freedesktop.Secret.Collection string:Items | grep -o '/org/[^"]*'); do
    ask "$item" org.freedesktop.Secret.Item.Delete >/dev/null || exit
done
)sh";

platform::Child start_supervisor(const fs::path& folder) {
    // In a process group of its own, so that Ctrl+C does not take the bus from under the launcher.
    auto child = platform::Child::spawn(
        {.program = "dbus-run-session",
         .arguments = {"--", "sh", "-c", supervisor_script, "sh", folder.empty() ? folder : fs::absolute(folder)},
         .input = platform::Stdio::pipe(),
         .output = platform::Stdio::pipe(),
         .errors = platform::Stdio::null(),
         .own_process_group = true});
    if (!child)
        throw std::runtime_error(cannot_start);
    return std::move(*child);
}

std::string read_line(const base::Descriptor& pipe) {
    std::string line;
    for (char c = 0; !pipe.read({&c, 1}).value_or("").empty() && c != '\n';)
        line += c;
    return line;
}

} // namespace

Keyring::Keyring(const fs::path& folder)
    : supervisor_(start_supervisor(folder)), bus_address_(read_line(supervisor_.output())) {
    if (bus_address_.empty())
        throw std::runtime_error(cannot_start);
}

Keyring::~Keyring() {
    supervisor_.input().close();
    supervisor_.wait();
}

void Keyring::use_in_this_process() {
    static const auto* const keyring = new Keyring(fs::path());
    setenv("DBUS_SESSION_BUS_ADDRESS", keyring->bus_address().c_str(), 1);
    const auto emptied =
        platform::run({.program = "sh", .arguments = {"-c", empty_keyring_script}}, std::chrono::minutes(1));
    if (!emptied || !emptied->status.success())
        throw std::runtime_error("cannot empty the keyring");
}

} // namespace sandbox
