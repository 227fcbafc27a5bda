/*
 * Draws a strip with a hairline and turns left-button drags on it into callbacks. The press stores
 * the pointer's position, each move reports the distance from it, and the release forgets it
 * before calling the end callback. The axis decides the cursor, the size policy, the line's
 * direction and the coordinate that counts.
 */
#include "Shell/ShellPanelResizeDivider.h"

#include "Shell/ShellEnvironment.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace Shell {

ShellPanelResizeDivider::ShellPanelResizeDivider(Axis axis, bool showsLine, std::function<void(double)> onDrag,
    std::function<void()> onDragEnded, QWidget* parent)
    : QWidget(parent), axis_(axis), showsLine_(showsLine), onDrag_(std::move(onDrag)), onDragEnded_(std::move(onDragEnded))
{
    applyAxis();
}

void ShellPanelResizeDivider::setAxis(Axis axis)
{
    if (axis_ == axis)
        return;
    axis_ = axis;
    applyAxis();
    update();
}

void ShellPanelResizeDivider::setShowsLine(bool shows)
{
    if (showsLine_ == shows)
        return;
    showsLine_ = shows;
    update();
}

void ShellPanelResizeDivider::applyAxis()
{
    setCursor(axis_ == Axis::vertical ? Qt::SplitHCursor : Qt::SplitVCursor);
    setSizePolicy(axis_ == Axis::vertical ? QSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding)
                                          : QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed));
    // sizeHint() depends on the axis, so an enclosing layout has to be told to ask for it again.
    updateGeometry();
}

QColor ShellPanelResizeDivider::lineColor() const
{
    if (!showsLine_)
        return Qt::transparent;
    return dividerColor(ShellEnvironment::shellAppearance(this), ShellEnvironment::colorScheme(this));
}

QSize ShellPanelResizeDivider::sizeHint() const
{
    // Only the thickness is asked for; the zero leaves the length to the expanding size policy.
    return axis_ == Axis::vertical ? QSize(thickness, 0) : QSize(0, thickness);
}

void ShellPanelResizeDivider::paintEvent(QPaintEvent*)
{
    const QColor color = lineColor();
    if (color.alpha() == 0)
        return;
    QPainter painter(this);
    // On a whole point, so the line stays one crisp point wide.
    if (axis_ == Axis::vertical)
        painter.fillRect(QRectF(std::floor(width() / 2.0), 0, 1, height()), color);
    else
        painter.fillRect(QRectF(0, std::floor(height() / 2.0), width(), 1), color);
}

void ShellPanelResizeDivider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Not the position within the widget: the strip may be moved under the pointer during the
    // drag, which would falsify a displacement measured from its own corner.
    dragStart_ = event->scenePosition();
    event->accept();
}

void ShellPanelResizeDivider::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    // Without a left press there is no start, so moves with only another button held report
    // nothing.
    if (!dragStart_ || !onDrag_)
        return;
    // On the horizontal axis, a press at y = 400 moved to y = 380 reports +20.
    const QPointF now = event->scenePosition();
    // Window coordinates grow downward here; the displacement is reported growing upward.
    onDrag_(axis_ == Axis::vertical ? now.x() - dragStart_->x() : dragStart_->y() - now.y());
}

void ShellPanelResizeDivider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    dragStart_.reset();
    if (onDragEnded_)
        onDragEnded_();
}

} // namespace Shell
