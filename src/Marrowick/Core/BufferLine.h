#pragma once

#include "Marrowick/Core/CacheHints.h"
#include "Marrowick/Core/CellBlockAllocator.h"
#include "Marrowick/Core/CharData.h"
#include "Marrowick/Core/TerminalImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Marrowick {

// One row of a terminal, on the screen or in the scrollback: a block of cells plus per-row flags.
//
// The block holds only the cells written since the line was last cleared, from column 0 up to
// the last one written; every column after them reads as the clean cell the clear left. A line
// of 80 characters in a 200-column terminal keeps 80 cells, and an empty line none: a long
// scrollback costs the memory of its text, not of its width, and a clear writes nothing. The
// block grows as writes reach further; a reference to a cell is good until the next change
// of the line or its packing.
//
// A line that has left the screen for the scrollback may be packed (`pack`): when its written
// cells share one attribute and carry no payload, it keeps only their codes (a byte each for
// plain text, else five bytes of code and width) and gives its block back. A 10,000-line
// scrollback of ordinary output then takes a few megabytes instead of twenty, and recycling its
// lines touches little memory that has long left the cache. A change of a packed line, and any
// read of its cells but for its text, unpacks it first: reads too, which is safe because a line
// is only ever used on its terminal's thread. Packing and unpacking change nothing the line
// reads as, nor its generation.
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

private:
    struct FreeCells {
        void operator()(CharData* cells) const { CellBlockAllocator::release(cells); }
    };
    using Block = std::unique_ptr<CharData[], FreeCells>;
    // A packed line's cells: this header, then `count` codes: a byte each for cells one column
    // wide with codes below 256, else `wideCellBytes` each (the cell's code and width).
    struct PackedCells {
        // Bytes of room after the header: at least seven more than the codes take.
        std::uint32_t room;
        std::uint32_t count;
        // The attribute every packed cell has, as in AttributeBits.
        std::uint64_t low;
        std::uint32_t high;
        std::uint32_t wide;
    };
    static constexpr std::size_t wideCellBytes = 5;
    struct FreePacked {
        void operator()(PackedCells* cells) const { CellBlockAllocator::release(cells); }
    };
    using Packed = std::unique_ptr<PackedCells, FreePacked>;

