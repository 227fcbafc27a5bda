#pragma once

#include "Marrowick/Core/CellBlockAllocator.h"
#include "Marrowick/Core/CharData.h"
#include "Marrowick/Core/TerminalImage.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Marrowick {

// One row of a terminal, on the screen or in the scrollback: a block of cells plus per-row flags.
//
// Lines are shared by identity: the line ring holds them through std::shared_ptr, and moving
// lines moves references. A renderer keys its row cache on the line's address plus
// `generation()` and must not keep a std::shared_ptr of its own: only rings hold strong
// references, and a ring clones a line that another ring still holds before it changes it
// (copy-on-write for screen snapshots), so a held reference would force copies and go stale.
class BufferLine {
public:
    enum class RenderLineMode : std::uint8_t {
        single,
        doubleWidth,
        doubledTop,
        doubledDown,
    };

    using Images = std::vector<std::shared_ptr<TerminalImage>>;
    // Gives the text of a cell (the terminal resolves cluster codes through its table).
    using CharacterProvider = std::function<std::string(const CharData&)>;

    // The message printed when a cell is written outside the line.
    static constexpr const char* outOfRangeMessage
        = "BufferLine: You passed an index out of range, adjusting to prevent crash, but you should debug";

    // A line of `cols` cells, each `fillData` (CharData::nullCell when absent).
    explicit BufferLine(std::int64_t cols, std::optional<CharData> fillData = std::nullopt, bool isWrapped = false);
    // A copy with its own block of exactly `dataSize()` cells, the same flags, fill cell and a
    // copy of the image list (the images themselves shared); generation 0.
    BufferLine(const BufferLine& other);
    BufferLine& operator=(const BufferLine&) = delete;

    // Plain fields: assigning them does not advance the generation.
    bool isWrapped = false;
    RenderLineMode renderMode = RenderLineMode::single;
    bool promptMark = false;
    std::optional<Images> images;

    std::int64_t dataSize() const { return dataSize_; }
    std::int64_t capacity() const { return capacity_; }
    const CharData& fillCharacter() const { return fillCharacter_; }
    std::uint64_t generation() const { return generation_; }
    // For the operations that change flags which must be redrawn.
    void advanceGeneration() { ++generation_; }

    // Cell read: a column at or beyond `dataSize()` reads the last cell; a negative one the first.
    const CharData& operator[](std::int64_t col) const
    {
        if (col >= 0 && col < dataSize_)
            return data_[col];
        return readOutside(col);
    }
    // Cell write: outside the line it prints `outOfRangeMessage` and stores into the nearest
    // cell instead (the last one for a column beyond the end).
    void set(std::int64_t col, const CharData& cell)
    {
        if (col >= 0 && col < dataSize_) [[likely]] {
            storeCell(data_[col], cell);
            touch(col + 1);
        } else {
            writeOutside(col, cell);
        }
        ++generation_;
    }
    // Writes an empty cell of the given width whose attribute is the default one carrying the
    // background of `backgroundOf` (what an erase leaves), built in registers, not on the stack.
    void setBlank(std::int64_t col, std::int8_t width, const Attribute& backgroundOf)
    {
        if (col < 0 || col >= dataSize_) [[unlikely]] {
            Attribute attribute = Attribute::defaultAttribute;
            attribute.setBg(backgroundOf.bg());
            set(col, CharData { .code = 0, .width = width, .attribute = attribute });
            return;
        }
        // Attribute bytes 3-5 hold the background, bits 2-3 of byte 9 its kind; zeros elsewhere
        // are the default attribute.
        std::uint64_t low;
        std::uint32_t high;
        std::memcpy(&low, &backgroundOf, 8);
        std::memcpy(&high, reinterpret_cast<const unsigned char*>(&backgroundOf) + 8, 4);
        low &= 0x0000FFFFFF000000ull;
        high &= 0x0C00u;
        const std::uint64_t head = std::uint64_t { static_cast<std::uint8_t>(width) } << 32;
        auto* target = reinterpret_cast<unsigned char*>(&data_[col]);
        std::memcpy(target, &head, 8);
        std::memcpy(target + 8, &low, 8);
        std::memcpy(target + 16, &high, 4);
        touch(col + 1);
        ++generation_;
    }

