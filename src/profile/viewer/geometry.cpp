#include "profile/viewer/geometry.h"

#include "profile/skin/image.h"

#include <algorithm>

namespace profile::viewer::geometry {
namespace {

struct Box {
    skin::Part part;
    QVector3D min_corner;
    /// How far the overlay stands off the base on every side.
    float inflation = 0.25F;
};

std::array<Box, 6> boxes(bool slim) {
    const skin::Figure figure = skin::figure(slim);
    const auto arm_width = static_cast<float>(figure.right_arm.width);
    const float arm_y = slim ? 11.5F : 12;
    return {{
        {figure.head, {-4, 24, -4}, 0.5F},
        {figure.body, {-4, 12, -2}},
        {figure.right_arm, {-4 - arm_width, arm_y, -2}},
        {figure.left_arm, {4, arm_y, -2}},
        {figure.right_leg, {-4, 0, -2}},
        {figure.left_leg, {0, 0, -2}},
    }};
}

/// Bottom left, bottom right, top right, top left.
std::array<QVector2D, 4> texture_corners(skin::Rect area) {
    const auto at = [](int x, int y) { return QVector2D(x, y) / skin::Image::width; };
    const int right = area.x + area.width;
    const int bottom = area.y + area.height;
    return {at(area.x, bottom), at(right, bottom), at(right, area.y), at(area.x, area.y)};
}

skin::Rect upside_down(skin::Rect area) {
    return {area.x, area.y + area.height, area.width, -area.height};
}

void append_box(std::vector<Face>& faces, const Box& box, bool overlay) {
    const skin::Part& part = box.part;
    const skin::Point net = overlay ? part.overlay : part.base;
    const QVector3D margin = QVector3D(1, 1, 1) * (overlay ? box.inflation : 0);
    const auto [x0, y0, z0] = box.min_corner - margin;
    const auto [x1, y1, z1] = box.min_corner + QVector3D(part.width, part.height, part.depth) + margin;

    const auto append = [&](skin::Rect area, QVector3D normal, const std::array<QVector3D, 4>& corners) {
        faces.push_back({corners, texture_corners(area), normal, overlay});
    };
    append(part.front(net), {0, 0, 1}, {{{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}});
    append(part.back(net), {0, 0, -1}, {{{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}}});
    append(part.right(net), {-1, 0, 0}, {{{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}});
    append(part.left(net), {1, 0, 0}, {{{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}}});
    append(part.top(net), {0, 1, 0}, {{{x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}, {x0, y1, z0}}});
    append(upside_down(part.bottom(net)), {0, -1, 0}, {{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}});
}

float nearness(const Face& face, QVector3D direction) {
    float sum = 0;
    for (const QVector3D corner : face.corners)
        sum += QVector3D::dotProduct(corner, direction);
    return sum;
}

} // namespace

std::vector<Face> build_faces(bool slim) {
    std::vector<Face> faces;
    faces.reserve(2 * faces_per_layer);
    for (const bool overlay : {false, true})
        for (const Box& box : boxes(slim))
            append_box(faces, box, overlay);
    return faces;
}

std::vector<const Face*> overlay_back_to_front(std::span<const Face> faces, QVector3D direction) {
    std::vector<const Face*> sorted;
    for (const Face& face : faces)
        if (face.overlay)
            sorted.push_back(&face);
    std::ranges::stable_sort(sorted, {}, [&](const Face* face) { return nearness(*face, direction); });
    return sorted;
}

} // namespace profile::viewer::geometry
