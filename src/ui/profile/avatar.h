#pragma once

#include <QImage>
#include <QQuickPaintedItem>

namespace ui {

/// A skin's face, enlarged with hard pixel edges, in a rounded frame.
class Avatar : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage face MEMBER face_ NOTIFY face_changed FINAL)

public:
    explicit Avatar(QQuickItem* parent = nullptr);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void face_changed();

private:
    QImage face_;
};

} // namespace ui
