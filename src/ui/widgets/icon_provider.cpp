#include "ui/widgets/icon_provider.h"

#include <QPainter>
#include <QSvgRenderer>

namespace ui {

QImage draw_icon(const QString& name, QSize size, QColor tint) {
    QSvgRenderer renderer(":/assets/icons/" + name + ".svg");
    if (!renderer.isValid())
        return {};
    QImage image(size.isEmpty() ? renderer.defaultSize() : size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    if (tint.alpha() > 0) {
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    return image;
}

QIcon application_icon(const QString& name) {
    QIcon icon;
    for (const int side : {16, 32, 64, 128, 256, 512})
        icon.addPixmap(QPixmap::fromImage(draw_icon(name, {side, side})));
    return icon;
}

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImage image = draw_icon(id.section('/', 0, 0), requested_size, QColor('#' + id.section('/', 1)));
    *size = image.size();
    return image;
}

} // namespace ui
