#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>
#include <optional>

namespace Shell {

// The 6-point strip between a panel and its neighbour: a 1-point hairline along its middle (in
// the divider colour of the shell appearance), the column or row resize cursor, and drags
// reported as the displacement since the press (x grows rightward, y grows upward) plus an end.
// It knows nothing of panels or limits; its owner turns displacements into sizes.
class ShellPanelResizeDivider : public QWidget {
    Q_OBJECT
public:
    enum class Axis {
        // A horizontal strip between stacked regions, dragged up and down.
        horizontal,
        // A vertical strip between side-by-side regions, dragged left and right.
        vertical,
    };

    static constexpr int thickness = 6;

    explicit ShellPanelResizeDivider(Axis axis, bool showsLine = true, std::function<void(double)> onDrag = {},
        std::function<void()> onDragEnded = {}, QWidget* parent = nullptr);

    Axis axis() const { return axis_; }
    void setAxis(Axis axis);
    bool showsLine() const { return showsLine_; }
    void setShowsLine(bool shows);
    // Replaced whole; called with the displacement in points since the press.
    void setOnDrag(std::function<void(double)> onDrag) { onDrag_ = std::move(onDrag); }
    // Called once per release on the strip, moved or not.
    void setOnDragEnded(std::function<void()> onDragEnded) { onDragEnded_ = std::move(onDragEnded); }

    // Clear when no line is shown, else the divider colour for this widget's environment.
    QColor lineColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyAxis();

    Axis axis_;
    bool showsLine_;
    std::function<void(double)> onDrag_;
    std::function<void()> onDragEnded_;
    std::optional<QPointF> dragStart_;
};

} // namespace Shell
