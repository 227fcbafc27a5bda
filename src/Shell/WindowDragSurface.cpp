/*
 * Turns mouse events into window moves through a small state machine: a left press arms it, enough
 * travel starts a system or manual move, and the left release ends it. Positions are kept in
 * global coordinates, because the widget moves along with its window.
 */
#include "Shell/WindowDragSurface.h"

#include <QMouseEvent>
#include <QWindow>

namespace Shell {

WindowDragSurface::WindowDragSurface(QWidget* parent) : QWidget(parent) { }

void WindowDragSurface::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    drag_ = Drag::pressed;
    pressGlobal_ = event->globalPosition().toPoint();
    windowStart_ = window()->pos();
    event->accept();
}

void WindowDragSurface::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint global = event->globalPosition().toPoint();
    switch (drag_) {
    case Drag::none:
    case Drag::system:
        break;
    case Drag::pressed:
        // The length is the sum of both axes: a shift of (1, 0) stays a press, (1, 1) starts the
        // move.
        if ((global - pressGlobal_).manhattanLength() < moveThreshold)
            break;
        if (QWindow* handle = window()->windowHandle(); handle != nullptr && handle->startSystemMove()) {
            drag_ = Drag::system;
            break;
        }
        drag_ = Drag::manual;
        [[fallthrough]];
    case Drag::manual:
        // Computed from the starting point, so rounding does not add up: a window at (100, 50)
        // with the pointer shifted by (10, -5) goes to (110, 45).
        window()->move(windowStart_ + (global - pressGlobal_));
        break;
    }
    event->accept();
}

void WindowDragSurface::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        drag_ = Drag::none;
    event->accept();
}

void WindowDragSurface::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !doubleClickZooms_) {
        // A quick second press must still be able to start a drag.
        mousePressEvent(event);
        return;
    }
    drag_ = Drag::none;
    QWidget* w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    event->accept();
}

} // namespace Shell
