#pragma once

#include "platform/child.h"

#include <filesystem>
#include <string>

namespace sandbox {

/// A session bus of its own with an unlocked gnome-keyring on it, which stands in for the Keychain. Both end with
/// this object or with this process, however that ends.
class Keyring {
public:
    /// Keeps the secrets in `folder` for the next run; with an empty path they go when the keyring does.
    explicit Keyring(const std::filesystem::path& folder);
    ~Keyring();

    /// The value for `DBUS_SESSION_BUS_ADDRESS`.
    const std::string& bus_address() const { return bus_address_; }

    /// Puts this process on an empty, temporary keyring. A process joins one session bus for life, and GLib ends it if
    /// that bus goes first, so all calls share one keyring, which outlasts the process by a moment.
    static void use_in_this_process();

private:
    /// Cleans up and ends when its input closes.
    platform::Child supervisor_;
    std::string bus_address_;
};

} // namespace sandbox
