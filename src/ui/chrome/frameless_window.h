#pragma once

#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace ui {

/// A transparent window without the system's frame, which does a frame's work on request.
class FramelessWindow : public QQuickWindow {
    Q_OBJECT
    QML_ELEMENT

public:
    FramelessWindow();

    bool is_maximized() const { return windowStates().testFlag(Qt::WindowMaximized); }

    Q_INVOKABLE void minimize_window();
    Q_INVOKABLE void toggle_maximized();
    Q_INVOKABLE void close_window() { Q_EMIT close_requested(); }

    /// Both follow the pointer until its left button, which must be down, is released. `edges` are `Qt::Edges`.
    Q_INVOKABLE void start_window_drag();
    Q_INVOKABLE void start_window_resize(int edges);

Q_SIGNALS:
    /// From the close button or from the system. The window does not close by itself.
    void close_requested();

protected:
    bool event(QEvent* event) override;

private:
    /// A move or a resize that the system refused to do; macOS never resizes on request.
    struct Gesture {
        /// None for a move.
        Qt::Edges edges;
        QRect start_geometry;
    };

    void follow_pointer(QPoint position);

    QPoint press_position_;
    std::optional<Gesture> gesture_;
};

} // namespace ui
