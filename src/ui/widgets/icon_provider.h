#pragma once

#include <QQuickImageProvider>

namespace ui {

/// Serves "image://icon/NAME/AARRGGBB": assets/icons/NAME.svg in that colour, or in its own when it is transparent.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider() : QQuickImageProvider(Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

} // namespace ui
