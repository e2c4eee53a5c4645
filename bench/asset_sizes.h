#pragma once

#include <cmath>
#include <vector>

namespace bench {

/// The spread of a real asset index: 3,900 files, half of them under 20 KB, and 80 pieces of music that make up
/// most of the 800 MB.
inline std::vector<std::size_t> asset_sizes() {
    constexpr int count = 3900;
    constexpr int large_count = 80;
    std::vector<std::size_t> sizes;
    for (int i = 0; i < count; ++i) {
        // The stride has no factor in common with the count, so it only shuffles.
        const int rank = i * 1237 % count;
        const double small = 2'000 * std::pow(100.0, 1.0 * (rank - large_count) / (count - large_count));
        sizes.push_back(rank < large_count ? 1'100'000 + rank * 175'000 : static_cast<std::size_t>(small));
    }
    return sizes;
}

} // namespace bench
