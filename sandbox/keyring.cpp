#include "sandbox/keyring.h"

#include <cstdlib>
#include <stdexcept>

namespace sandbox {
namespace {

namespace fs = std::filesystem;

constexpr auto cannot_start = "cannot start the keyring; it needs dbus and gnome-keyring";

// The bus can start the accessibility service and nothing else: no prompter, and no wallet of the user's desktop.
// Nothing it starts is told of the display: told of one, the accessibility registry of this bus now and then never came
// up, and a program that finds no registry when it first describes itself is never described to a screen reader.
constexpr const char* supervisor_script = R"sh(
runtime=$(mktemp -d /tmp/tavrel-keyring-XXXXXX) || exit
trap 'kill $keyring $bus; wait; rm -rf "$runtime"' EXIT
trap 'exit' PIPE TERM HUP
export HOME="$runtime" XDG_RUNTIME_DIR="$runtime" XDG_DATA_HOME="${1:-$runtime}"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus"
unset GNOME_KEYRING_CONTROL DISPLAY WAYLAND_DISPLAY
mkdir -p "$XDG_DATA_HOME" "$runtime/services"
cp /usr/share/dbus-1/services/org.a11y.Bus.service "$runtime/services"

cat >"$runtime/bus.conf" <<CONFIG
<busconfig>
  <type>session</type>
  <listen>$DBUS_SESSION_BUS_ADDRESS</listen>
  <servicedir>$runtime/services</servicedir>
  <policy context="default"><allow own="*"/><allow send_destination="*"/><allow receive_sender="*"/></policy>
</busconfig>
CONFIG

# await PROCESS EXPECTED DESTINATION CALL...
await() {
    process=$1 expected=$2
    shift 2
    until dbus-send --session --print-reply --dest="$@" | grep -q "$expected"; do
        kill -0 $process || exit
        sleep 0.01
    done
}

dbus-daemon --nofork --config-file="$runtime/bus.conf" >/dev/null &
bus=$!
await $bus string org.freedesktop.DBus / org.freedesktop.DBus.GetId

printf tavrel-sandbox | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null &
keyring=$!
await $keyring path org.freedesktop.secrets /org/freedesktop/secrets \
    org.freedesktop.Secret.Service.ReadAlias string:default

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
        {.program = "sh",
         .arguments = {"-c", supervisor_script, "sh", folder.empty() ? folder : fs::absolute(folder)},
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
    (void)supervisor_.wait();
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
