#pragma once

#include "Marrowick/Core/Buffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Marrowick {

// Prints cells at a buffer's cursor, and is the one place that decides where a printed cell
// goes: the right limit (the right margin in margin mode, else the last column), wrapping or
// staying at the limit there, insert mode's shift, the spacer after a wide character and the
// stored position of the cell written last (`lastBufferStorage`).
//
// While cells go onto one row the writer keeps the row, the column and the last written cell in
// locals; flush() (and the destructor) hands the cursor and the stored position back to the
// buffer. Nothing else may read or move the buffer's cursor while a writer holds cells it has
// not flushed. The paths for cells that fit are forced inline: they are the printing loop.
class BufferWriter {
public:
    explicit BufferWriter(Buffer& buffer) : buffer_(buffer) { }
    ~BufferWriter() { flush(); }
    BufferWriter(const BufferWriter&) = delete;
    BufferWriter& operator=(const BufferWriter&) = delete;

    // Whether `columns` more cells go onto the cursor's row as they are: no wrap, no insert-mode
    // shift, and the row holds them.
    [[gnu::always_inline]] bool fits(std::int64_t columns)
    {
        if (!line_)
            load();
        return x_ + columns - 1 <= openUntil_;
    }

    // Prints one cell of width 1 or 2 at the cursor. False when nothing was printed: a wide
    // character at the right limit with auto-wrap off.
    bool put(const CharData& cell)
    {
        if (!fits(cell.width) && !makeRoom(cell.width, cell.attribute)) [[unlikely]]
            return false;
        line_->set(x_, cell);
        advancePast(cell.width, cell.attribute);
        return true;
    }

    // The same for a cell without payload, built in registers.
    [[gnu::always_inline]] bool put(std::int32_t code, int width, const Attribute& attribute)
    {
        if (!fits(width) && !makeRoom(width, attribute)) [[unlikely]]
            return false;
        line_->writeCell<false>(x_, code, static_cast<std::int8_t>(width), attribute);
        // `put` is given cells other than plain bytes, mostly: a row holding one packs them at
        // five bytes a cell.
        if (&attribute != notedWords_) [[unlikely]]
            noteWords(attribute);
        advancePast(width, attribute);
        return true;
    }

    // Prints cells of one width (1 or 2) and one attribute, one for each code, when they all fit
    // onto the cursor's row as they are (see `fits`); false, with nothing printed, otherwise.
    [[gnu::always_inline]] bool putRun(std::span<const std::int32_t> codes, int width, const Attribute& attribute)
    {
        const auto columns = static_cast<std::int64_t>(codes.size()) * width;
        if (columns == 0 || !fits(columns)) [[unlikely]]
            return false;
        line_->writeRun<false>(x_, codes, static_cast<std::int8_t>(width), attribute);
        if (&attribute != notedWords_) [[unlikely]]
            noteWords(attribute);
        if (width == 2 && &attribute != notedSpacer_) [[unlikely]]
            noteSpacer(attribute);
        x_ += columns;
        last_ = x_ - width;
        return true;
    }

    // Gives the cell written last another code of the same width (a mark joined it).
    void recodeLast(std::int32_t code) { line_->writeCode(last_, code); }

    // Prints printable ASCII bytes as one-column cells, whole stretches per row, wrapping as
    // put() does. Returns how many bytes it printed: none in insert mode, fewer than given when
    // auto-wrap is off and the cursor reached the right limit (the caller prints the rest cell
    // by cell, through put()).
    [[gnu::always_inline]] std::size_t putAscii(std::span<const std::uint8_t> bytes, const Attribute& attribute)
    {
        const auto count = static_cast<std::int64_t>(bytes.size());
        if (count == 0 || !fits(count))
            return putAsciiAcrossRows(bytes, attribute);
        if (&attribute != notedBytes_ && &attribute != notedWords_) [[unlikely]]
            noteBytes(attribute);
        line_->writeAsciiCells<false>(x_, bytes, attribute);
        x_ += count;
        last_ = x_ - 1;
        return bytes.size();
    }

