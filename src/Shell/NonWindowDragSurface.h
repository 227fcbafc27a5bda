#pragma once

#include <QWidget>

namespace Shell {

// A spot inside a window drag band that takes its clicks, so they never move the window.
class NonWindowDragSurface : public QWidget {
    Q_OBJECT
public:
    explicit NonWindowDragSurface(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace Shell
