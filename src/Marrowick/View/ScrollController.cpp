/*
 * Turns wheel events, page requests, scroller clicks and position values into a display row, which
 * scrollTo writes to the terminal's buffer. scrollTo takes the row as given, so the operations
 * that compute one from user input clamp it first. After a move it repaints the view, tells the
 * delegate and brings the scroller in line. The wheel code picks one of three routes for an event:
 * mouse reports, cursor keys or scrollback. Two accumulators carry partial touchpad lines and
 * partial notches between events and are cleared when a new gesture begins.
 */
#include "Marrowick/View/ScrollController.h"

#include "Marrowick/Core/Log.h"
#include "Marrowick/View/MouseSelectionController.h"
#include "Marrowick/View/TerminalView.h"
#include "Marrowick/View/TerminalViewDelegate.h"
#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Marrowick {

namespace {

// Modifier bits are added to these codes in wheel: 4 for Shift, 8 for Alt, 16 for Control. Wheel
// down with Shift and Control is 65 + 4 + 16 = 85.
constexpr std::int64_t wheelUpCode = 64;
constexpr std::int64_t wheelDownCode = 65;

// A tuning value, raised to a floor; anything that is not a number counts as the floor.
double atLeast(double value, double floor)
{
    // Infinity fails the test as well and gives the floor, not a huge value.
    return std::isfinite(value) ? std::max(value, floor) : floor;
}

// Casting a double beyond the integer's range is undefined, hence the clamp before the cast. The
// clamp lets NaN through, so callers turn away movement that is not finite first.
std::int64_t wholeLines(double value)
{
    return static_cast<std::int64_t>(std::clamp(value, -1e12, 1e12));
}

// The vertical movement of a wheel event. X11 turns Alt with a vertical wheel into horizontal
// movement; that is still the vertical wheel here, with Alt held.
double verticalOf(const QWheelEvent& event, bool precise)
{
    // Qt counts 120 angle units to a standard notch, so 60 units come out as 0.5. Pixel movement
    // stays in pixels.
    const QPointF delta = precise ? QPointF(event.pixelDelta()) : QPointF(event.angleDelta()) / 120.0;
    if (delta.y() == 0 && event.modifiers().testFlag(Qt::AltModifier))
        return delta.x();
    return delta.y();
}

} // namespace

ScrollController::ScrollController(TerminalView& view) : view_(view) { }

// ---- The scroll operations -------------------------------------------------------------------------

double ScrollController::scrollPosition() const
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return 0;
    const Buffer& buffer = terminal->displayBuffer();
    if (view_.showsAlternateScreen() || buffer.yDisp() <= 0)
        return 0;
    const std::int64_t span = buffer.lines().count() - buffer.rows();
    // Also catches a buffer no longer than the screen, where the span is 0 or less, so the
    // division below has a positive divisor. With 1000 lines, 24 rows and yDisp 488 the span is
    // 976 and the position 0.5.
    if (buffer.yDisp() >= span)
        return 1;
    return static_cast<double>(buffer.yDisp()) / static_cast<double>(span);
}

void ScrollController::notifyScrolled()
{
    if (TerminalViewDelegate* delegate = view_.terminalDelegate())
        delegate->scrolled(view_, scrollPosition());
}

void ScrollController::scrollTo(std::int64_t row)
{
    Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    // Above the bottom, whatever moved it there (wheel, keys, scroller, a search), the view keeps
    // the lines on view while output arrives; back at the bottom it follows the output again.
    terminal->userScrolling = row < terminal->displayBuffer().yBase();
    // The flag is set before this return, so a request for the row already on view still switches
    // between holding the lines and following the output.
    if (row == terminal->displayBuffer().yDisp())
        return;
    terminal->buffer().setYDisp(row);
    // While a synchronized output snapshot exists it gets the same row as the live buffer, so the
    // two do not disagree about the scroll position.
    if (Buffer* snapshot = terminal->synchronizedOutputBuffer())
        snapshot->setYDisp(row);
    // Moving yDisp changes no cell, yet each screen row now shows another line, so the whole
    // screen is marked before the display update.
    terminal->markRowsDirty(0, terminal->rows());
    view_.updateDisplay();
    notifyScrolled();
    refreshScroller();
    view_.redrawAll();
}

void ScrollController::scrollUp(std::int64_t lines)
{
    if (const Terminal* terminal = view_.terminal())
        scrollTo(std::max<std::int64_t>(0, terminal->displayBuffer().yDisp() - lines));
}

