#include "profile/skin/preview.h"

namespace profile::skin {
namespace {

/// Source-over in whole numbers: floating point can land just below a whole result and be truncated one too low.
Rgba blend(Rgba source, Rgba below) {
    if (source.a == 0)
        return below;
    const int source_weight = source.a * 255;
    const int below_weight = (255 - source.a) * below.a;
    const int total = source_weight + below_weight;
    const auto mix = [&](int upper, int lower) {
        return static_cast<std::uint8_t>((upper * source_weight + lower * below_weight) / total);
    };
    return {mix(source.r, below.r), mix(source.g, below.g), mix(source.b, below.b),
            static_cast<std::uint8_t>(total / 255)};
}

void draw_part(auto& target, Point place, const Image& image, const Part& part, Side side) {
    for (const Point net : {part.base, part.overlay}) {
        const Rect source = (part.*side)(net);
        for (int y = 0; y < source.height; ++y) {
            for (int x = 0; x < source.width; ++x) {
                Rgba& pixel = target.at(place.x + x, place.y + y);
                pixel = blend(image.at(source.x + x, source.y + y), pixel);
            }
        }
    }
}

Bitmap<24, 40> draw_figure(const Image& image, Figure parts, Side side) {
    // Seen from the front, the figure's right limbs are on the left of the picture.
    if (side == &Part::back) {
        std::swap(parts.right_arm, parts.left_arm);
        std::swap(parts.right_leg, parts.left_leg);
    }
    Bitmap<24, 40> picture;
    draw_part(picture, {8, 2}, image, parts.head, side);
    draw_part(picture, {8, 10}, image, parts.body, side);
    draw_part(picture, {8 - parts.right_arm.width, 10}, image, parts.right_arm, side);
    draw_part(picture, {16, 10}, image, parts.left_arm, side);
    draw_part(picture, {8, 22}, image, parts.right_leg, side);
    draw_part(picture, {12, 22}, image, parts.left_leg, side);
    return picture;
}

} // namespace

Preview render(const Image& image, bool slim) {
    const Figure parts = figure(slim);
    Preview preview{.front = draw_figure(image, parts, &Part::front), .back = draw_figure(image, parts, &Part::back)};
    draw_part(preview.head, {0, 0}, image, parts.head, &Part::front);
    return preview;
}

} // namespace profile::skin
