#pragma once

#include <QVector2D>
#include <QVector3D>

#include <array>
#include <span>
#include <vector>

/// The player model. Units are skin pixels; it stands on y = 0, faces +z and has its right side at −x.
namespace profile::viewer::geometry {

struct Face {
    /// Counter-clockwise when seen from outside.
    std::array<QVector3D, 4> corners;
    /// Fractions of the skin image; v grows downwards.
    std::array<QVector2D, 4> texture;
    QVector3D normal;
    bool overlay = false;
};

constexpr std::size_t faces_per_layer = 36;

/// The faces of the base layer, then those of the overlay.
std::vector<Face> build_faces(bool slim);

/// The overlay faces, the farthest first, for an eye that lies in `direction` from the model.
std::vector<const Face*> overlay_back_to_front(std::span<const Face> faces, QVector3D direction);

} // namespace profile::viewer::geometry