void ScrollController::scrollDown(std::int64_t lines)
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    const Buffer& buffer = terminal->displayBuffer();
    // The last valid top row is the line count less the screen rows: with 1000 lines, 24 rows and
    // yDisp 970, ten lines down stops at 976, not 980. The outer maximum gives 0 when the buffer
    // is shorter than the screen.
    scrollTo(std::max<std::int64_t>(0, std::min(buffer.lines().count() - buffer.rows(), buffer.yDisp() + lines)));
}

void ScrollController::pageUp()
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    // The program on the alternate screen does its own paging, so it gets the Page Up sequence and
    // yDisp stays put.
    if (view_.showsAlternateScreen()) {
        view_.send(std::string_view("\x1b[5~"));
        return;
    }
    scrollTo(std::max<std::int64_t>(0, terminal->displayBuffer().yDisp() - terminal->rows()));
}

void ScrollController::pageDown()
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    if (view_.showsAlternateScreen()) {
        view_.send(std::string_view("\x1b[6~"));
        return;
    }
    scrollDown(terminal->rows());
}

void ScrollController::scrollToPosition(double position)
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    const Buffer& buffer = terminal->displayBuffer();
    const std::int64_t span = std::max<std::int64_t>(0, buffer.lines().count() - buffer.rows());
    // Truncates to a whole row: 0.5 of a span of 976 is row 488. The clamp to the span comes while
    // the value is still a double, so a position far outside 0 to 1 cannot overflow the cast. NaN
    // and infinity lead to row 0.
    const double raw = std::isfinite(position) ? std::trunc(position * static_cast<double>(span)) : 0;
    const std::int64_t target = static_cast<std::int64_t>(std::clamp(raw, 0.0, static_cast<double>(span)));
    scrollTo(target);
}

bool ScrollController::userScrolling() const
{
    const Terminal* terminal = view_.terminal();
    return terminal != nullptr && terminal->userScrolling;
}

bool ScrollController::canScroll() const
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr || view_.showsAlternateScreen())
        return false;
    const Buffer& buffer = terminal->displayBuffer();
    return buffer.hasScrollback && buffer.rows() < buffer.lines().count();
}

double ScrollController::scrollThumbSize() const
{
    const Terminal* terminal = view_.terminal();
    if (terminal == nullptr || view_.showsAlternateScreen())
        return 0;
    const Buffer& buffer = terminal->displayBuffer();
    const auto count = buffer.lines().count();
    if (count <= 0)
        return 1;
    // The floor keeps the knob from vanishing in a long scrollback: 24 rows of 1000 lines give
    // 0.024, but 24 of 10000 would give 0.0024 and are raised to 0.01.
    return std::max(0.01, static_cast<double>(buffer.rows()) / static_cast<double>(count));
}

void ScrollController::changeScrollback(std::optional<std::int64_t> lines)
{
    Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    // Has to come first: the scroller and the delegate's position are computed from the line count
    // and yDisp that this call may change.
    terminal->setScrollback(lines);
    refreshScroller();
    notifyScrolled();
    view_.scheduleDisplayUpdate();
}

void ScrollController::ensureCursorVisible()
{
    const Terminal* terminal = view_.terminal();
    // While synchronized output is being collected the cursor may be at a passing position, so the
    // view is left where it is.
    if (terminal == nullptr || terminal->synchronizedOutputActive() || view_.inSyncSequence())
        return;
    const Buffer& buffer = terminal->displayBuffer();
    // An absolute buffer row, comparable with yDisp. With yBase 976 and y 5 the cursor is on row
    // 981; a view at 900 with 24 rows ends at 923, so it moves to 976. Going to yBase also clears
    // userScrolling in scrollTo.
    const std::int64_t cursorRow = buffer.yBase() + buffer.y();
    // Typing ends reading back: the view returns to the live screen.
    if (terminal->userScrolling || cursorRow < buffer.yDisp() || cursorRow >= buffer.yDisp() + buffer.rows())
        scrollTo(buffer.yBase());
}

// ---- The wheel -------------------------------------------------------------------------------------

