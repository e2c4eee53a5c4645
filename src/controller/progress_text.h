#pragma once

#include "game/download/progress.h"

/// How a progress report reads in the window.
namespace game::controller {

constexpr double mebibytes(auto bytes) {
    return static_cast<double>(bytes) / (1 << 20);
}

/// From 0 to 1; 0 for work of unknown size.
double fraction_done(const download::Progress& report);

/// The line under the progress bar.
std::string detail_line(const download::Progress& report);

} // namespace game::controller
