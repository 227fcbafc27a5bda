// Scrolling the region, index, reverse index, line feed, SU/SD and the column shift.
#include "Marrowick/Core/Terminal.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <string>

namespace Marrowick {

namespace {

std::string yesNo(bool value)
{
    return value ? "true" : "false";
}

// A copy of the blank line: `line` made into one when nothing holds it but the caller and
// `ringSlots` slots of a ring that has made it private (through its writable subscript); a new
// line otherwise.
std::shared_ptr<BufferLine> reusedOrNewCopy(std::shared_ptr<BufferLine> line, long ringSlots, const BufferLine& blank)
{
    if (!line || line.use_count() != 1 + ringSlots)
        return BufferLine::make(blank);
    line->becomeCopyOf(blank);
    return line;
}

} // namespace

CharData Terminal::eraseCell() const
{
    Attribute attribute = Attribute::defaultAttribute;
    attribute.setBg(curAttr.bg());
    return CharData { .code = 0, .width = 1, .attribute = attribute };
}

void Terminal::prepareBlankLine(bool isWrapped)
{
    const CharData erase = eraseCell();
    const std::int64_t width = buffer_->cols();
    if (!blankLine_ || blankLine_->dataSize() != width || blankLine_->dataSize() == 0
        || (*blankLine_)[0].attribute != erase.attribute)
        blankLine_ = BufferLine::make(width, erase, isWrapped);
    blankLine_->isWrapped = isWrapped;
    blankLine_->advanceGeneration();
}

void Terminal::copyRowColumns(std::int64_t fromRow, std::int64_t toRow, std::int64_t left, std::int64_t right)
{
    Buffer& buffer = *buffer_;
    if (right < left)
        return;
    BufferLine& target = buffer.lines()[buffer.yBase() + toRow];
    const BufferLine& source = buffer.lines().read(buffer.yBase() + fromRow);
    target.copyCells(source, left, left, right - left + 1);
}

void Terminal::clearRowColumns(std::int64_t row, std::int64_t left, std::int64_t right, const CharData& fill, bool resetFlags)
{
    Buffer& buffer = *buffer_;
    const std::int64_t index = buffer.yBase() + row;
    if (resetFlags)
        buffer.clearImages(index);
    BufferLine& line = buffer.lines()[index];
    if (right >= left)
        line.fill(fill, left, right - left + 1);
    if (resetFlags) {
        line.isWrapped = false;
        line.renderMode = BufferLine::RenderLineMode::single;
        line.advanceGeneration();
    }
}

void Terminal::logSplitState(std::string_view message) const
{
    logLine(message);
}

void Terminal::scroll(bool isWrapped)
{
    Buffer& buffer = *buffer_;
    CircularBufferLineList& lines = buffer.lines();
    prepareBlankLine(isWrapped);
    const std::int64_t top = buffer.scrollTop();
    const std::int64_t bottom = buffer.scrollBottom();
    const std::int64_t topRow = buffer.yBase() + top;
    const std::int64_t bottomRow = buffer.yBase() + bottom;
    const bool alternate = isAlternateBufferActive();
    // A user reading back keeps the lines they read; one back at the bottom follows the output.
    const bool pinned = userScrolling && buffer.yDisp() < buffer.yBase();

    const std::int64_t left = buffer.marginLeft();
    const std::int64_t right = buffer.marginRight();
    if (marginMode && (left >= 1 || right < cols_ - 1)) {
        for (std::int64_t row = top; row < bottom; ++row) {
            copyRowColumns(row + 1, row, left, right);
            clearRowColumns(row, left, left - 1, eraseCell(), true);
        }
        clearRowColumns(bottom, left, right, eraseCell(), true);
    } else if (top > 0) {
        if (bottomRow >= lines.count()) {
            logSplitState("scroll: bottomRow " + std::to_string(bottomRow) + " >= lines.count " + std::to_string(lines.count())
                + ", state: yBase=" + std::to_string(buffer.yBase()) + " scrollTop=" + std::to_string(top)
                + " scrollBottom=" + std::to_string(bottom) + " isAlternate=" + yesNo(alternate));
            return;
        }
        // The line that leaves the region's top comes back as the new bottom line once nothing
        // else holds it, instead of a new line made while that one is freed.
        std::shared_ptr<BufferLine> leaving;
        if (bottom > top) {
            lines[topRow];
            leaving = lines.shared(topRow);
            if (!lines.moveLines(topRow + 1, bottom - top, -1)) {
                leaving.reset();
                logSplitState("Assertion on scroll, state was: bottomRow=" + std::to_string(bottomRow) + " topRow="
                    + std::to_string(topRow) + " yDisp=" + std::to_string(buffer.yDisp()) + " linesTop="
                    + std::to_string(buffer.linesTop) + " isAlternate=" + yesNo(alternate));
            }
        }
        lines.set(bottomRow, reusedOrNewCopy(std::move(leaving), 0, *blankLine_));
    } else {
        const auto droppedOldest = [&] {
            if (buffer.hasScrollback)
                ++buffer.linesTop;
            if (pinned)
                buffer.setYDisp(std::max<std::int64_t>(buffer.yDisp() - 1, 0));
        };
        const auto grew = [&] {
            buffer.setYBase(buffer.yBase() + 1);
            if (!pinned)
                buffer.setYDisp(buffer.yDisp() + 1);
        };
        if (bottomRow + 1 == lines.count()) {
            if (lines.count() == lines.maxLength()) {
                lines.recycle(eraseCell().attribute);
                BufferLine& recycled = lines[lines.count() - 1];
                if (recycled.dataSize() != buffer.cols())
                    recycled.resize(buffer.cols(), eraseCell());
                recycled.isWrapped = isWrapped;
                // A new line: the prompt and the drawing of the line it was do not come with it.
                recycled.promptMark = false;
                recycled.promptEndMark = false;
                recycled.renderMode = BufferLine::RenderLineMode::single;
                recycled.advanceGeneration();
                droppedOldest();
            } else {
                lines.push(BufferLine::make(*blankLine_));
                lines.adoptSpareBlock(lines.count() - 1);
                grew();
            }
        } else {
            const bool wasFull = lines.count() == lines.maxLength();
            // A full ring drops its oldest line here: that line object becomes the new one.
            std::shared_ptr<BufferLine> oldest;
            if (wasFull && bottomRow >= 0) {
                lines[0];
                oldest = lines.shared(0);
            }
            lines.splice(bottomRow + 1, 0, { reusedOrNewCopy(std::move(oldest), 1, *blankLine_) });
            if (wasFull && lines.count() > 2) {
                // The next lines to drop out have not been touched for a whole ring's worth of
                // output: ask for the cells of the next one and the object of the one after it
                // now, so that they are at hand when their turn comes.
                lines.read(0).prefetchCells();
                const auto* afterNext = reinterpret_cast<const char*>(&lines.read(1));
                prefetchLine(afterNext - 16);
                prefetchLine(afterNext + 48);
            }
            if (wasFull)
                droppedOldest();
            else
                grew();
        }
        // The screen's top line has just become the newest line of the scrollback.
        if (buffer.hasScrollback)
            lines.pack(buffer.yBase() - 1);
    }

    if (!pinned)
        buffer.setYDisp(buffer.yBase());
    extendRefreshRange(buffer, top, true);
    extendRefreshRange(buffer, bottom, true);
    if (!buffer.hasScrollback) {
        extendRefreshRange(buffer, top);
        extendRefreshRange(buffer, bottom);
    }
    if (buffer.linesWithImagesCount() > 0)
        syncKittyPlacementsAfterScroll();
    // Inside a feed the host hears once, when the feed ends, however many lines it scrolled.
    if (feedDepth_ > 0)
        scrollReportPending_ = true;
    else if (tdel_ != nullptr)
        tdel_->scrolled(*this, buffer.yDisp());
}

void Terminal::lineFeed()
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();
    if (marginMode) {
        // A pending wrap stands on the last column: without this, the line feed after a full
        // last row would not scroll and the next text would overwrite that row.
        const std::int64_t column = std::min(x, cols_ - 1);
        if (y == buffer.scrollBottom() && column >= buffer.marginLeft() && column <= buffer.marginRight())
            scroll(false);
        else if (y != buffer.scrollBottom() && y + 1 != rows_)
            buffer.setY(y + 1);
    } else {
        if (y == buffer.scrollBottom())
            scroll(false);
        else if (y + 1 != rows_)
            buffer.setY(y + 1);
    }
    if (buffer_->x() >= cols_)
        buffer_->setX(buffer_->x() - 1);
    if (tdel_ != nullptr)
        tdel_->linefeed(*this);
    if (lineFeedMode)
        buffer_->setX(originMode && marginMode ? buffer_->marginLeft() : 0);
}

