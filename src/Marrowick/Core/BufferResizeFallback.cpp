// A plain resize without reflow, in use until the reflowing one is merged.
#include "Marrowick/Core/Buffer.h"

#include <algorithm>

namespace Marrowick {

void Buffer::resize(std::int64_t newCols, std::int64_t newRows)
{
    if (newCols == cols_ && newRows == rows_)
        return;
    const std::int64_t oldCols = cols_;
    cols_ = newCols;
    rows_ = newRows;

    const std::int64_t length = getCorrectBufferLength(newRows);
    if (length > lines_.maxLength())
        lines_.setMaxLength(length);
    if (lines_.count() > 0) {
        if (newCols != oldCols) {
            for (std::int64_t i = 0; i < lines_.count(); ++i) {
                if (lines_.read(i).dataSize() != newCols)
                    lines_[i].resize(newCols, CharData::nullCell);
            }
        }
        // Rows that leave the bottom of the screen go above it when the cursor needs them.
        if (y_ >= newRows) {
            const std::int64_t shift = y_ - newRows + 1;
            yBase_ += shift;
            y_ -= shift;
        }
        // More rows: blank ones below (the capacity grew first, so each push adds one).
        while (lines_.count() < yBase_ + newRows)
            lines_.push(std::make_shared<BufferLine>(newCols));
        lines_.setCount(std::min(lines_.count(), yBase_ + newRows));
    }
    if (lines_.count() > length) {
        const std::int64_t dropped = lines_.count() - length;
        lines_.dropOldest(dropped);
        yBase_ = std::max<std::int64_t>(yBase_ - dropped, 0);
    }
    lines_.setMaxLength(length);
    yDisp_ = yBase_;

    x_ = std::min(x_, newCols - 1);
    scrollTop_ = 0;
    scrollBottom_ = newRows - 1;
    marginLeft_ = 0;
    marginRight_ = newCols - 1;
    tabStops.resize(static_cast<std::size_t>(newCols), false);
}

} // namespace Marrowick
