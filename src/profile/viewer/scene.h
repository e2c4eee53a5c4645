#pragma once

#include "profile/skin/image.h"

namespace profile::viewer {

/// An eye that orbits the middle of the model.
struct Camera {
    /// Degrees; 0 looks at the model's front, 90 at its left side.
    float yaw = -28;
    /// Degrees; positive looks from above.
    float pitch = 10;
    float distance = 70;

    bool operator==(const Camera&) const = default;
};

/// All that one frame shows. It is a plain value, so that the thread that draws can have its own copy.
struct Scene {
    skin::Image skin;
    /// Changes whenever `skin` does.
    std::uint64_t skin_revision = 0;
    bool slim = false;
    bool show_layers = true;
    Camera camera;
};

} // namespace profile::viewer