void Terminal::index()
{
    clampCursor(true);
    Buffer& buffer = *buffer_;
    if (buffer.y() < buffer.scrollBottom()) {
        buffer.setY(buffer.y() + 1);
        return;
    }
    if (marginMode) {
        if (buffer.x() >= buffer.marginLeft() && buffer.x() <= buffer.marginRight())
            scroll(false);
    } else {
        scroll(false);
    }
}

void Terminal::reverseIndex()
{
    clampCursor(true);
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();
    const std::int64_t top = buffer.scrollTop();
    const std::int64_t bottom = buffer.scrollBottom();
    if (marginMode) {
        if (x < buffer.marginLeft() || y != top) {
            if (y != top && y > 0)
                buffer.setY(y - 1);
            return;
        }
        if (x > buffer.marginRight())
            return;
    } else if (y != top) {
        if (y > 0)
            buffer.setY(y - 1);
        return;
    }

    CircularBufferLineList& lines = buffer.lines();
    const std::int64_t start = y + buffer.yBase();
    const bool alternate = isAlternateBufferActive();
    if (start >= lines.count()) {
        logSplitState("reverseIndex: start index " + std::to_string(start) + " >= lines.count " + std::to_string(lines.count())
            + ", state: y=" + std::to_string(y) + " yBase=" + std::to_string(buffer.yBase()) + " scrollTop="
            + std::to_string(top) + " scrollBottom=" + std::to_string(bottom) + " isAlternate=" + yesNo(alternate));
        return;
    }
    const std::int64_t left = buffer.marginLeft();
    const std::int64_t right = buffer.marginRight();
    if (!marginMode || (left == 0 && right >= cols_ - 1)) {
        if (bottom > y && !lines.moveLines(start, bottom - y, 1)) {
            logSplitState("Assertion on reverseIndex, state was: y=" + std::to_string(y) + " scrollTop=" + std::to_string(top)
                + "  yDisp=" + std::to_string(buffer.yDisp()) + " linesTop=" + std::to_string(buffer.linesTop)
                + " isAlternate=" + yesNo(alternate));
        }
        lines.set(start, BufferLine::make(buffer.cols(), eraseCell(), false));
    } else {
        for (std::int64_t row = bottom; row > top; --row) {
            copyRowColumns(row - 1, row, left, right);
            clearRowColumns(row, left, left - 1, eraseCell(), true);
        }
        clearRowColumns(top, left, right, eraseCell(), true);
    }
    extendRefreshRange(buffer, top);
    extendRefreshRange(buffer, bottom);
}