    // The row of the cell written last while the writer holds that row (else null), and that
    // cell's column.
    BufferLine* line() const { return last_ >= 0 ? line_ : nullptr; }
    std::int64_t lastColumn() const { return last_; }
    // The cursor column as the writer has it while it holds a row; a join that widens or
    // narrows the last cell moves it.
    std::int64_t x() const { return x_; }
    void setX(std::int64_t x) { x_ = x; }

    // Hands the cursor and the stored position back to the buffer and lets go of the row.
    [[gnu::always_inline]] void flush()
    {
        if (!line_)
            return;
        buffer_.setX(x_);
        if (last_ >= 0)
            buffer_.lastBufferStorage = { .y = row_, .x = last_, .cols = cols_, .rows = buffer_.rows() };
        line_ = nullptr;
        last_ = -1;
    }

private:
    // Takes up the cursor's row and column from the buffer.
    [[gnu::always_inline]] void load()
    {
        row_ = buffer_.yBase() + buffer_.y();
        line_ = &buffer_.lines()[row_];
        x_ = buffer_.x();
        cols_ = buffer_.cols();
        right_ = buffer_.rightLimit();
        openUntil_ = !buffer_.insertMode && right_ < cols_ && line_->dataSize() > right_ ? right_ : -1;
        last_ = -1;
        notedWords_ = notedBytes_ = notedSpacer_ = nullptr;
    }
    // Makes room at the cursor for a cell that does not simply fit: wraps or stays at the right
    // limit, shifts the row in insert mode. False when the cell cannot be printed.
    bool makeRoom(std::int64_t width, const Attribute& attribute);
    // Moves the cursor to the start of the next row, scrolling at the bottom of the region.
    void wrap();
    std::size_t putAsciiAcrossRows(std::span<const std::uint8_t> bytes, const Attribute& attribute);

    // Past a printed cell, and past the spacer of a wide one when the row has room for it.
    [[gnu::always_inline]] void advancePast(std::int64_t width, const Attribute& attribute)
    {
        last_ = x_++;
        if (width == 2 && x_ < cols_) {
            line_->writeBlank<false>(x_++, 0, attribute);
            if (&attribute != notedSpacer_) [[unlikely]]
                noteSpacer(attribute);
        }
    }

    // What the row is told of the cells written there, once for each attribute object the
    // writer is given: a writer lives through one print, in which an attribute does not change.
    [[gnu::noinline]] void noteWords(const Attribute& attribute)
    {
        const BufferLine::AttributeBits bits(attribute);
        line_->noteWrite(bits.low, bits.high, false);
        notedWords_ = &attribute;
    }
    [[gnu::noinline]] void noteBytes(const Attribute& attribute)
    {
        const BufferLine::AttributeBits bits(attribute);
        line_->noteWrite(bits.low, bits.high, true);
        notedBytes_ = &attribute;
    }
    [[gnu::noinline]] void noteSpacer(const Attribute& attribute)
    {
        const BufferLine::AttributeBits bits = BufferLine::blankBits(attribute);
        line_->noteWrite(bits.low, bits.high, false);
        notedSpacer_ = &attribute;
    }

    Buffer& buffer_;
    // The fields below it are set by load() before they are read.
    BufferLine* line_ = nullptr;
    std::int64_t row_;
    std::int64_t x_;
    std::int64_t cols_;
    // The right limit.
    std::int64_t right_;
    // The last column that cells go straight onto: the right limit, or -1 (none) in insert mode
    // or on a row shorter than the screen.
    std::int64_t openUntil_;
    std::int64_t last_ = -1;
    // The attributes the row has been told of, for cells of `put`, of `putAscii` and spacers.
    const Attribute* notedWords_ = nullptr;
    const Attribute* notedBytes_ = nullptr;
    const Attribute* notedSpacer_ = nullptr;
};

} // namespace Marrowick
