// Cursor motion, tab stops, margins, line render modes and the screen alignment test.
#include "Marrowick/Core/Terminal.h"

#include <algorithm>

namespace Marrowick {

namespace {

// A 1-based coordinate parameter as a 0-based one (missing or below 2 gives 0).
std::int64_t zeroBased(std::int64_t parameter)
{
    // 5 becomes 4, while 1, 0 and negative values all become 0.
    return parameter >= 2 ? parameter - 1 : 0;
}

} // namespace

// Brings the cursor back into the allowed area and marks its final row dirty. With `limitColumn`
// false the column may stay at `cols_`, one past the last cell: on 80 columns the limit is 80
// instead of 79. In origin mode the row is held inside the scroll region, otherwise inside the
// screen.
void Terminal::clampCursor(bool limitColumn)
{
    Buffer& buffer = *buffer_;
    buffer.setX(std::min(std::max<std::int64_t>(buffer.x(), 0), limitColumn ? cols_ - 1 : cols_));
    if (originMode)
        buffer.setY(std::min(std::max(buffer.y(), buffer.scrollTop()), buffer.scrollBottom()));
    else
        buffer.setY(std::min(std::max<std::int64_t>(buffer.y(), 0), rows_ - 1));
    extendRefreshRange(buffer, buffer.y());
}

// Takes 0-based coordinates, relative to the scroll region and left margin in origin mode: with
// `scrollTop` 4, row 2 becomes 6. The row being left is marked dirty here, before the move, and
// `clampCursor` marks the row arrived at.
void Terminal::setCursor(std::int64_t col, std::int64_t row)
{
    Buffer& buffer = *buffer_;
    extendRefreshRange(buffer, buffer.y());
    if (originMode) {
        buffer.setX(col + (marginMode ? buffer.marginLeft() : 0));
        buffer.setY(row + buffer.scrollTop());
    } else {
        buffer.setX(col);
        buffer.setY(row);
    }
    clampCursor(true);
}

// A cursor already left of the margin goes to column 0, so a carriage return never moves it right.
// With the margin at 10, column 20 goes to 10 and column 5 to 0.
void Terminal::carriageReturn()
{
    Buffer& buffer = *buffer_;
    if (marginMode)
        buffer.setX(buffer.x() < buffer.marginLeft() ? 0 : buffer.marginLeft());
    else
        buffer.setX(0);
}

// Steps one column left and, with `reverseWraparound`, continues at the right edge of another row
// once the left edge is reached.
void Terminal::backspace()
{
    // Decides what a cursor one past the last cell does. On 80 columns, column 80 is first pulled
    // to 79 and ends at 78; with reverse wraparound it stays at 80 and ends at 79.
    clampCursor(!reverseWraparound);
    Buffer& buffer = *buffer_;
    const std::int64_t left = marginMode ? buffer.marginLeft() : 0;
    const std::int64_t right = marginMode ? buffer.marginRight() : buffer.cols() - 1;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();

    if (x > left) {
        buffer.setX(x - 1);
        return;
    }
    if (!reverseWraparound) {
        // Without reverse wraparound the cursor stops at the margin or at column 0, but one that
        // is already left of the margin may still move towards 0.
        if (x > 0 && x < left)
            buffer.setX(x - 1);
        return;
    }
    if (y > buffer.scrollTop() && y <= buffer.scrollBottom()) {
        const std::int64_t index = y + buffer.yBase();
        // Going back over a soft wrap separates the two rows again, so the mark on the row being
        // left is cleared. `isWrapped` describes the full line, hence not with margins on.
        if (!marginMode && index < buffer.lines().count() && buffer.lines().read(index).isWrapped) {
            BufferLine& line = buffer.lines()[index];
            line.isWrapped = false;
            line.advanceGeneration();
        }
        buffer.setY(y - 1);
        buffer.setX(right);
    } else if (y == buffer.scrollTop()) {
        // From the top row of the scroll region the cursor goes round to the region's bottom row.
        buffer.setX(right);
        buffer.setY(buffer.scrollBottom());
    } else if (y > 0) {
        // Reached only outside the scroll region; on row 0 above the region the cursor stays where
        // it is.
        buffer.setX(right);
        buffer.setY(y - 1);
    }
}

void Terminal::horizontalTab()
{
    Buffer& buffer = *buffer_;
    // A negative result means there is no stop to go to, and the cursor stays.
    const std::int64_t next = buffer.nextTabStop(buffer.x(), marginMode);
    if (next >= 0)
        buffer.setX(next);
}

void Terminal::setTabStopAtCursor()
{
    buffer_->setTabStop(buffer_->x());
}

void Terminal::nextLine()
{
    // The margin counts only when origin mode and margin mode are both on, while `carriageReturn`
    // looks at margin mode alone. The row is left to `index`.
    buffer_->setX(originMode && marginMode ? buffer_->marginLeft() : 0);
    index();
}

// Moves by one column, except that at a margin `shiftColumns` is called in place of a cursor
// motion. Going forward, a cursor one past the last cell does nothing.
void Terminal::horizontalIndex(bool backward)
{
    Buffer& buffer = *buffer_;
    if (backward) {
        if (buffer.x() == buffer.marginLeft())
            shiftColumns(true, buffer.marginLeft());
        else
            cursorBackward(1);
        return;
    }
    if (buffer.x() == buffer.marginRight())
        shiftColumns(false, buffer.marginLeft());
    else if (buffer.x() != buffer.cols())
        cursorForward(1);
}

void Terminal::setLineRenderMode(BufferLine::RenderLineMode mode)
{
    Buffer& buffer = *buffer_;
    const std::int64_t index = buffer.y() + buffer.yBase();
    if (index < 0 || index >= buffer.lines().count())
        return;
    BufferLine& line = buffer.lines()[index];
    line.renderMode = mode;
    line.advanceGeneration();
    extendRefreshRange(buffer, buffer.y());
}

void Terminal::screenAlignmentTest()
{
    // The fill takes over the current foreground, background and underline colours; no other part
    // of `curAttr` is passed on.
    Attribute attribute(curAttr.fg(), curAttr.bg());
    attribute.setUnderlineColor(curAttr.underlineColor());
    const CharData fill { .code = codeForCharacter("E"), .width = 1, .attribute = attribute };
    setCursor(0, 0);
    Buffer& buffer = *buffer_;
    for (std::int64_t row = 0; row < rows_; ++row) {
        const std::int64_t index = buffer.yBase() + row;
        if (index >= buffer.lines().count())
            break;
        BufferLine& line = buffer.lines()[index];
        line.fill(fill, 0, line.dataSize());
        line.isWrapped = false;
        line.advanceGeneration();
    }
    refreshAll();
    setCursor(0, 0);
}

// The scroll region's top stops a cursor that starts at or below it; one that starts above may go
// on to row 0. With the top at 5 and a count of 10, row 7 ends at 5 and row 3 at 0.
void Terminal::cursorUp(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    const std::int64_t limit = buffer.y() >= buffer.scrollTop() ? buffer.scrollTop() : 0;
    buffer.setY(std::max(buffer.y() - count, limit));
}

// Mirrors `cursorUp` at the bottom of the region, and a cursor that starts below the region may go
// on to the last row.
void Terminal::cursorDown(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    const std::int64_t limit = buffer.y() <= buffer.scrollBottom() ? buffer.scrollBottom() : buffer.rows() - 1;
    buffer.setY(std::min(buffer.y() + count, limit));
    // A column one past the last cell is brought back onto that cell.
    if (buffer.x() >= cols_)
        buffer.setX(buffer.x() - 1);
}

// Counts below 1 move one column. The right margin stops the cursor unless it is already beyond
// it, and then the last column does.
void Terminal::cursorForward(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    std::int64_t right = marginMode ? buffer.marginRight() : cols_ - 1;
    if (buffer.x() > right)
        right = buffer.cols() - 1;
    buffer.setX(std::min(buffer.x() + std::max<std::int64_t>(count, 1), right));
}

// With the left margin at 10 and a count of 5, column 12 stops at 10, but column 8, already
// outside, goes to 3.
void Terminal::cursorBackward(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    std::int64_t left = marginMode ? buffer.marginLeft() : 0;
    if (buffer.x() < left)
        left = 0;
    buffer.setX(std::max(buffer.x() - std::max<std::int64_t>(count, 1), left));
}

void Terminal::cursorNextLine(std::int64_t count)
{
    cursorDown(count);
    buffer_->setX(buffer_->marginLeft());
}

void Terminal::cursorPrecedingLine(std::int64_t count)
{
    cursorUp(count);
    buffer_->setX(buffer_->marginLeft());
}

// On 80 columns with a base of 10, column 75 becomes 74 + 10 = 84 and is cut to 79.
void Terminal::cursorCharAbsolute(std::int64_t column)
{
    Buffer& buffer = *buffer_;
    const std::int64_t base = originMode && marginMode ? buffer.marginLeft() : 0;
    // With a left margin the sum may pass the last column; keep the cursor on the screen.
    buffer.setX(std::min(base + std::min(zeroBased(column), cols_ - 1), cols_ - 1));
}

void Terminal::cursorPositionFromParameters(std::span<const std::int64_t> parameters)
{
    // The parameters come as row then column, the reverse of `setCursor`'s order; a missing one
    // counts as 0.
    const std::int64_t row = parameters.empty() ? 0 : zeroBased(parameters[0]);
    const std::int64_t col = parameters.size() < 2 ? 0 : zeroBased(parameters[1]);
    setCursor(col, row);
}

void Terminal::cursorForwardTab(std::int64_t count)
{
    // The cap keeps a huge parameter from looping that long: on 80 columns 5000 becomes 79 steps.
    // A single column needs its own case below, because a count of 1 skips the cap.
    std::int64_t steps = count > 1 ? std::min(count, cols_ - 1) : 1;
    if (cols_ == 1)
        steps = 0;
    for (std::int64_t i = 0; i < steps; ++i)
        horizontalTab();
}

void Terminal::cursorBackwardTab(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    // A column equal to `cols_` is still accepted here; only one beyond it is refused.
    if (buffer.x() > cols_)
        return;
    const std::int64_t steps = count > 1 ? std::min(count, buffer.cols()) : 1;
    for (std::int64_t i = 0; i < steps; ++i) {
        const std::int64_t previous = buffer.previousTabStop(buffer.x());
        if (previous >= 0)
            buffer.setX(previous);
    }
}

void Terminal::charPosAbsolute(std::int64_t column)
{
    buffer_->setX(std::min(column, cols_) - 1);
}

void Terminal::hPositionRelative(std::int64_t count)
{
    buffer_->setX(std::min(buffer_->x() + count, cols_ - 1));
}

void Terminal::linePosAbsolute(std::int64_t row)
{
    buffer_->setY(std::min(row, rows_) - 1);
}

// Unlike `cursorDown`, this ignores the scroll region and stops only at the last row.
void Terminal::vPositionRelative(std::int64_t count)
{
    Buffer& buffer = *buffer_;
    buffer.setY(std::min(buffer.y() + count, rows_ - 1));
    if (buffer.x() >= cols_)
        buffer.setX(buffer.x() - 1);
}

void Terminal::hvPosition(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t p1 = parameters.empty() ? 1 : std::max<std::int64_t>(parameters[0], 1);
    const std::int64_t p2 = parameters.size() < 2 ? 1 : std::max<std::int64_t>(parameters[1], 1);
    // The origin offset is added before the limit, which is the screen and not the region:
    // parameter 3 with `scrollTop` 5 gives row 7.
    buffer.setY(std::min(p1 - 1 + (originMode ? buffer.scrollTop() : 0), rows_ - 1));
    buffer.setX(std::min(p2 - 1 + (originMode && marginMode ? buffer.marginLeft() : 0), cols_ - 1));
}

// Mode 0 clears the stop at the cursor and mode 3 clears every stop; other modes do nothing.
void Terminal::tabClear(std::int64_t mode)
{
    Buffer& buffer = *buffer_;
    if (mode == 0)
        buffer.clearTabStop(buffer.x());
    else if (mode == 3)
        std::fill(buffer.tabStops.begin(), buffer.tabStops.end(), false);
}

void Terminal::setScrollRegion(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (!collect.empty())
        return;
    Buffer& buffer = *buffer_;
    const std::int64_t top = parameters.empty() ? 0 : zeroBased(parameters[0]);
    // `bottom` stays 1-based until it is stored. A second parameter that is missing, 0 or beyond
    // the screen means the last row.
    std::int64_t bottom = rows_;
    if (parameters.size() >= 2 && parameters[1] != 0 && parameters[1] <= rows_)
        bottom = parameters[1];
    // A region needs at least two rows. "5;10" gives rows 4 to 9, while "5;5" fails as 4 < 4 and
    // leaves the old region in place.
    if (top < bottom - 1) {
        buffer.setScrollTop(top);
        buffer.setScrollBottom(bottom - 1);
    }
    // Runs even when the region was refused, and after the update, so that in origin mode home is
    // the top of the region now in force.
    setCursor(0, 0);
}

void Terminal::setLeftRightMargins(std::span<const std::int64_t> parameters, std::span<const std::uint8_t> collect)
{
    if (!collect.empty())
        return;
    Buffer& buffer = *buffer_;
    std::int64_t right = parameters.size() >= 2 ? parameters[1] - 1 : cols_ - 1;
    // The right margin is settled first because the left one is limited by it: on 80 columns
    // "10;200" gives right 79 and left 9. `std::clamp` requires `cols_` to be at least 1.
    right = std::clamp<std::int64_t>(right, 0, cols_ - 1);
    const std::int64_t p1 = parameters.empty() ? 0 : parameters[0];
    const std::int64_t left = std::min(p1 >= 2 ? p1 - 1 : 0, right);
    buffer.setMarginLeft(left);
    buffer.setMarginRight(right);
}

} // namespace Marrowick