void Terminal::scrollUp(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t top = buffer.scrollTop();
    const std::int64_t bottom = buffer.scrollBottom();
    const std::int64_t p1 = parameters.empty() ? 0 : parameters[0];
    // Shifting more than the region holds changes nothing further: it is blank by then.
    const std::int64_t count = std::min({ p1 > 1 ? p1 : 1, 2 * rows_, bottom - top + 1 });
    for (std::int64_t n = 0; n < count; ++n) {
        if (marginMode) {
            for (std::int64_t row = top; row < bottom; ++row)
                copyRowColumns(row + 1, row, buffer.marginLeft(), buffer.marginRight());
            clearRowColumns(bottom, buffer.marginLeft(), buffer.marginRight(), CharData::nullCell, false);
        } else {
            buffer.lines().splice(buffer.yBase() + top, 1, {});
            buffer.lines().splice(buffer.yBase() + bottom, 0, { BufferLine::make(buffer.cols()) });
        }
    }
    extendRefreshRange(buffer, top);
    extendRefreshRange(buffer, bottom);
}

void Terminal::scrollDown(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t top = buffer.scrollTop();
    const std::int64_t bottom = buffer.scrollBottom();
    const std::int64_t p1 = parameters.empty() ? 0 : parameters[0];
    const std::int64_t count = std::min({ p1 > 1 ? p1 : 1, rows_, bottom - top + 1 });
    for (std::int64_t n = 0; n < count; ++n) {
        if (marginMode) {
            for (std::int64_t row = bottom; row > top; --row)
                copyRowColumns(row - 1, row, buffer.marginLeft(), buffer.marginRight());
            clearRowColumns(top, buffer.marginLeft(), buffer.marginRight(), CharData::nullCell, false);
        } else {
            buffer.lines().splice(buffer.yBase() + bottom, 1, {});
            buffer.lines().splice(buffer.yBase() + top, 0, { BufferLine::make(buffer.cols()) });
        }
    }
    extendRefreshRange(buffer, top);
    extendRefreshRange(buffer, bottom);
}

void Terminal::shiftColumns(bool insert, std::int64_t col)
{
    Buffer& buffer = *buffer_;
    if (buffer.y() < buffer.scrollTop() || buffer.y() > buffer.scrollBottom() || buffer.x() < buffer.marginLeft()
        || buffer.x() > buffer.marginRight())
        return;
    const std::int64_t right = marginMode ? buffer.marginRight() : cols_ - 1;
    // Both sides get a space on the current background: an inverted blank would draw as a block.
    const CharData blank { .code = ' ', .width = 1, .attribute = eraseCell().attribute };
    for (std::int64_t row = buffer.scrollTop(); row <= buffer.scrollBottom(); ++row) {
        BufferLine& line = buffer.lines()[buffer.yBase() + row];
        if (insert)
            line.insertCells(col, 1, right, blank);
        else
            line.deleteCells(col % (right + 1), 1, right, blank);
    }
    extendRefreshRange(buffer, buffer.scrollTop());
    extendRefreshRange(buffer, buffer.scrollBottom());
}

} // namespace Marrowick
