#pragma once

#include <QIcon>
#include <QQuickImageProvider>

namespace ui {

/// assets/icons/NAME.svg drawn at `size`, or at its own size when that is empty, in `tint` or in its own colours when
/// that is transparent. Null when there is no such icon. Drawn by Qt's SVG module itself, so that no image plugin is
/// needed: a bundle holds only the plugins that its binary links.
QImage draw_icon(const QString& name, QSize size, QColor tint = Qt::transparent);

/// The icon NAME at the sizes that the system shows an application's icon at, from the menu bar to the Dock.
QIcon application_icon(const QString& name);

/// Serves "image://icon/NAME/AARRGGBB": assets/icons/NAME.svg in that colour, or in its own when it is transparent.
class IconProvider : public QQuickImageProvider {
public:
    IconProvider() : QQuickImageProvider(Image) {}

    QImage requestImage(const QString& id, QSize* size, const QSize& requested_size) override;
};

} // namespace ui
