#pragma once

#include "base/json_record.h"

namespace settings {

inline constexpr int format_version = 1;

inline constexpr int min_ram_gb = 2;
inline constexpr int max_ram_gb = 16;
inline constexpr int default_ram_gb = 8;

struct Window {
    int width = 1200;
    int height = 700;
    bool remember_size = true;
    bool minimize_to_tray_on_play = true;
    bool minimize_to_tray_on_close = false;

    bool operator==(const Window&) const = default;

    static constexpr json::Record json_record{"WindowSettings"};
    static void json_fields(auto& self, auto& field) {
        field("width", self.width, json::Presence::Defaulted);
        field("height", self.height, json::Presence::Defaulted);
        field("remember_size", self.remember_size, json::Presence::Defaulted);
        field("minimize_to_tray_on_play", self.minimize_to_tray_on_play, json::Presence::Defaulted);
        field("minimize_to_tray_on_close", self.minimize_to_tray_on_close, json::Presence::Defaulted);
    }
};

/// The content of "settings.json".
struct Settings {
    int version = format_version;
    int ram_gb = default_ram_gb;
    Window window;

    bool operator==(const Settings&) const = default;

    static constexpr json::Record json_record{"Settings"};
    static void json_fields(auto& self, auto& field) {
        field("version", self.version, json::Presence::Defaulted);
        field("ram_gb", self.ram_gb, json::Presence::Defaulted);
        field("window", self.window, json::Presence::Defaulted);
    }
};

} // namespace settings
