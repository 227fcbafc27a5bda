// Erasing, inserting and deleting cells and lines, and repeating the preceding character.
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/Core/ControlParameters.h"

#include <algorithm>

namespace Marrowick {

void Terminal::eraseLine(std::int64_t row, bool clearImages)
{
    Buffer& buffer = *buffer_;
    const std::int64_t index = buffer.yBase() + row;
    if (clearImages)
        buffer.clearImages(index);
    CircularBufferLineList& lines = buffer.lines();
    // Every cell goes: a line a snapshot shares is replaced, not copied first.
    BufferLine& line = cols_ >= lines.read(index).dataSize() ? lines.overwritable(index) : lines[index];
    line.fill(eraseCell(), 0, std::min(cols_, line.dataSize()));
    line.isWrapped = false;
    line.renderMode = BufferLine::RenderLineMode::single;
    line.promptMark = false;
    line.promptEndMark = false;
    line.advanceGeneration();
    extendRefreshRange(buffer, row);
}

void Terminal::eraseInDisplay(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();
    switch (firstParameter(parameters)) {
    case 0: {
        extendRefreshRange(buffer, y);
        BufferLine& line = buffer.lines()[buffer.yBase() + y];
        const std::int64_t end = std::min(cols_, line.dataSize());
        if (x < end)
            line.fill(eraseCell(), x, end - x);
        // As in a line erase: not the row the cursor has just wrapped into.
        if (x == 0 && !buffer.cursorOnLineItWrappedInto()) {
            line.isWrapped = false;
            line.advanceGeneration();
        }
        for (std::int64_t row = y + 1; row < rows_; ++row)
            eraseLine(row, false);
        extendRefreshRange(buffer, rows_ - 1);
        return;
    }
    case 1: {
        extendRefreshRange(buffer, y);
        BufferLine& line = buffer.lines()[buffer.yBase() + y];
        line.fill(eraseCell(), 0, std::min(x + 1, line.dataSize()));
        line.isWrapped = false;
        line.advanceGeneration();
        // Erased to the end of the row: the next row no longer continues it.
        if (x + 1 >= cols_ && y + 1 < rows_) {
            BufferLine& next = buffer.lines()[buffer.yBase() + y + 1];
            next.isWrapped = false;
            next.advanceGeneration();
        }
        for (std::int64_t row = y - 1; row >= 0; --row)
            eraseLine(row, false);
        extendRefreshRange(buffer, 0);
        return;
    }
    case 2:
        extendRefreshRange(buffer, rows_ - 1);
        for (std::int64_t row = rows_ - 1; row >= 0; --row)
            eraseLine(row, true);
        clearAllImages();
        extendRefreshRange(buffer, 0);
        return;
    case 3: {
        CircularBufferLineList& lines = buffer.lines();
        const std::int64_t dropped = lines.count() - rows_;
        if (dropped <= 0)
            return;
        const bool viewMoves = buffer.yDisp() != buffer.yBase();
        lines.dropOldest(dropped);
        buffer.linesTop = 0;
        buffer.setYBase(std::max<std::int64_t>(buffer.yBase() - dropped, 0));
        buffer.setYDisp(std::max<std::int64_t>(buffer.yDisp() - dropped, 0));
        // A view scrolled back into the history now shows other lines.
        if (viewMoves)
            refreshAll();
        return;
    }
    default:
        return;
    }
}

void Terminal::eraseInLine(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    const std::int64_t y = buffer.y();
    CircularBufferLineList& lines = buffer.lines();
    const std::int64_t index = buffer.yBase() + y;
    const std::int64_t width = lines.read(index).dataSize();
    const std::int64_t end = std::min(cols_, width);
    std::int64_t from = 0;
    std::int64_t to = 0;
    switch (firstParameter(parameters)) {
    case 0: from = x; to = end; break;
    case 1: to = std::min(x + 1, width); break;
    case 2: to = end; break;
    default: break;
    }
    if (from < to) {
        // A whole row erased: a line a snapshot shares is replaced, not copied first.
        BufferLine& line = from == 0 && to == width ? lines.overwritable(index) : lines[index];
        line.fill(eraseCell(), from, to - from);
        // A row erased from its start no longer continues the row above, and one erased whole
        // is continued by nothing: a program that rewrites the row line by line gets rows that
        // a resize re-wraps as it wrote them, instead of joined to their neighbours. Not the row
        // the cursor has just wrapped into: a line editor erases it there to write the rest of
        // the same line (zsh's " \r" then EL), which a resize must still join.
        if (from == 0 && line.isWrapped && !buffer.cursorOnLineItWrappedInto()) {
            line.isWrapped = false;
            line.advanceGeneration();
        }
        // Looked at before it is written to, so that a line a snapshot shares is cloned only
        // when it changes.
        if (from == 0 && to >= cols_ && y + 1 < rows_ && lines.read(index + 1).isWrapped) {
            BufferLine& next = lines[index + 1];
            next.isWrapped = false;
            next.advanceGeneration();
        }
    }
    extendRefreshRange(buffer, y);
}

void Terminal::eraseChars(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    BufferLine& line = buffer.lines()[buffer.yBase() + buffer.y()];
    if (x >= line.dataSize())
        return;
    const std::int64_t count = std::min(countParameter(parameters), line.dataSize() - x);
    line.fill(eraseCell(), x, count);
    extendRefreshRange(buffer, buffer.y());
}

void Terminal::insertChars(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    if (marginMode && (buffer.x() < buffer.marginLeft() || buffer.x() > buffer.marginRight()))
        return;
    const std::int64_t right = rightLimit();
    // In the pending-wrap position the cursor stands on the last column; the line would
    // otherwise take the column past the edge as column 0 and shift the whole row.
    const std::int64_t x = std::min(buffer.x(), right);
    const std::int64_t count = std::min(countParameter(parameters), right - x + 1);
    buffer.lines()[buffer.yBase() + buffer.y()].insertCells(x, count, right, eraseCell());
    extendRefreshRange(buffer, buffer.y());
}

void Terminal::deleteChars(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t x = buffer.x();
    if (marginMode && (x < buffer.marginLeft() || x > buffer.marginRight()))
        return;
    if (x == buffer.cols())
        return;
    const std::int64_t right = rightLimit();
    const std::int64_t count = std::min(countParameter(parameters), right - x + 1);
    buffer.lines()[buffer.yBase() + buffer.y()].deleteCells(x, count, right, eraseCell());
    extendRefreshRange(buffer, buffer.y());
}

void Terminal::insertLines(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t y = buffer.y();
    const std::int64_t bottom = buffer.scrollBottom();
    if (y < buffer.scrollTop() || y > bottom)
        return;
    // Inserting more lines than the region holds below the cursor only blanks it: clamped
    // first, so a huge count costs no more than that.
    const std::int64_t count = std::min(countParameter(parameters), bottom - y + 1);

    if (marginMode) {
        const std::int64_t left = buffer.marginLeft();
        const std::int64_t right = buffer.marginRight();
        if (buffer.x() < left || buffer.x() > right)
            return;
        for (std::int64_t row = bottom; row >= y + count; --row)
            copyRowColumns(row - count, row, left, right);
        for (std::int64_t row = y; row < y + count; ++row)
            clearRowColumns(row, left, right, eraseCell(), false);
    } else {
        CircularBufferLineList& lines = buffer.lines();
        const std::int64_t base = buffer.yBase();
        for (std::int64_t row = bottom; row >= y + count; --row)
            lines.set(base + row, lines.shared(base + row - count));
        for (std::int64_t row = y; row < y + count; ++row)
            lines.set(base + row, BufferLine::make(buffer.cols(), eraseCell(), false));
    }
    extendRefreshRange(buffer, y);
    extendRefreshRange(buffer, bottom);
}

void Terminal::deleteLines(std::span<const std::int64_t> parameters)
{
    clampCursor(true);
    Buffer& buffer = *buffer_;
    const std::int64_t y = buffer.y();
    const std::int64_t bottom = buffer.scrollBottom();
    if (y < buffer.scrollTop() || y > bottom)
        return;
    const std::int64_t count = std::min(countParameter(parameters), bottom - y + 1);

    if (marginMode) {
        const std::int64_t left = buffer.marginLeft();
        const std::int64_t right = buffer.marginRight();
        if (buffer.x() < left || buffer.x() > right)
            return;
        for (std::int64_t row = y; row + count <= bottom; ++row)
            copyRowColumns(row + count, row, left, right);
        for (std::int64_t row = bottom - count + 1; row <= bottom; ++row)
            clearRowColumns(row, left, right, eraseCell(), false);
    } else {
        CircularBufferLineList& lines = buffer.lines();
        const std::int64_t base = buffer.yBase();
        for (std::int64_t row = y; row + count <= bottom; ++row)
            lines.set(base + row, lines.shared(base + row + count));
        for (std::int64_t row = bottom - count + 1; row <= bottom; ++row)
            lines.set(base + row, BufferLine::make(buffer.cols(), eraseCell(), false));
    }
    extendRefreshRange(buffer, y);
    extendRefreshRange(buffer, bottom);
}

void Terminal::repeatPrecedingCharacter(std::span<const std::int64_t> parameters)
{
    Buffer& buffer = *buffer_;
    const std::int64_t count = std::min(countParameter(parameters), 2 * cols_ * rows_);
    CharData cell = CharData::nullCell;
    if (buffer.x() > 0) {
        const BufferLine& line = buffer.lines().read(buffer.yBase() + buffer.y());
        const std::int64_t col = std::min(buffer.x() - 1, line.dataSize() - 1);
        cell = line[col];
        // Left of the cursor stands the right half of a wide character: repeat the character,
        // since spacers printed on their own would leave holes no character owns.
        if (cell.width == 0 && col > 0 && line[col - 1].width == 2)
            cell = line[col - 1];
    }
    extendRefreshRange(buffer, buffer.y());
    for (std::int64_t k = 0; k < count; ++k)
        buffer.insertCharacter(cell);
    extendRefreshRange(buffer, buffer.y());
}

} // namespace Marrowick
