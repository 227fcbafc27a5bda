// Printing into a buffer: the right edge, pending wrap, insert mode and wide-character spacers.
#include "Marrowick/Core/Buffer.h"
#include "Marrowick/Core/BufferWriter.h"

#include <algorithm>

namespace Marrowick {

// Printing goes through a BufferWriter that tracks its own column and line, while the buffer owns
// the cursor and the move to the next row. A run that fills a row leaves the column one past the
// right limit, and the wrap waits until another byte needs a cell. The wrap marks the row below as
// a continuation, or calls `scroll` when the cursor is not above the region's bottom.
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
    wrappedIntoLine_ = linesTop + yBase_ + y_;
}

void Buffer::insertCharacter(const CharData& cell)
{
    BufferWriter(*this).put(cell);
}

std::int64_t Buffer::insertAsciiRun(std::span<const std::uint8_t> bytes, const Attribute& attribute)
{
    return static_cast<std::int64_t>(BufferWriter(*this).putAscii(bytes, attribute));
}

void BufferWriter::wrap()
{
    // The writer's state goes out before the buffer moves the cursor, and is loaded again for the
    // new row.
    flush();
    buffer_.wrapCursor();
    load();
}

bool BufferWriter::makeRoom(std::int64_t width, const Attribute& attribute)
{
    if (!line_)
        load();
    // With `right_` 79, a wide cell fits at 78 (78 + 2 - 1 = 79) but not at 79. Without auto-wrap
    // it is refused, while a narrow one overwrites the limit column.
    if (x_ + width - 1 > right_) {
        if (buffer_.wraparound)
            wrap();
        else if (width == 2)
            return false;
        else
            x_ = right_;
    }
    if (buffer_.insertMode) {
        // The blank an erase with the printed cell's background leaves, never an inverted block.
        Attribute blank = Attribute::defaultAttribute;
        blank.setBg(attribute.bg());
        const CharData fill { .code = 0, .width = 1, .attribute = blank };
        line_->insertCells(x_, width, right_, fill);
        // A wide character shifted into the last column lost its spacer: blank it.
        if (line_->width(std::min(cols_ - 1, line_->dataSize() - 1)) == 2)
            line_->set(cols_ - 1, fill);
    }
    if (x_ >= cols_)
        x_ = cols_ - 1;
    return true;
}

std::size_t BufferWriter::putAsciiAcrossRows(std::span<const std::uint8_t> bytes, const Attribute& attribute)
{
    if (!line_)
        load();
    if (buffer_.insertMode)
        return 0;
    const auto total = static_cast<std::int64_t>(bytes.size());
    std::int64_t consumed = 0;
    while (consumed < total) {
        if (x_ > right_) {
            if (!buffer_.wraparound)
                break;
            wrap();
        }
        // With columns 0 to 79, 100 bytes from column 70 go out as 10, 80 and 10.
        const std::int64_t count = std::min(total - consumed, right_ - x_ + 1);
        // Ends the loop if wrapping left no room, which would otherwise repeat forever.
        if (count <= 0)
            break;
        line_->setAsciiCells(x_, bytes.subspan(static_cast<std::size_t>(consumed), static_cast<std::size_t>(count)), attribute);
        x_ += count;
        last_ = x_ - 1;
        consumed += count;
    }
    return static_cast<std::size_t>(consumed);
}

} // namespace Marrowick
