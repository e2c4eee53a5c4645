#pragma once

#include "ui/profile/profile_model.h"

#include <QQuickPaintedItem>

namespace ui {

/// The face of the skin that `profile` shows, enlarged with hard pixel edges, in a rounded frame.
class Avatar : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ui::ProfileModel* profile MEMBER profile_ REQUIRED FINAL)

public:
    using QQuickPaintedItem::QQuickPaintedItem;

    void paint(QPainter* painter) override;

protected:
    void componentComplete() override;

private:
    ProfileModel* profile_ = nullptr;
};

} // namespace ui
