#pragma once

#include "base/stop.h"

#include <QImage>
#include <QQuickItem>

#include <thread>

namespace ui {

/// The backdrop's landscape, cropped to cover the item and cut to its rounded corners by its own outline, so that it
/// costs one texture and no mask. It is decoded off the UI thread.
class BackdropPicture : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal radius READ radius WRITE set_radius NOTIFY radius_changed FINAL)

public:
    explicit BackdropPicture(QQuickItem* parent = nullptr);
    ~BackdropPicture() override;

    qreal radius() const { return radius_; }
    void set_radius(qreal radius);

Q_SIGNALS:
    void radius_changed();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;

private:
    qreal radius_ = 0;
    /// Null until it is decoded; handed to the render thread once.
    QImage picture_;
    bool picture_changed_ = false;
    base::Thread decoder_;
};

} // namespace ui
