#pragma once

#include "appearance/model.h"
#include "game/cancel.h"

/// The pictures of the catalog. They are fetched ahead, once, and a card shows only what is already on disk.
namespace appearance::catalog {

fs::path image_path(const fs::path& cache_dir, std::string_view url);

/// The picture's file, if it has been fetched.
std::optional<fs::path> cached_image(const fs::path& cache_dir, std::string_view url);

/// `refresh`, and then the pictures that are still missing, once those that the catalog no longer names are removed.
/// A picture that cannot be had is no failure. A picture folder that is a link, or lies beyond one, is left as it is:
/// the cards show what it holds, and nothing is fetched into it or removed from it.
Result<void> refresh_with_images(const fs::path& cache_dir, const game::Cancel& cancel);

} // namespace appearance::catalog
