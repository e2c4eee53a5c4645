#include "ui/profile/avatar.h"

#include <QPainter>

namespace ui {

Avatar::Avatar(QQuickItem* parent) : QQuickPaintedItem(parent) {
    connect(this, &Avatar::face_changed, this, [this] { update(); });
}

void Avatar::paint(QPainter* painter) {
    if (face_.isNull())
        return;
    QBrush brush(face_);
    brush.setTransform(QTransform::fromScale(width() / face_.width(), height() / face_.height()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(boundingRect(), 6, 6);
}

} // namespace ui