std::int64_t ScrollController::scrollWheelDelta(const QWheelEvent& event)
{
    // A pixel delta means a touchpad or similar device, whose movement is measured against the
    // cell height. Other wheels are counted in notches further down.
    if (!event.pixelDelta().isNull()) {
        double multiplier = atLeast(trackpadScrollMultiplier, 0.1);
        if (event.phase() == Qt::ScrollMomentum && view_.showsAlternateScreen())
            multiplier *= atLeast(momentumScrollDamping, 0);
        const double delta = verticalOf(event, true) * multiplier;
        if (delta == 0 || !std::isfinite(delta))
            return 0;
        // A turn in direction drops the remainder, otherwise the first movement back would be used
        // up cancelling it.
        if ((delta > 0 && accumulator_ < 0) || (delta < 0 && accumulator_ > 0))
            accumulator_ = 0;
        const auto cell = view_.cellDimension();
        const double cellHeight = cell ? atLeast(cell->height(), 1) : 1;
        // With 20 pixel cells, a movement of 30 gives one line and keeps 10; a further 10 makes
        // 20, the next whole line, and leaves 0. The remainder has the sign of the movement.
        const double total = delta + accumulator_;
        const double lines = std::trunc(total / cellHeight);
        accumulator_ = total - lines * cellHeight;
        return wholeLines(lines);
    }
    // At multiplier 3 a full notch is 3 lines; an eighth of a notch is 0.375 and rounds away from
    // zero to 1.
    const double delta = verticalOf(event, false) * atLeast(mouseScrollMultiplier, 0.1);
    if (!std::isfinite(delta))
        return 0;
    // Any movement at all moves at least one line.
    return wholeLines(delta > 0 ? std::ceil(delta) : std::floor(delta));
}

// Gives a count without a sign; wheel takes the direction from its line count. This has its own
// accumulator because scrollWheelDelta rounds partial notches up and keeps nothing of them.
std::int64_t ScrollController::wheelNotches(const QWheelEvent& event)
{
    // A high-resolution wheel sends parts of a notch: they add up to whole ones.
    const double notches = verticalOf(event, false);
    if (notches == 0 || !std::isfinite(notches))
        return 0;
    if ((notches > 0) != (notchAccumulator_ > 0))
        notchAccumulator_ = 0;
    // Two events of 60 angle units: the first totals 0.5, returns 0 and keeps 0.5; the second
    // totals 1.0, returns 1 and keeps 0.
    const double total = notches + notchAccumulator_;
    const double whole = std::trunc(total);
    notchAccumulator_ = total - whole;
    return std::abs(wholeLines(whole));
}

// Clears the counters only. The touchpad remainder lives on in accumulator_ and is copied into the
// diagnostics again.
void ScrollController::resetScrollWheelState()
{
    diagnostics_.arrowKeysSent = 0;
    diagnostics_.linesScrolled = 0;
    diagnostics_.wheelReportsSent = 0;
    diagnostics_.accumulatedRemainder = accumulator_;
}

void ScrollController::wheel(const QWheelEvent& event)
{
    Terminal* terminal = view_.terminal();
    if (terminal == nullptr)
        return;
    // Remainders of the last gesture must not add to the first line of this one.
    if (event.phase() == Qt::ScrollBegin) {
        accumulator_ = 0;
        notchAccumulator_ = 0;
    }
    // One event moves at most a screen: an extreme delta must not become millions of reports.
    const std::int64_t rows = std::max<std::int64_t>(terminal->rows(), 1);
    // Call scrollWheelDelta once per event, since it updates the accumulator. Lines cut off by the
    // clamp are dropped, not carried over.
    const std::int64_t lines = std::clamp(scrollWheelDelta(event), -rows, rows);
    if (lines == 0)
        return;
    const std::int64_t count = std::abs(lines);
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    const Terminal::MouseMode mode = terminal->mouseMode();

    // Shift keeps the wheel for the view even when a program listens to the mouse, unless the
    // terminal's mouseShiftCapture hands shifted events to the program too.
    if (view_.allowMouseReporting() && mode != Terminal::MouseMode::off
        && (!modifiers.testFlag(Qt::ShiftModifier) || terminal->mouseShiftCapture)) {
        // A program gets one report a notch, as from xterm; a touchpad's one a line it moved.
        const std::int64_t reports = std::min(event.pixelDelta().isNull() ? wheelNotches(event) : count, rows);
        std::int64_t flags = lines > 0 ? wheelUpCode : wheelDownCode;
        if (Terminal::reportsReleaseAndModifiers(mode)) {
            if (modifiers.testFlag(Qt::ShiftModifier))
                flags += 4;
            if (modifiers.testFlag(Qt::AltModifier))
                flags += 8;
            if (modifiers.testFlag(Qt::ControlModifier))
                flags += 16;
        }
        MouseSelectionController& mouse = view_.mouse();
        // Taken once, so all reports of this event name the same cell. With only part of a notch
        // collected, reports is 0 and nothing is sent or scrolled.
        const auto at = mouse.cellPosition(event.position());
        for (std::int64_t i = 0; i < reports; ++i)
            mouse.sendMouseReport(flags, at);
        diagnostics_.wheelReportsSent += reports;
    } else if (view_.showsAlternateScreen()) {
        // Full-screen programs have no scrollback: the wheel becomes cursor keys, each sent with
        // the cursor scrolled into view.
        for (std::int64_t i = 0; i < count; ++i) {
            if (lines > 0)
                view_.sendCursorUp();
            else
                view_.sendCursorDown();
        }
        diagnostics_.arrowKeysSent += count;
    } else {
        if (lines > 0)
            scrollUp(count);
        else
            scrollDown(count);
        diagnostics_.linesScrolled += count;
    }
    diagnostics_.accumulatedRemainder = accumulator_;
}