    // Writes a cell of the code, width and attribute with payload 0, built in registers like
    // `setBlank`.
    void setCell(std::int64_t col, std::int32_t code, std::int8_t width, const Attribute& attribute)
    {
        if (col < 0 || col >= dataSize_) [[unlikely]] {
            set(col, CharData { .code = code, .width = width, .attribute = attribute });
            return;
        }
        const std::uint64_t head = std::uint64_t { static_cast<std::uint32_t>(code) } | (std::uint64_t { static_cast<std::uint8_t>(width) } << 32);
        storeHead(&data_[col], head, AttributeBits(attribute));
        touch(col + 1);
        ++generation_;
    }

    // Copies a cell in three pieces: bytes 0-7 (code, width, spare byte, payload), 8-15 and
    // 16-19 (the attribute). Cells are often built on the stack just before they are stored;
    // one wide load across several fresh narrow stores cannot be forwarded and stalls, while
    // pieces that each lie within one store can.
    static void storeCell(CharData& to, const CharData& from)
    {
        std::uint64_t head;
        std::uint64_t middle;
        std::uint32_t tail;
        const auto* source = reinterpret_cast<const unsigned char*>(&from);
        std::memcpy(&head, source, 8);
        std::memcpy(&middle, source + 8, 8);
        std::memcpy(&tail, source + 16, 4);
        // Keeps the compiler from fusing the two 8-byte loads into one 16-byte load again.
        asm("" : "+r"(head), "+r"(middle));
        auto* target = reinterpret_cast<unsigned char*>(&to);
        std::memcpy(target, &head, 8);
        std::memcpy(target + 8, &middle, 8);
        std::memcpy(target + 16, &tail, 4);
    }

    // A read followed by a write at the same column.
    template <typename Change>
    void update(std::int64_t col, Change&& change)
    {
        CharData cell = (*this)[col];
        std::forward<Change>(change)(cell);
        set(col, cell);
    }

    // Asks the processor to bring the cells a clear would write into its cache, ahead of use.
    void prefetchCells() const
    {
        const auto* cells = reinterpret_cast<const char*>(data_.get());
        const auto bytes = static_cast<std::size_t>(touchedEnd_) * sizeof(CharData);
        for (std::size_t offset = 0; offset < bytes; offset += 64)
            __builtin_prefetch(cells + offset, 1);
    }

    // Writes one-column cells holding the bytes as codes, from `col` on, in one pass.
    void setAsciiCells(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute)
    {
        const auto count = static_cast<std::int64_t>(bytes.size());
        if (col < 0 || col + count > dataSize_) [[unlikely]] {
            setAsciiCellsOutside(col, bytes, attribute);
            return;
        }
        constexpr std::uint64_t widthOne = std::uint64_t { 1 } << 32;
        const AttributeBits bits(attribute);
        CharData* target = data_.get() + col;
        for (const std::uint8_t byte : bytes)
            storeHead(target++, widthOne | byte, bits);
        touch(col + count);
        generation_ += static_cast<std::uint64_t>(count);
    }

    std::int64_t width(std::int64_t col) const { return (*this)[col].width; }
    // The right half of a wide character: empty, right after a cell of width 2.
    bool isSpacer(std::int64_t col) const { return col >= 1 && (*this)[col].code == 0 && (*this)[col - 1].width == 2; }
    // A code other than 0 or an attribute other than the default one.
    bool hasContent(std::int64_t col) const;
    bool hasAnyContent() const;
    // End column (column plus width) of the last cell whose code is not 0; 0 when there is none.
    std::int64_t trimmedLength() const;
    std::vector<CharData> cells() const;
    std::span<const CharData> cellSpan() const { return {data_.get(), static_cast<std::size_t>(dataSize_)}; }

    // Text of columns start..end-1 (end -1 = the whole line), UTF-8. Trimming stops at the
    // trimmed length; spacer skipping emits a wide character once and its spacer not at all.
    std::string text(bool trimRight = false, std::int64_t start = 0, std::int64_t end = -1,
        bool skipSpacers = false, const CharacterProvider& provider = {}) const;
    // Every cell as one scalar (CharData::scalarText).
    std::string debugDescription() const;

