#include "ui/widgets/icon_provider.h"

#include <QImageReader>
#include <QPainter>

namespace ui {

QImage IconProvider::requestImage(const QString& id, QSize* size, const QSize& requested_size) {
    QImageReader reader(":/assets/icons/" + id.section('/', 0, 0) + ".svg", "svg");
    // Asked to guess, the reader would first load every image plugin there is, on the UI thread.
    reader.setAutoDetectImageFormat(false);
    if (!requested_size.isEmpty())
        reader.setScaledSize(requested_size);
    QImage image = reader.read();

    const QColor tint('#' + id.section('/', 1));
    if (!image.isNull() && tint.alpha() > 0) {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    *size = image.size();
    return image;
}

} // namespace ui
