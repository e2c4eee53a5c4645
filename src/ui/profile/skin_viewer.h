#pragma once

#include "ui/profile/profile_model.h"

#include <QQuickFramebufferObject>
#include <QTimer>

namespace ui {

/// Draws the 3D scene of `profile`, only while it is in sight and changing. When it cannot, it sets
/// `profile_viewer_notice`.
class SkinViewer : public QQuickFramebufferObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ui::ProfileModel* profile MEMBER profile_ REQUIRED FINAL)

public:
    explicit SkinViewer(QQuickItem* parent = nullptr);
    ~SkinViewer() override;

    Renderer* createRenderer() const override;

protected:
    void componentComplete() override;

private:
    class Painter;

    void attach_to_window();
    void advance();

    ProfileModel* profile_ = nullptr;
    QTimer wake_timer_;
    Poster post_{*this};
};

} // namespace ui
