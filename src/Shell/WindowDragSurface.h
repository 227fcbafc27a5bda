#pragma once

#include <QPoint>
#include <QWidget>

namespace Shell {

// Empty header space that moves its window: once the pressed pointer moves, the window manager
// takes the move (QWindow::startSystemMove); where it cannot (no window manager, or a platform
// without system moves) the surface moves the window itself. A double click toggles maximised
// (when `doubleClickZooms`) and starts no move.
class WindowDragSurface : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragSurface(QWidget* parent = nullptr);

    bool doubleClickZooms() const { return doubleClickZooms_; }
    void setDoubleClickZooms(bool zooms) { doubleClickZooms_ = zooms; }

    // Distance in pixels the pressed pointer travels before the move starts, so that the two
    // clicks of a double click are never taken for a move.
    static constexpr int moveThreshold = 2;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    enum class Drag { none, pressed, system, manual };

    bool doubleClickZooms_ = true;
    Drag drag_ = Drag::none;
    QPoint pressGlobal_;
    QPoint windowStart_;
};

} // namespace Shell