    // Cells start..min(end, dataSize)-1 become the fill cell.
    void replaceCells(std::int64_t start, std::int64_t end, const CharData& fillData);
    // `count` cells from `col` become the fill cell (kept inside the line).
    void fill(const CharData& fillData, std::int64_t col, std::int64_t count);
    // Every cell of the block, the whole capacity, becomes the fill cell.
    void fill(const CharData& fillData);
    // Every cell of the block becomes an empty cell with the attribute; images are dropped.
    // Advances the generation by two (a fill and the flag reset). Only the cells written since
    // the last clear with the same attribute are stored again: a scrollback line that has not
    // been read for a whole ring of output is cold, and its untouched tail need not be fetched.
    void clear(const Attribute& attribute);
    // Copies cells of `source` (which may be this line; overlaps behave as through a temporary).
    void copyCells(const BufferLine& source, std::int64_t sourceStart, std::int64_t destinationStart,
        std::int64_t count);
    // Shifts the cells from `col` (taken modulo rightMargin + 1) up to the margin right by
    // `count`, filling the gap; cells pushed past the margin are lost. Nothing right of the
    // margin changes.
    void insertCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData);
    // Shifts the cells after the deleted ones left up to the margin, filling at the margin.
    void deleteCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData);
    // Takes over the cells and the wrapped flag of `source`, reusing this block when it is large
    // enough (cells beyond the new width then keep older content).
    void copyFrom(const BufferLine& source);
    // Becomes what the copy constructor would make of `source` (cells, flags, fill cell, image
    // list) while staying the same object, on the same block when that has the right size. The
    // generation advances rather than starting over, so a row cache keyed on the line's address
    // sees a new line.
    void becomeCopyOf(const BufferLine& source);
    // New width: a new block that keeps the leading cells and pads with the fill cell.
    void resize(std::int64_t cols, const CharData& fillData);

private:
    friend class CircularBufferLineList;

    struct FreeCells {
        void operator()(CharData* cells) const { CellBlockAllocator::release(cells); }
    };
    using Block = std::unique_ptr<CharData[], FreeCells>;

    static Block allocate(std::int64_t count);
    // Cells from `end` on may now differ from `clean_`.
    void touch(std::int64_t end)
    {
        if (end > touchedEnd_)
            touchedEnd_ = end;
    }
    // Every cell of the block holds `cell`.
    void markClean(const CharData& cell)
    {
        touchedEnd_ = 0;
        clean_ = cell;
    }
    // A cell's last twelve bytes, the attribute, as two register values.
    struct AttributeBits {
        std::uint64_t low;
        std::uint32_t high;
        explicit AttributeBits(const Attribute& attribute)
        {
            std::memcpy(&low, &attribute, 8);
            std::memcpy(&high, reinterpret_cast<const unsigned char*>(&attribute) + 8, 4);
        }
    };
    // Writes a cell from its first eight bytes (code, width, spare byte and payload, in memory
    // order) and its attribute, in three pieces from registers.
    static void storeHead(CharData* cell, std::uint64_t head, AttributeBits attribute)
    {
        auto* target = reinterpret_cast<unsigned char*>(cell);
        std::memcpy(target, &head, 8);
        std::memcpy(target + 8, &attribute.low, 8);
        std::memcpy(target + 16, &attribute.high, 4);
    }
    void setAsciiCellsOutside(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute);
    const CharData& readOutside(std::int64_t col) const;
    void writeOutside(std::int64_t col, const CharData& cell);
    // A copy for a ring that is about to change a line another ring still holds: same block
    // size, same generation.
    std::shared_ptr<BufferLine> cloneForWrite() const;

    Block data_;
    std::int64_t capacity_ = 0;
    std::int64_t dataSize_ = 0;
    CharData fillCharacter_;
    std::uint64_t generation_ = 0;
    // Every cell of the block from `touchedEnd_` on holds `clean_`.
    std::int64_t touchedEnd_ = 0;
    CharData clean_;
};

} // namespace Marrowick
