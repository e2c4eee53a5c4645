#include "support/skins/skins.h"

#include <QBuffer>

namespace support {

QImage coordinate_picture(int width, int height) {
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(4 * x, 4 * y, 200));
    return picture;
}

profile::skin::Rgba from(int x, int y) {
    return {std::uint8_t(4 * x), std::uint8_t(4 * y), 200, 255};
}

std::string to_png(const QImage& picture) {
    QBuffer buffer;
    picture.save(&buffer, "png");
    return buffer.data().toStdString();
}

std::string plain_skin(QColor colour, int height) {
    QImage picture(64, height, QImage::Format_ARGB32);
    picture.fill(colour);
    return to_png(picture);
}

} // namespace support
