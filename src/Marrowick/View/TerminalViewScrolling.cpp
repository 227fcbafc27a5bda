// The scroll wheel and touchpad: wheel reports for a program that takes the mouse, cursor keys
// on the alternate screen, otherwise movement through the scrollback.
#include "Marrowick/View/TerminalView.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Marrowick {

namespace {

constexpr std::int64_t wheelUpCode = 64;
constexpr std::int64_t wheelDownCode = 65;

// A tuning value, raised to a floor; anything that is not a number counts as the floor.
double atLeast(double value, double floor)
{
    return std::isfinite(value) ? std::max(value, floor) : floor;
}

std::int64_t wholeLines(double value)
{
    return static_cast<std::int64_t>(std::clamp(value, -1e12, 1e12));
}

// The vertical movement of a wheel event. X11 turns Alt with a vertical wheel into horizontal
// movement; that is still the vertical wheel here, with Alt held.
double verticalOf(const QWheelEvent& event, bool precise)
{
    const QPointF delta = precise ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 120.0;
    if (delta.y() == 0 && event.modifiers().testFlag(Qt::AltModifier))
        return delta.x();
    return delta.y();
}

} // namespace

std::int64_t TerminalView::scrollWheelDelta(const QWheelEvent& event)
{
    if (!event.pixelDelta().isNull()) {
        double multiplier = atLeast(trackpadScrollMultiplier_, 0.1);
        if (event.phase() == Qt::ScrollMomentum && showsAlternateScreen())
            multiplier *= atLeast(momentumScrollDamping_, 0);
        const double delta = verticalOf(event, true) * multiplier;
        if (delta == 0 || !std::isfinite(delta))
            return 0;
        if ((delta > 0 && scrollWheelAccumulator_ < 0) || (delta < 0 && scrollWheelAccumulator_ > 0))
            scrollWheelAccumulator_ = 0;
        const double cellHeight = cellDimension_ ? atLeast(cellDimension_->height(), 1) : 1;
        const double total = delta + scrollWheelAccumulator_;
        const double lines = std::trunc(total / cellHeight);
        scrollWheelAccumulator_ = total - lines * cellHeight;
        return wholeLines(lines);
    }
    const double delta = verticalOf(event, false) * atLeast(mouseScrollMultiplier_, 0.1);
    if (!std::isfinite(delta))
        return 0;
    // Any movement at all moves at least one line.
    return wholeLines(delta > 0 ? std::ceil(delta) : std::floor(delta));
}

void TerminalView::resetScrollWheelState()
{
    scrollWheelDiagnostics_.arrowKeysSent = 0;
    scrollWheelDiagnostics_.linesScrolled = 0;
    scrollWheelDiagnostics_.wheelReportsSent = 0;
    scrollWheelDiagnostics_.accumulatedRemainder = scrollWheelAccumulator_;
}

void TerminalView::wheelEvent(QWheelEvent* event)
{
    event->accept();
    if (event->phase() == Qt::ScrollBegin)
        scrollWheelAccumulator_ = 0;
    const std::int64_t lines = scrollWheelDelta(*event);
    if (lines == 0)
        return;
    const std::int64_t count = std::abs(lines);
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const Terminal::MouseMode mode = terminal_->mouseMode();

    if (allowMouseReporting_ && mode != Terminal::MouseMode::off
        && (!modifiers.testFlag(Qt::ShiftModifier) || terminal_->mouseShiftCapture)) {
        std::int64_t flags = lines > 0 ? wheelUpCode : wheelDownCode;
        if (Terminal::reportsReleaseAndModifiers(mode)) {
            if (modifiers.testFlag(Qt::ShiftModifier))
                flags += 4;
            if (modifiers.testFlag(Qt::AltModifier))
                flags += 8;
            if (modifiers.testFlag(Qt::ControlModifier))
                flags += 16;
        }
        const MouseCellPosition at = cellPosition(event->position());
        for (std::int64_t i = 0; i < count; ++i)
            sendMouseReport(flags, at);
        scrollWheelDiagnostics_.wheelReportsSent += count;
    } else if (showsAlternateScreen()) {
        // Full-screen programs have no scrollback: the wheel becomes cursor keys, each sent with
        // the cursor scrolled into view.
        for (std::int64_t i = 0; i < count; ++i) {
            if (lines > 0)
                sendCursorUp();
            else
                sendCursorDown();
        }
        scrollWheelDiagnostics_.arrowKeysSent += count;
    } else {
        if (lines > 0)
            scrollUp(count);
        else
            scrollDown(count);
        scrollWheelDiagnostics_.linesScrolled += count;
    }
    scrollWheelDiagnostics_.accumulatedRemainder = scrollWheelAccumulator_;
}

} // namespace Marrowick
