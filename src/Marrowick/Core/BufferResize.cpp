// Resizing a buffer: rows to and from the scrollback, ring length, margins, cursor, tab stops,
// and the width of every line around the reflow.
#include "Marrowick/Core/Buffer.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <string>

namespace Marrowick {

void Buffer::resize(std::int64_t newCols, std::int64_t newRows)
{
    // The reflow needs room for a wide character on every line.
    newCols = std::max<std::int64_t>(newCols, 2);
    newRows = std::max<std::int64_t>(newRows, 1);
    const std::int64_t oldCols = cols_;
    // The program redraws what it writes for the new size.
    wrappedIntoLine_.reset();

    if (newCols - 1 < marginRight_)
        marginRight_ = newCols - 1;
    if (marginLeft_ >= marginRight_)
        marginLeft_ = marginRight_;

    const std::int64_t newLength = getCorrectBufferLength(newRows);
    if (lines_.count() == 0) {
        // Nothing to keep: take the exact length, so a buffer without scrollback never gains
        // history from a ring sized for more rows.
        lines_.setMaxLength(newLength);
    } else {
        if (lines_.maxLength() < newLength)
            lines_.setMaxLength(newLength);
        if (newCols > oldCols) {
            for (std::int64_t i = 0; i < lines_.count(); ++i) {
                if (lines_.read(i).dataSize() < newCols)
                    lines_[i].resize(newCols, CharData::nullCell);
            }
        }
        resizeRows(newCols, newRows);
    }

    scrollBottom_ = newRows - 1;
    tabStops.resize(static_cast<std::size_t>(newCols), false);

    if (hasScrollback && newCols != oldCols && lines_.count() > 0) {
        if (newCols > oldCols)
            reflowLarger(oldCols, newCols, newRows);
        else
            reflowSmaller(oldCols, newCols, newRows);
        if (newCols < oldCols) {
            for (std::int64_t i = 0; i < lines_.count(); ++i) {
                if (lines_.read(i).dataSize() <= newCols)
                    continue;
                BufferLine& line = lines_[i];
                line.resize(newCols, CharData::nullCell);
                // A wide character whose spacer was cut off would hang over the edge.
                if (line[newCols - 1].width == 2)
                    line.set(newCols - 1, CharData::nullCell);
            }
        }
    }
    // Lines left the ring in several ways above; count the ones that remain.
    recountLinesWithImages();

    for (std::int64_t i = 0; i < lines_.count(); ++i) {
        const std::int64_t size = lines_.read(i).dataSize();
        if (size < newCols) {
            consistencyFailure("stop here newCols=" + std::to_string(newCols)
                + " but the element has: " + std::to_string(size));
            logLine("Marrowick: widening the short line to recover");
            lines_[i].resize(newCols, CharData::nullCell);
        }
    }
    if (lines_.count() > 0)
        ensureScreenFits(newCols, newRows);

    rows_ = newRows;
    cols_ = newCols;
}

void Buffer::resizeRows(std::int64_t newCols, std::int64_t newRows)
{
    const std::int64_t oldRows = rows_;
    std::int64_t taken = 0;
    if (newRows > oldRows) {
        for (std::int64_t i = oldRows; i < newRows; ++i) {
            if (lines_.count() >= newRows + yBase_)
                continue;
            if (yBase_ > 0 && lines_.count() <= yBase_ + i + taken + 1) {
                // A scrollback line becomes a screen row.
                --yBase_;
                ++taken;
                if (yDisp_ > 0)
                    --yDisp_;
            } else {
                lines_.push(BufferLine::make(newCols));
            }
        }
    } else if (newRows < oldRows) {
        for (std::int64_t i = oldRows; i > newRows; --i) {
            if (lines_.count() <= newRows + yBase_)
                continue;
            if (lines_.count() > yBase_ + y_ + 1) {
                lines_.setCount(lines_.count() - 1);
            } else {
                ++yBase_;
                ++yDisp_;
            }
        }
    }

    const std::int64_t newLength = getCorrectBufferLength(newRows);
    if (newLength < lines_.maxLength()) {
        const std::int64_t excess = lines_.count() - newLength;
        if (excess > 0) {
            lines_.dropOldest(excess);
            yBase_ = std::max<std::int64_t>(yBase_ - excess, 0);
            yDisp_ = std::max<std::int64_t>(yDisp_ - excess, 0);
            savedY = std::max<std::int64_t>(savedY - excess, 0);
        }
        lines_.setMaxLength(newLength);
    }

    x_ = std::min(x_, newCols - 1);
    y_ = std::min(y_, newRows - 1) + taken;
    savedX = std::min(savedX, newCols - 1);
    scrollTop_ = 0;
}

void Buffer::ensureScreenFits(std::int64_t newCols, std::int64_t newRows)
{
    if (yBase_ + newRows <= lines_.count() && yDisp_ <= yBase_ && y_ < newRows && yBase_ >= 0)
        return;
    consistencyFailure("Marrowick: resize left the screen outside the ring (yBase="
        + std::to_string(yBase_) + " rows=" + std::to_string(newRows) + " count="
        + std::to_string(lines_.count()) + ")");
    // Recovery: blank rows at the bottom, then the view and cursor brought back inside.
    while (lines_.count() < newRows && lines_.count() < lines_.maxLength())
        lines_.push(BufferLine::make(newCols));
    yBase_ = std::clamp<std::int64_t>(yBase_, 0, std::max<std::int64_t>(lines_.count() - newRows, 0));
    yDisp_ = std::clamp<std::int64_t>(yDisp_, 0, yBase_);
    y_ = std::clamp<std::int64_t>(y_, 0, newRows - 1);
}

} // namespace Marrowick
