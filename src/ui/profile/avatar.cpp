#include "ui/profile/avatar.h"

#include <QPainter>

namespace ui {

void Avatar::componentComplete() {
    QQuickPaintedItem::componentComplete();
    connect(profile_, &ProfileModel::profile_skin_head_changed, this, [this] { update(); });
}

void Avatar::paint(QPainter* painter) {
    const QImage& face = profile_->profile_skin_head();
    QBrush brush(face);
    brush.setTransform(QTransform::fromScale(width() / face.width(), height() / face.height()));
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(brush);
    painter->drawRoundedRect(boundingRect(), 6, 6);
}

} // namespace ui
