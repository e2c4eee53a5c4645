#include "ui/chrome/frameless_window.h"

#include <algorithm>

namespace ui {
namespace {

QRect resized(QRect rect, Qt::Edges edges, QPoint shift, QSize minimum) {
    const QSize slack = rect.size() - minimum;
    if (edges & Qt::LeftEdge)
        rect.setLeft(rect.left() + std::min(shift.x(), slack.width()));
    if (edges & Qt::RightEdge)
        rect.setRight(rect.right() + std::max(shift.x(), -slack.width()));
    if (edges & Qt::TopEdge)
        rect.setTop(rect.top() + std::min(shift.y(), slack.height()));
    if (edges & Qt::BottomEdge)
        rect.setBottom(rect.bottom() + std::max(shift.y(), -slack.height()));
    return rect;
}

} // namespace

FramelessWindow::FramelessWindow() {
    setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    setColor(Qt::transparent);
}

void FramelessWindow::minimize_window() {
    setWindowStates(windowStates() | Qt::WindowMinimized);
}

void FramelessWindow::toggle_maximized() {
    gesture_.reset();
    setWindowStates(is_maximized() ? Qt::WindowNoState : Qt::WindowMaximized);
}

void FramelessWindow::start_window_drag() {
    if (!startSystemMove() && !is_maximized())
        gesture_ = {{}, geometry()};
}

void FramelessWindow::start_window_resize(int edges) {
    if (!is_maximized() && !startSystemResize(Qt::Edges(edges)))
        gesture_ = {Qt::Edges(edges), geometry()};
}

bool FramelessWindow::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::Close:
        event->ignore();
        close_window();
        return true;
    case QEvent::MouseButtonPress:
        press_position_ = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        gesture_.reset();
        break;
    case QEvent::MouseMove:
        if (const auto* move = static_cast<QMouseEvent*>(event); move->buttons() & Qt::LeftButton)
            follow_pointer(move->globalPosition().toPoint());
        break;
    default:
        break;
    }
    return QQuickWindow::event(event);
}

void FramelessWindow::follow_pointer(QPoint position) {
    if (!gesture_)
        return;
    const QPoint shift = position - press_position_;
    if (gesture_->edges)
        setGeometry(resized(gesture_->start_geometry, gesture_->edges, shift, minimumSize()));
    else
        setPosition(gesture_->start_geometry.topLeft() + shift);
}

} // namespace ui