public:
    // Storage handed on between the lines of a ring: the block of the line packed last goes to
    // the next line the ring makes new, and a recycled line's packed cells to the next line
    // packed. In a full ring each scroll then trades one for the other, and the text written next
    // lands in memory written an instant before instead of memory a whole scrollback old.
    class Spares {
    private:
        friend class BufferLine;
        Block block;
        std::int64_t capacity = 0;
        Packed packed;
    };
    // Gives the text of a cell (the terminal resolves cluster codes through its table).
    using CharacterProvider = std::function<std::string(const CharData&)>;

    // The message printed when a cell is written outside the line.
    static constexpr const char* outOfRangeMessage
        = "BufferLine: You passed an index out of range, adjusting to prevent crash, but you should debug";

    // A line of `cols` cells, each `fillData` (CharData::nullCell when absent).
    explicit BufferLine(std::int64_t cols, std::optional<CharData> fillData = std::nullopt, bool isWrapped = false);
    // A new line held by a ring, with its object in the cell blocks' memory (see
    // CellBlockAllocation).
    template <typename... Arguments>
    static std::shared_ptr<BufferLine> make(Arguments&&... arguments)
    {
        return std::allocate_shared<BufferLine>(CellBlockAllocation<BufferLine> {}, std::forward<Arguments>(arguments)...);
    }
    // A copy with its own block of exactly `dataSize()` cells, the same flags, fill cell and a
    // copy of the image list (the images themselves shared); generation 0.
    BufferLine(const BufferLine& other);
    BufferLine& operator=(const BufferLine&) = delete;

    // Plain fields: assigning them does not advance the generation.
    bool isWrapped = false;
    RenderLineMode renderMode = RenderLineMode::single;
    bool promptMark = false;
    // The shell's prompt ended on this line (OSC 133;B): what follows on it is the user's input.
    bool promptEndMark = false;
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
        if (static_cast<std::uint64_t>(col) < static_cast<std::uint64_t>(touchedEnd_)) [[likely]]
            return data_[col];
        if (col >= 0 && col < dataSize_ && !packed_)
            return clean_;
        return readOutside(col);
    }
    // Cell write: outside the line it prints `outOfRangeMessage` and stores into the nearest
    // cell instead (the last one for a column beyond the end).
    void set(std::int64_t col, const CharData& cell)
    {
        if (writable(col, col + 1)) [[likely]] {
            storeCell(data_[col], cell);
            noteCell(cell);
        } else {
            setSlow(col, cell);
        }
        ++generation_;
    }
    // Writes an empty cell of the given width whose attribute is the default one carrying the
    // background of `backgroundOf` (what an erase leaves), built in registers, not on the stack.
    void setBlank(std::int64_t col, std::int8_t width, const Attribute& backgroundOf)
    {
        writeBlank<true>(col, width, backgroundOf);
    }

    // Writes a cell of the code, width and attribute with payload 0, built in registers like
    // `setBlank`.
    void setCell(std::int64_t col, std::int32_t code, std::int8_t width, const Attribute& attribute)
    {
        writeCell<true>(col, code, width, attribute);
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

    // Asks the processor to bring the cells the last text was written to into its cache: the next
    // text after a clear overwrites them.
    void prefetchCells() const
    {
        const auto* cells = reinterpret_cast<const char*>(data_.get());
        auto bytes = static_cast<std::size_t>(touchedEnd_) * sizeof(CharData);
        if (packed_) {
            cells = reinterpret_cast<const char*>(packed_.get());
            bytes = packedBytes_;
        }
        for (std::size_t offset = 0; offset < bytes; offset += 64)
            prefetchLine(cells + offset);
    }

    // Writes one-column cells holding the bytes as codes, from `col` on, in one pass.
    void setAsciiCells(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute)
    {
        writeAsciiCells<true>(col, bytes, attribute);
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

    // The `dataSize()` cells of a line, read in order without a copy: the written ones from the
    // block, the rest as the clean cell. Good until the line next changes.
    class CellView {
    public:
        class iterator {
        public:
            using iterator_category = std::forward_iterator_tag;
            using value_type = CharData;
            using difference_type = std::ptrdiff_t;
            using pointer = const CharData*;
            using reference = const CharData&;
            iterator() = default;
            iterator(const CellView* view, std::size_t index) : view_(view), index_(index) { }
            const CharData& operator*() const { return (*view_)[index_]; }
            const CharData* operator->() const { return &(*view_)[index_]; }
            iterator& operator++()
            {
                ++index_;
                return *this;
            }
            iterator operator++(int)
            {
                iterator before = *this;
                ++index_;
                return before;
            }
            friend bool operator==(const iterator& a, const iterator& b) { return a.index_ == b.index_; }

        private:
            const CellView* view_ = nullptr;
            std::size_t index_ = 0;
        };

        CellView(const CharData* written, std::size_t writtenCount, const CharData& clean, std::size_t size)
            : written_(written), writtenCount_(writtenCount), clean_(&clean), size_(size) { }
        std::size_t size() const { return size_; }
        bool empty() const { return size_ == 0; }
        const CharData& operator[](std::size_t index) const { return index < writtenCount_ ? written_[index] : *clean_; }
        // The cells held in the block; every later one is `clean()`.
        std::span<const CharData> written() const { return {written_, writtenCount_}; }
        const CharData& clean() const { return *clean_; }
        iterator begin() const { return iterator(this, 0); }
        iterator end() const { return iterator(this, size_); }

    private:
        const CharData* written_;
        std::size_t writtenCount_;
        const CharData* clean_;
        std::size_t size_;
    };
    CellView cellSpan() const
    {
        if (packed_) [[unlikely]]
            unpack();
        return CellView(data_.get(), static_cast<std::size_t>(touchedEnd_), clean_, static_cast<std::size_t>(dataSize_));
    }
    // Cells the line holds, in its block or packed (for memory accounting and tests).
    std::int64_t writtenCells() const { return heldCells(); }
    // Whether the line keeps its cells packed (see `pack`).
    bool isPacked() const { return packed_ != nullptr; }
    // Packs the line when its written cells allow, handing its block to `spares` (see the class
    // comment). Takes the packed storage from `spares` when that has room.
    void pack(Spares& spares);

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
    // Every cell becomes the fill cell.
    void fill(const CharData& fillData);
    // Every cell becomes an empty cell with the attribute; images are dropped. Advances the
    // generation by two (a fill and the flag reset). Writes no cell: a scrollback line recycled
    // after a whole ring of output is cold, and only the text written next should fetch it.
    void clear(const Attribute& attribute);
    // The same for a line a ring recycles: its packed cells go to `spares`, and a line without a
    // block takes the spare one.
    void clear(const Attribute& attribute, Spares& spares);
    // A line without a block takes the spare one, so that its first text needs no new memory.
    void adoptSpareBlock(Spares& spares);
    // Copies cells of `source` (which may be this line; overlaps behave as through a temporary).
    void copyCells(const BufferLine& source, std::int64_t sourceStart, std::int64_t destinationStart,
        std::int64_t count);
    // Shifts the cells from `col` (taken modulo rightMargin + 1) up to the margin right by
    // `count`, filling the gap; cells pushed past the margin are lost. Nothing right of the
    // margin changes.
    void insertCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData);
    // Shifts the cells after the deleted ones left up to the margin, filling at the margin.
    void deleteCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData);
    // Takes over the cells, width and wrapped flag of `source`, reusing this block when it is
    // large enough.
    void copyFrom(const BufferLine& source);
    // Becomes what the copy constructor would make of `source` (cells, flags, fill cell, image
    // list) while staying the same object, on the same block when that is large enough. The
    // generation advances rather than starting over, so a row cache keyed on the line's address
    // sees a new line.
    void becomeCopyOf(const BufferLine& source);
    // Takes the width, flags, fill cell and image list of `other`, every cell reading as its clean
    // cell, with a block at least as large as `other`'s, so the text written next grows none. For
    // a line that replaces `other` and is overwritten whole; the generation advances.
    void becomeEmptyLike(const BufferLine& other);
    // New width: keeps the leading cells and pads with the fill cell.
    void resize(std::int64_t cols, const CharData& fillData);

