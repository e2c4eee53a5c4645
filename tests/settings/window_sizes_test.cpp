#include "settings/window_sizes.h"

#include <gtest/gtest.h>

namespace settings {
namespace {

TEST(WindowSizes, CountsThePresetsThatSuitTheDisplay) {
    const std::pair<Display, int> cases[] = {
        {{{999, 600}}, 0},      {{{1366, 768}}, 2},     {{{1440, 840}}, 3},          {{{1440, 840}, 1, {0, 1}}, 2},
        {{{1920, 1080}}, 4},    {{{3440, 1439}}, 4},    {{{2560, 1440}}, 6},         {{{3840, 2160}}, 8},
        {{{2880, 1800}, 2}, 3}, {{{5120, 2880}, 2}, 7}, {{{1596, 1000}, 1.3305}, 1},
    };
    for (const auto& [display, count] : cases)
        EXPECT_EQ(fitting_presets(display), count) << display.size.width << "×" << display.size.height;
}

} // namespace
} // namespace settings