// ---- The scroller ----------------------------------------------------------------------------------

void ScrollController::setupScroller()
{
    // The widget is created once; later calls only put it back to its idle state. A knob colour
    // chosen earlier was kept in scrollerKnobColor_ and is applied here.
    if (scroller_ == nullptr) {
        scroller_ = new TolvaMinimalScroller(&view_);
        scroller_->setKnobColor(scrollerKnobColor_);
        scroller_->raise();
        layoutScroller();
        QObject::connect(scroller_, &TolvaMinimalScroller::activated, &view_, [this] { scrollerActivated(); });
    }
    // Placeholder state: disabled, with a fixed knob size, until refreshScroller sets the real
    // values.
    scroller_->setKnobProportion(0.1);
    scroller_->setEnabled(false);
    foregroundChanged();
}

void ScrollController::foregroundChanged()
{
    if (scroller_ != nullptr)
        scroller_->setDefaultKnobColor(view_.nativeForegroundColor());
}

void ScrollController::layoutScroller()
{
    if (scroller_ == nullptr)
        return;
    const int barWidth = static_cast<int>(scrollerWidth);
    scroller_->setGeometry(view_.width() - barWidth, 0, barWidth, view_.height());
}

void ScrollController::refreshScroller()
{
    if (scroller_ == nullptr || view_.terminal() == nullptr)
        return;
    const bool scrollable = canScroll();
    scroller_->setVisible(scrollable);
    scroller_->setEnabled(scrollable);
    scroller_->setDoubleValue(scrollPosition());
    scroller_->setKnobProportion(scrollThumbSize());
}

void ScrollController::scrollerActivated()
{
    using Part = TolvaMinimalScroller::Part;
    switch (scroller_->hitPart()) {
    case Part::decrementPage:
        // The value is written back because paging may move nothing: on the alternate screen only
        // a key is sent, and at either end scrollTo returns before it refreshes the scroller.
        pageUp();
        scroller_->setDoubleValue(scrollPosition());
        break;
    case Part::incrementPage:
        pageDown();
        scroller_->setDoubleValue(scrollPosition());
        break;
    case Part::knob:
        scrollToPosition(scroller_->doubleValue());
        break;
    case Part::noPart:
        logLine("Scroller .noPart clicked");
        break;
    case Part::decrementLine:
        logLine("Scroller .decrementLine clicked");
        break;
    case Part::incrementLine:
        logLine("Scroller .incrementLine clicked");
        break;
    case Part::knobSlot:
        logLine("Scroller .knobSlot clicked");
        break;
    default:
        logLine("Scroller: New value introduced");
        break;
    }
}

void ScrollController::setScrollerStyle(ScrollerStyle style)
{
    scrollerStyle_ = style;
    layoutScroller();
}

void ScrollController::setScrollerKnobColor(const std::optional<QColor>& color)
{
    scrollerKnobColor_ = color;
    if (scroller_ != nullptr)
        scroller_->setKnobColor(color);
}

// The scroller is also a child of the view. Deleting it here removes it from the view's children
// and ends the connection that captured this controller. The controller must go before the view
// deletes its children, as the raw pointer would not notice.
ScrollController::~ScrollController()
{
    delete scroller_;
}

} // namespace Marrowick
