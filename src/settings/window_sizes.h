#pragma once

#include <array>
#include <optional>

/// The window sizes that the settings page offers.
namespace settings {

struct Size {
    int width = 0;
    int height = 0;

    bool operator==(const Size&) const = default;
};

/// In logical pixels, smallest first.
inline constexpr std::array<Size, 8> window_presets{
    {{1000, 600}, {1200, 700}, {1440, 840}, {1600, 900}, {1800, 1050}, {1920, 1080}, {2560, 1440}, {2880, 1620}}};
inline constexpr int default_window_preset = 1;

struct Display {
    /// In device pixels, like `frame`.
    Size size;
    /// Device pixels to the logical one.
    double scale = 1;
    /// What the system's frame adds to the window.
    Size frame;
};

/// How many presets, counted from the first, suit the display.
int fitting_presets(const Display& display);

std::optional<int> preset_index(Size size);

} // namespace settings
