/*
 * Draws a scroll knob and turns presses and drags on it into signals. The setters keep the value
 * and proportion within 0 to 1, and knobPartRect() derives from them the geometry that painting,
 * hit testing and dragging share. A press beside the knob only reports the part hit, leaving it to
 * the listener to scroll and set a new value, while a drag changes the value itself. The setters
 * emit nothing, so a listener may call them without setting off another signal.
 */
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace Marrowick {

TolvaMinimalScroller::TolvaMinimalScroller(QWidget* parent) : QWidget(parent)
{
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_NoSystemBackground);
}

void TolvaMinimalScroller::setDoubleValue(double value)
{
    // std::clamp would let a NaN through, so anything not finite becomes 0 first.
    const double clamped = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    if (clamped == value_)
        return;
    value_ = clamped;
    update();
}

void TolvaMinimalScroller::setKnobProportion(double proportion)
{
    const double clamped = std::isfinite(proportion) ? std::clamp(proportion, 0.0, 1.0) : 0.0;
    if (clamped == knobProportion_)
        return;
    knobProportion_ = clamped;
    update();
}

void TolvaMinimalScroller::setKnobColor(const std::optional<QColor>& color)
{
    knobColor_ = color;
    update();
}

QRectF TolvaMinimalScroller::knobPartRect() const
{
    const double slot = height();
    if (slot <= 0 || width() <= 0)
        return {};
    // In a slot of 400, a proportion of 0.02 asks for 8 and is raised to 16; at value 0.5 the knob
    // then starts at 192. A slot shorter than the minimum is filled completely, with the top at 0.
    const double length = std::min(slot, std::max(minimumKnobLength, slot * knobProportion_));
    const double top = (slot - length) * value_;
    return QRectF(0, top, width(), length);
}

QRectF TolvaMinimalScroller::knobDrawRect() const
{
    const QRectF part = knobPartRect();
    if (part.width() <= 0 || part.height() <= 0)
        return {};
    const double thickness = std::min(knobThickness_, part.width());
    // In a part 12 wide, the 6 wide pill starts at 3, leaving the margin of 3 on its right.
    const QRectF knob(part.right() - thickness - rightMargin_, part.top() + verticalInset_, thickness,
        std::max(0.0, part.height() - 2 * verticalInset_));
    if (knob.width() <= 0 || knob.height() <= 0)
        return {};
    return knob;
}

TolvaMinimalScroller::Part TolvaMinimalScroller::testPart(const QPointF& point) const
{
    if (!rect().contains(point.toPoint()))
        return Part::noPart;
    const QRectF knob = knobPartRect();
    if (knob.isEmpty())
        return Part::knobSlot;
    if (point.y() < knob.top())
        return Part::decrementPage;
    // The bottom edge is outside the knob: for one from 192 to 208, a press at 208 pages down.
    if (point.y() >= knob.bottom())
        return Part::incrementPage;
    return Part::knob;
}

void TolvaMinimalScroller::setDefaultKnobColor(const QColor& color)
{
    if (color == defaultKnobColor_)
        return;
    defaultKnobColor_ = color;
    update();
}

void TolvaMinimalScroller::paintEvent(QPaintEvent*)
{
    const QRectF knob = knobDrawRect();
    if (knob.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color;
    if (knobColor_) {
        color = *knobColor_;
    } else {
        // The text colour of what the scroller lies over, so the knob always shows against it.
        color = defaultKnobColor_;
        color.setAlphaF(0.55f);
    }
    const double radius = knob.width() / 2;
    QPainterPath pill;
    pill.addRoundedRect(knob, radius, radius);
    painter.fillPath(pill, color);
}

void TolvaMinimalScroller::activate(Part part)
{
    // Stored before the signal, so a directly connected listener reads the right part from
    // hitPart().
    hitPart_ = part;
    Q_EMIT activated();
}

void TolvaMinimalScroller::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !isEnabled()) {
        event->ignore();
        return;
    }
    const Part part = testPart(event->position());
    if (part == Part::knob) {
        // Grabbing the knob emits nothing yet; the offset keeps it from jumping to the pointer on
        // the first move.
        dragOffset_ = event->position().y() - knobPartRect().top();
        return;
    }
    activate(part);
}

void TolvaMinimalScroller::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragOffset_)
        return;
    const QRectF knob = knobPartRect();
    const double travel = height() - knob.height();
    // A knob that fills the slot cannot move, and the division below would be by zero.
    if (travel <= 0)
        return;
    // The reverse of the placement in knobPartRect(): with a travel of 384 and a grab offset of 8,
    // a pointer at 296 gives 288 / 384 = 0.75.
    const double value = std::clamp((event->position().y() - *dragOffset_) / travel, 0.0, 1.0);
    if (value == value_)
        return;
    // The value is set before the signal, so listeners read the new one.
    setDoubleValue(value);
    activate(Part::knob);
}

void TolvaMinimalScroller::mouseReleaseEvent(QMouseEvent*)
{
    dragOffset_.reset();
}

} // namespace Marrowick
