#pragma once

#include "auth/error.h"
#include "profile/skin/image.h"

#include <string_view>

namespace profile::skin {

constexpr std::size_t max_png_bytes = 256 * 1024;

/// The skin in a static 64×64 or 64×32 PNG, in the modern layout and with an opaque base layer.
/// `png` may be hostile: the container is checked from end to end before a decoder sees any of it.
auth::Result<Image> decode(std::string_view png, bool slim);

} // namespace profile::skin
