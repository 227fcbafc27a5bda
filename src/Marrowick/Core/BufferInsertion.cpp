// Printing into a buffer: the right edge, pending wrap, insert mode and wide-character spacers.
#include "Marrowick/Core/Buffer.h"

#include <algorithm>

namespace Marrowick {

namespace {

// The blank that printing leaves beside a character: empty, with the default attribute carrying
// the printed cell's background (what an erase with the terminal's current attribute leaves).
CharData eraseCellFor(const CharData& printed, std::int8_t width)
{
    Attribute attribute = Attribute::defaultAttribute;
    attribute.setBg(printed.attribute.bg());
    return CharData{.code = 0, .width = width, .attribute = attribute};
}

} // namespace

void Buffer::wrapCursor()
{
    setX(leftReturnColumn());
    if (y_ < scrollBottom_) {
        ++y_;
        BufferLine& line = lines_[yBase_ + y_];
        line.isWrapped = true;
        line.advanceGeneration();
    } else {
        scroll(true);
    }
}

void Buffer::insertCharacter(const CharData& cell)
{
    const std::int64_t width = cell.width;
    const std::int64_t right = rightLimit();
    if (x_ + width - 1 > right) {
        if (wraparound)
            wrapCursor();
        else if (width == 2)
            return;
        else
            setX(right);
    }

    BufferLine& line = lines_[yBase_ + y_];
    if (insertMode) {
        const CharData fill = eraseCellFor(cell, 1);
        line.insertCells(x_, width, right, fill);
        // A wide character shifted into the last column lost its spacer: blank it.
        if (line.width(std::min(cols_ - 1, line.dataSize() - 1)) == 2)
            line.set(cols_ - 1, fill);
    }

    lastBufferStorage = {.y = yBase_ + y_, .x = x_, .cols = cols_, .rows = rows_};
    if (x_ >= cols_)
        x_ = cols_ - 1;
    line.set(x_, cell);
    ++x_;

    for (std::int64_t k = 1; k < width && x_ < cols_; ++k) {
        line.setBlank(x_, 0, cell.attribute);
        ++x_;
    }
}

std::int64_t Buffer::insertAsciiRun(std::span<const std::uint8_t> bytes, const Attribute& attribute)
{
    if (insertMode || bytes.empty())
        return 0;
    const std::int64_t right = rightLimit();
    const auto total = static_cast<std::int64_t>(bytes.size());
    std::int64_t consumed = 0;
    while (consumed < total) {
        if (x_ > right) {
            if (!wraparound)
                break;
            wrapCursor();
        }
        const std::int64_t fits = std::min(total - consumed, right - x_ + 1);
        if (fits <= 0)
            break;
        lines_[yBase_ + y_].setAsciiCells(x_, bytes.subspan(static_cast<std::size_t>(consumed),
                                                  static_cast<std::size_t>(fits)), attribute);
        x_ += fits;
        consumed += fits;
    }
    if (consumed > 0)
        lastBufferStorage = {.y = yBase_ + y_, .x = x_ - 1, .cols = cols_, .rows = rows_};
    return consumed;
}

} // namespace Marrowick
