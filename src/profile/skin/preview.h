#pragma once

#include "profile/skin/image.h"

namespace profile::skin {

/// Flat pictures of a skin, with the overlay blended over the base.
struct Preview {
    Bitmap<24, 40> front;
    Bitmap<24, 40> back;
    Bitmap<8, 8> head;
};

Preview render(const Image& image, bool slim);

} // namespace profile::skin
