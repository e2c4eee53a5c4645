#pragma once

#include <array>
#include <cstdint>

namespace profile::skin {

/// Not premultiplied.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;

    bool operator==(const Rgba&) const = default;
};

/// Rows run from top to bottom. It starts fully transparent.
template <int Width, int Height>
struct Bitmap {
    static constexpr int width = Width;
    static constexpr int height = Height;

    std::array<Rgba, std::size_t{Width} * Height> pixels;

    Rgba& at(int x, int y) { return pixels[y * Width + x]; }
    Rgba at(int x, int y) const { return pixels[y * Width + x]; }

    bool operator==(const Bitmap&) const = default;
};

/// A skin in the modern layout.
using Image = Bitmap<64, 64>;

struct Point {
    int x, y;
};

struct Rect {
    int x, y, width, height;
};

/// One box of the figure, and where its two layers lie unfolded in the image.
struct Part {
    Point base, overlay;
    int width, height, depth;

    /// The faces of the net that starts at `net`. Right and left are the figure's own.
    constexpr Rect top(Point net) const { return {net.x + depth, net.y, width, depth}; }
    constexpr Rect bottom(Point net) const { return {net.x + depth + width, net.y, width, depth}; }
    constexpr Rect right(Point net) const { return {net.x, net.y + depth, depth, height}; }
    constexpr Rect front(Point net) const { return {net.x + depth, net.y + depth, width, height}; }
    constexpr Rect left(Point net) const { return {net.x + depth + width, net.y + depth, depth, height}; }
    constexpr Rect back(Point net) const { return {net.x + 2 * depth + width, net.y + depth, width, height}; }
};

/// One of the face functions of `Part`.
using Side = Rect (Part::*)(Point) const;

struct Figure {
    Part head, body, right_arm, left_arm, right_leg, left_leg;
};

constexpr Figure figure(bool slim) {
    const int arm_width = slim ? 3 : 4;
    return {
        .head = {{0, 0}, {32, 0}, 8, 8, 8},
        .body = {{16, 16}, {16, 32}, 8, 12, 4},
        .right_arm = {{40, 16}, {40, 32}, arm_width, 12, 4},
        .left_arm = {{32, 48}, {48, 48}, arm_width, 12, 4},
        .right_leg = {{0, 16}, {0, 32}, 4, 12, 4},
        .left_leg = {{16, 48}, {0, 48}, 4, 12, 4},
    };
}

} // namespace profile::skin
