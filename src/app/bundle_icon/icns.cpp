#include "bundle_icon/icns.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QtEndian>

#include <array>

namespace bundle_icon {
namespace {

/// The kinds of image in an .icns that hold a PNG, and the side of each in pixels.
struct Kind {
    std::array<char, 4> type;
    int side;
};

constexpr Kind kinds[] = {
    {{'i', 'c', 'p', '4'}, 16},  {{'i', 'c', 'p', '5'}, 32},   {{'i', 'c', '1', '1'}, 32},  {{'i', 'c', '1', '2'}, 64},
    {{'i', 'c', '0', '7'}, 128}, {{'i', 'c', '1', '3'}, 256},  {{'i', 'c', '0', '8'}, 256}, {{'i', 'c', '1', '4'}, 512},
    {{'i', 'c', '0', '9'}, 512}, {{'i', 'c', '1', '0'}, 1024},
};

/// Four bytes of a type, then the length of what they begin, header included, most significant byte first.
void append_header(QByteArray& out, const std::array<char, 4>& type, qsizetype length) {
    out.append(type.data(), type.size());
    const auto big_endian = qToBigEndian(static_cast<quint32>(length));
    out.append(reinterpret_cast<const char*>(&big_endian), sizeof big_endian);
}

} // namespace

std::expected<QByteArray, std::string> icns_from_svg(const QString& svg_file) {
    QSvgRenderer renderer(svg_file);
    if (!renderer.isValid())
        return std::unexpected(svg_file.toStdString() + " is no SVG that Qt can draw");

    QByteArray images;
    for (const Kind& kind : kinds) {
        QImage image(kind.side, kind.side, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();

        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "png"))
            return std::unexpected("cannot write a PNG of " + std::to_string(kind.side) + " pixels");
        append_header(images, kind.type, png.size() + 8);
        images += png;
    }
    QByteArray icns;
    append_header(icns, {'i', 'c', 'n', 's'}, images.size() + 8);
    return icns + images;
}

} // namespace bundle_icon
