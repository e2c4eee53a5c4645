#pragma once

#include "profile/skin/image.h"

#include <QImage>

#include <ostream>
#include <string>

namespace profile::skin {

inline void PrintTo(Rgba pixel, std::ostream* out) {
    *out << '(' << +pixel.r << ", " << +pixel.g << ", " << +pixel.b << ", " << +pixel.a << ')';
}

} // namespace profile::skin

namespace support {

/// An opaque picture in which every pixel tells where it lies: its red is 4x and its green 4y.
QImage coordinate_picture(int width = 64, int height = 64);

/// The colour of that picture at one place.
profile::skin::Rgba from(int x, int y);

std::string to_png(const QImage& picture);

/// A skin of one colour all over.
std::string plain_skin(QColor colour, int height = 64);

} // namespace support