private:
    friend class CircularBufferLineList;
    // Printing tells a row once what it writes there (see `noteWrite`), not at every cell.
    friend class BufferWriter;

    // The bodies of `setBlank`, `setCell` and `setAsciiCells`; without `note` the caller notes
    // what it wrote before anything else reads or changes the line's cells.
    template <bool note>
    void writeBlank(std::int64_t col, std::int8_t width, const Attribute& backgroundOf)
    {
        if (!writable(col, col + 1)) [[unlikely]] {
            Attribute attribute = Attribute::defaultAttribute;
            attribute.setBg(backgroundOf.bg());
            set(col, CharData { .code = 0, .width = width, .attribute = attribute });
            return;
        }
        const AttributeBits bits = blankBits(backgroundOf);
        const std::uint64_t head = std::uint64_t { static_cast<std::uint8_t>(width) } << 32;
        auto* target = reinterpret_cast<unsigned char*>(&data_[col]);
        std::memcpy(target, &head, 8);
        std::memcpy(target + 8, &bits.low, 8);
        std::memcpy(target + 16, &bits.high, 4);
        if constexpr (note)
            noteWrite(bits.low, bits.high, width == 1);
        ++generation_;
    }
    template <bool note>
    void writeCell(std::int64_t col, std::int32_t code, std::int8_t width, const Attribute& attribute)
    {
        if (!writable(col, col + 1)) [[unlikely]] {
            set(col, CharData { .code = code, .width = width, .attribute = attribute });
            return;
        }
        const std::uint64_t head = std::uint64_t { static_cast<std::uint32_t>(code) } | (std::uint64_t { static_cast<std::uint8_t>(width) } << 32);
        const AttributeBits bits(attribute);
        storeHead(&data_[col], head, bits);
        if constexpr (note)
            noteWrite(bits.low, bits.high, width == 1 && static_cast<std::uint32_t>(code) < 256);
        ++generation_;
    }
    template <bool note>
    [[gnu::always_inline]] void writeAsciiCells(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute)
    {
        const auto count = static_cast<std::int64_t>(bytes.size());
        if (count == 0 || !writable(col, col + count)) [[unlikely]] {
            setAsciiCellsOutside(col, bytes, attribute);
            return;
        }
        constexpr std::uint64_t widthOne = std::uint64_t { 1 } << 32;
        const AttributeBits bits(attribute);
        if constexpr (note)
            noteWrite(bits.low, bits.high, true);
        CharData* target = data_.get() + col;
        const std::uint8_t* byte = bytes.data();
        const std::uint8_t* const end = byte + count;
#if defined(__SSE2__)
        // Four cells are 80 bytes, five stores of cells laid out once per run with code 0; each
        // cell's byte then goes into the low byte of its code.
        if (count >= 4) {
            // A cell is five words: code, width, three of attribute; the four cells' twenty
            // words are those five turned by one word from each store to the next.
            const __m128i a = _mm_set_epi64x(static_cast<long long>(bits.low), static_cast<long long>(widthOne));
            const __m128i h = _mm_cvtsi32_si128(static_cast<int>(bits.high));
            const __m128i p0 = a;
            const __m128i p1 = _mm_or_si128(_mm_slli_si128(a, 4), h);
            const __m128i p2 = _mm_or_si128(_mm_or_si128(_mm_srli_si128(a, 12), _mm_slli_si128(h, 4)), _mm_slli_si128(a, 8));
            const __m128i p3 = _mm_or_si128(_mm_or_si128(_mm_srli_si128(a, 8), _mm_slli_si128(h, 8)), _mm_slli_si128(a, 12));
            const __m128i p4 = _mm_or_si128(_mm_srli_si128(a, 4), _mm_slli_si128(h, 12));
            for (; end - byte >= 4; byte += 4, target += 4) {
                auto* out = reinterpret_cast<__m128i*>(target);
                _mm_storeu_si128(out, p0);
                _mm_storeu_si128(out + 1, p1);
                _mm_storeu_si128(out + 2, p2);
                _mm_storeu_si128(out + 3, p3);
                _mm_storeu_si128(out + 4, p4);
                auto* codes = reinterpret_cast<std::uint8_t*>(target);
                codes[0] = byte[0];
                codes[20] = byte[1];
                codes[40] = byte[2];
                codes[60] = byte[3];
            }
        }
#endif
        for (; byte != end; ++byte)
            storeHead(target++, widthOne | *byte, bits);
        generation_ += static_cast<std::uint64_t>(count);
    }

    // Cells of one width from `col` on, one for each code, each wide one followed by its spacer:
    // the columns are readied once and the attribute read once for the whole run.
    template <bool note>
    void writeRun(std::int64_t col, std::span<const std::int32_t> codes, std::int8_t width, const Attribute& attribute)
    {
        const auto columns = static_cast<std::int64_t>(codes.size()) * width;
        if (columns == 0 || !writable(col, col + columns)) [[unlikely]] {
            for (const std::int32_t code : codes) {
                writeCell<note>(col++, code, width, attribute);
                if (width == 2)
                    writeBlank<note>(col++, 0, attribute);
            }
            return;
        }
        const AttributeBits bits(attribute);
        CharData* target = data_.get() + col;
        const std::uint64_t widthBits = std::uint64_t { static_cast<std::uint8_t>(width) } << 32;
        if (width == 2) {
            const AttributeBits blank = blankBits(attribute);
            for (const std::int32_t code : codes) {
                storeHead(target++, widthBits | static_cast<std::uint32_t>(code), bits);
                storeHead(target++, 0, blank);
            }
            if constexpr (note)
                noteWrite(blank.low, blank.high, false);
        } else {
            for (const std::int32_t code : codes)
                storeHead(target++, widthBits | static_cast<std::uint32_t>(code), bits);
        }
        if constexpr (note)
            noteWrite(bits.low, bits.high, false);
        generation_ += static_cast<std::uint64_t>(columns);
    }
    // Gives the written cell at `col` another code, keeping its width, payload and attribute:
    // what a mark joining the character before it changes.
    void writeCode(std::int64_t col, std::int32_t code)
    {
        if (static_cast<std::uint64_t>(col) >= static_cast<std::uint64_t>(touchedEnd_)) [[unlikely]] {
            CharData cell = (*this)[col];
            cell.code = code;
            set(col, cell);
            return;
        }
        CharData& cell = data_[col];
        cell.code = code;
        if (hint_ == 0 && (cell.width != 1 || static_cast<std::uint32_t>(code) >= 256))
            hint_ = hintWide;
        ++generation_;
    }

    static Block allocate(std::int64_t count);
    // Readies columns begin..end-1 (0 <= begin < end) to be written in place when the block
    // reaches them: columns skipped between the written cells and `begin` take the clean cell,
    // and the written cells then reach `end`. False, with nothing changed, when the block must
    // grow or the columns lie outside the line.
    bool writable(std::int64_t begin, std::int64_t end)
    {
        if (begin < 0 || end > writeLimit_) [[unlikely]]
            return false;
        if (begin > touchedEnd_) [[unlikely]]
            fillGap(begin);
        if (end > touchedEnd_)
            touchedEnd_ = end;
        return true;
    }
    // The clean cell up to `col`, which becomes the end of the written cells.
    void fillGap(std::int64_t col);
    // Back from packed cells to a block, without changing what the line reads as.
    void unpack() const;
    // A cell of a packed line, below its count.
    CharData packedCell(std::int64_t col) const;
    // The cell at a column as `operator[]` reads it, but never unpacking.
    CharData cellValue(std::int64_t col) const;
    // Cells held in the block or packed; every later column reads the clean cell.
    std::int64_t heldCells() const;
    // Before a change of the cells: a packed line unpacks.
    void unpackForChange()
    {
        if (packed_) [[unlikely]]
            unpack();
    }
    // As `writable`, growing the block first; for columns inside the line.
    void reach(std::int64_t begin, std::int64_t end);
    // Columns 0..end-1 are held in the block, for changes that read them.
    void materialize(std::int64_t end);
    // A block of at least `end` cells holding the written ones.
    void grow(std::int64_t end);
    // Takes `block` of `capacity` cells as the line's block.
    void adopt(Block block, std::int64_t capacity);
    void updateWriteLimit() { writeLimit_ = std::min(capacity_, dataSize_); }
    // Every column reads `cell`.
    void markClean(const CharData& cell)
    {
        touchedEnd_ = 0;
        clean_ = cell;
        hint_ = hintEmpty;
        if (packed_) [[unlikely]]
            packed_.reset();
    }
    // Columns begin..end-1 (inside the line) become `cell`.
    void fillRange(std::int64_t begin, std::int64_t end, CharData cell);
    void setSlow(std::int64_t col, CharData cell);
    // A cell's last twelve bytes, the attribute, as two register values.
    struct AttributeBits {
        std::uint64_t low = 0;
        std::uint32_t high = 0;
        AttributeBits() = default;
        AttributeBits(std::uint64_t low, std::uint32_t high) : low(low), high(high) { }
        explicit AttributeBits(const Attribute& attribute)
        {
            std::memcpy(&low, &attribute, 8);
            std::memcpy(&high, reinterpret_cast<const unsigned char*>(&attribute) + 8, 4);
        }
        friend bool operator==(const AttributeBits&, const AttributeBits&) = default;
    };
    // The attribute an erase leaves: the default one with the background of `backgroundOf`.
    // Attribute bytes 3-5 hold the background, bits 2-3 of byte 9 its kind; zeros elsewhere are
    // the default attribute.
    static AttributeBits blankBits(const Attribute& backgroundOf)
    {
        AttributeBits bits(backgroundOf);
        bits.low &= 0x0000FFFFFF000000ull;
        bits.high &= 0x0C00u;
        return bits;
    }
    // Writes a cell from its first eight bytes (code, width, spare byte and payload, in memory
    // order) and its attribute, in three pieces from registers.
    static void storeHead(CharData* cell, std::uint64_t head, AttributeBits attribute)
    {
        auto* target = reinterpret_cast<unsigned char*>(cell);
        std::memcpy(target, &head, 8);
        std::memcpy(target + 8, &attribute.low, 8);
        std::memcpy(target + 16, &attribute.high, 4);
    }

    // What every cell written since the line was last empty has in common, kept as cells are
    // written so that packing need not compare them: `hintBits_` is their attribute unless
    // `hintMixed` is set (cells differ, or one has a payload), and `hintWide` says that a cell is
    // not one column wide with a code below 256. Changes that do not say what they write set
    // `hintMixed`: such a line stays unpacked, which is always right.
    static constexpr std::uint8_t hintWide = 1;
    static constexpr std::uint8_t hintMixed = 2;
    static constexpr std::uint8_t hintEmpty = 4;
    [[gnu::always_inline]] void noteWrite(std::uint64_t low, std::uint32_t high, bool byteCell)
    {
        const std::uint8_t hint = hint_;
        if (low == hintBits_.low && high == hintBits_.high && hint <= hintWide) [[likely]] {
            // Stored only when it changes: a store for every cell would chain each cell's
            // check to the one before through memory.
            if (!byteCell && hint == 0) [[unlikely]]
                hint_ = hintWide;
            return;
        }
        noteOtherWrite(low, high, byteCell);
    }
    void noteOtherWrite(std::uint64_t low, std::uint32_t high, bool byteCell);
    [[gnu::always_inline]] void noteCell(const CharData& cell)
    {
        std::uint64_t head;
        std::memcpy(&head, &cell, 8);
        // The spare byte and the payload: a cell with either stays unpacked.
        if (head >> 40 != 0) [[unlikely]] {
            hint_ = hintMixed;
            return;
        }
        const AttributeBits bits(cell.attribute);
        noteWrite(bits.low, bits.high, cell.width == 1 && static_cast<std::uint32_t>(cell.code) < 256);
    }
    void noteMixed() { hint_ = hintMixed; }

    void setAsciiCellsOutside(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute);
    const CharData& readOutside(std::int64_t col) const;
    void writeOutside(std::int64_t col, const CharData& cell);
    // A copy for a ring that is about to change a line another ring still holds: same block
    // size, same generation.
    std::shared_ptr<BufferLine> cloneForWrite() const;
    // A copy of `other` in a block of `capacity` cells (at least the ones it holds).
    BufferLine(const BufferLine& other, std::int64_t capacity);

    // The storage fields are mutable because a read of a packed line unpacks it.
    mutable Block data_;
    mutable std::int64_t capacity_ = 0;
    std::int64_t dataSize_ = 0;
    // min(capacity_, dataSize_): columns below it are written in place. 0 while packed, so every
    // write takes the slow path, which unpacks.
    mutable std::int64_t writeLimit_ = 0;
    CharData fillCharacter_;
    std::uint64_t generation_ = 0;
    // Columns below it are held in the block; every column from it on reads `clean_`.
    // Never above `writeLimit_`. 0 while packed.
    mutable std::int64_t touchedEnd_ = 0;
    CharData clean_;
    // The written cells while the line is packed; they read as cells 0..count-1.
    mutable Packed packed_;
    AttributeBits hintBits_;
    std::uint8_t hint_ = hintEmpty;
    // Bytes of `packed_` in use, so a prefetch need not read them first.
    mutable std::uint32_t packedBytes_ = 0;
};

} // namespace Marrowick
