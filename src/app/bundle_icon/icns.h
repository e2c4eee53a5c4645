#pragma once

#include <QByteArray>
#include <QString>

#include <expected>
#include <string>

namespace bundle_icon {

/// The icon of a macOS bundle, as an .icns file: the SVG drawn as a PNG at each size that the system shows an
/// application's icon at, from 16 × 16 to 1024 × 1024 pixels for 512 × 512 points on a Retina display.
std::expected<QByteArray, std::string> icns_from_svg(const QString& svg_file);

} // namespace bundle_icon
