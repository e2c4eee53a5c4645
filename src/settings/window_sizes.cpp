#include "settings/window_sizes.h"

#include <algorithm>
#include <cmath>

namespace settings {
namespace {

bool covers(Size outer, Size inner) {
    return outer.width >= inner.width && outer.height >= inner.height;
}

int considered_presets(Size display) {
    if (covers(display, {3840, 2160}))
        return 8;
    return covers(display, {2560, 1440}) ? 6 : 4;
}

bool fits(Size preset, const Display& display) {
    return std::ceil(display.scale * preset.width) <= display.size.width - display.frame.width &&
           std::ceil(display.scale * preset.height) <= display.size.height - display.frame.height;
}

} // namespace

int fitting_presets(const Display& display) {
    int count = 0;
    while (count < considered_presets(display.size) && fits(window_presets[count], display))
        ++count;
    return count;
}

std::optional<int> preset_index(Size size) {
    const auto* found = std::ranges::find(window_presets, size);
    if (found == window_presets.end())
        return std::nullopt;
    return static_cast<int>(found - window_presets.begin());
}

} // namespace settings
