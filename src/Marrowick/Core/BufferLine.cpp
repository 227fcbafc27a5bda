#include "Marrowick/Core/BufferLine.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace Marrowick {

namespace {

// The first cells are written piece by piece from registers (see BufferLine::storeCell), the
// rest by doubling block copies of them: a per-cell struct copy makes the compiler round-trip
// the 20-byte value through the stack, which stalls on store forwarding, and so does a block
// copy that reads cells written an instant before.
void fillCells(CharData* cells, std::int64_t count, const CharData& fillData)
{
    if (count <= 0)
        return;
    constexpr std::int64_t direct = 16;
    const std::int64_t first = std::min(count, direct);
    for (std::int64_t i = 0; i < first; ++i)
        BufferLine::storeCell(cells[i], fillData);
    for (std::int64_t filled = first; filled < count;) {
        const std::int64_t chunk = std::min(filled, count - filled);
        std::memcpy(static_cast<void*>(cells + filled), cells, static_cast<std::size_t>(chunk) * sizeof(CharData));
        filled += chunk;
    }
}

// Cells are trivially copyable: block copies are plain memory moves.
void moveCells(CharData* destination, const CharData* source, std::int64_t count)
{
    if (count > 0)
        std::memmove(static_cast<void*>(destination), source, static_cast<std::size_t>(count) * sizeof(CharData));
}

// Calls step(i) for each i below count, N calls to a turn: the packing loops run several cells
// a turn only when written so.
template <int N, typename Step>
[[gnu::always_inline]] inline void unrolled(std::int64_t count, Step&& step)
{
    std::int64_t i = 0;
    for (; i + N <= count; i += N)
        [&]<int... k>(std::integer_sequence<int, k...>) { (step(i + k), ...); }(std::make_integer_sequence<int, N>());
    for (; i < count; ++i)
        step(i);
}

} // namespace

BufferLine::Block BufferLine::allocate(std::int64_t count)
{
    if (count <= 0)
        return nullptr;
    return Block(CellBlockAllocation<CharData> {}.allocate(static_cast<std::size_t>(count)));
}

BufferLine::BufferLine(std::int64_t cols, std::optional<CharData> fillData, bool isWrapped)
    : isWrapped(isWrapped)
    , dataSize_(std::max<std::int64_t>(cols, 0))
    , fillCharacter_(fillData.value_or(CharData::nullCell))
{
    markClean(fillCharacter_);
}

BufferLine::BufferLine(const BufferLine& other)
    : BufferLine(other, other.touchedEnd_)
{
}

BufferLine::BufferLine(const BufferLine& other, std::int64_t capacity)
    : isWrapped(other.isWrapped)
    , renderMode(other.renderMode)
    , promptMark(other.promptMark)
    , promptEndMark(other.promptEndMark)
    , images(other.images)
    , data_(allocate(capacity))
    , capacity_(capacity)
    , dataSize_(other.dataSize_)
    , fillCharacter_(other.fillCharacter_)
    , touchedEnd_(other.touchedEnd_)
    , clean_(other.clean_)
    , hintBits_(other.hintBits_)
    , hint_(other.hint_)
    , packedBytes_(other.packedBytes_)
{
    updateWriteLimit();
    moveCells(data_.get(), other.data_.get(), touchedEnd_);
    if (other.packed_) {
        const std::size_t bytes = sizeof(PackedCells) + other.packed_->room;
        void* memory = CellBlockAllocation<std::byte> {}.allocate(bytes);
        std::memcpy(memory, other.packed_.get(), bytes);
        packed_.reset(static_cast<PackedCells*>(memory));
    }
}

std::shared_ptr<BufferLine> BufferLine::cloneForWrite() const
{
    // The same room to write in, so the copy's next text grows no block.
    std::shared_ptr<BufferLine> copy(new BufferLine(*this, std::max(capacity_, touchedEnd_)));
    copy->generation_ = generation_;
    return copy;
}

void BufferLine::adopt(Block block, std::int64_t capacity)
{
    data_ = std::move(block);
    capacity_ = capacity;
    updateWriteLimit();
}

void BufferLine::grow(std::int64_t end)
{
    if (end <= capacity_)
        return;
    // In steps of 16 cells (five cache lines), never wider than the line: text written cell by
    // cell grows a fresh line every 16 cells, and a recycled line only when its new text is
    // longer than any it held, while a ring of lines keeps little more than its text.
    const std::int64_t wanted = std::min((end + 15) / 16 * 16, std::max(dataSize_, end));
    Block block = allocate(wanted);
    moveCells(block.get(), data_.get(), touchedEnd_);
    adopt(std::move(block), wanted);
}

void BufferLine::fillGap(std::int64_t col)
{
    fillCells(data_.get() + touchedEnd_, col - touchedEnd_, clean_);
    touchedEnd_ = col;
    noteCell(clean_);
}

void BufferLine::noteOtherWrite(std::uint64_t low, std::uint32_t high, bool byteCell)
{
    if (hint_ & hintEmpty) {
        hintBits_.low = low;
        hintBits_.high = high;
        hint_ = byteCell ? 0 : hintWide;
    } else {
        hint_ = hintMixed;
    }
}

void BufferLine::reach(std::int64_t begin, std::int64_t end)
{
    unpackForChange();
    grow(end);
    [[maybe_unused]] const bool ready = writable(begin, end);
}

void BufferLine::materialize(std::int64_t end)
{
    unpackForChange();
    end = std::min(end, dataSize_);
    if (end <= touchedEnd_)
        return;
    grow(end);
    fillCells(data_.get() + touchedEnd_, end - touchedEnd_, clean_);
    touchedEnd_ = end;
    noteCell(clean_);
}

void BufferLine::setSlow(std::int64_t col, CharData cell)
{
    if (col >= 0 && col < dataSize_) {
        reach(col, col + 1);
        storeCell(data_[col], cell);
        noteCell(cell);
    } else {
        writeOutside(col, cell);
    }
}

const CharData& BufferLine::readOutside(std::int64_t col) const
{
    if (packed_) {
        unpack();
        return (*this)[col];
    }
    if (dataSize_ == 0)
        return CharData::nullCell;
    return (*this)[col < 0 ? 0 : dataSize_ - 1];
}

void BufferLine::writeOutside(std::int64_t col, const CharData& cell)
{
    logLine(outOfRangeMessage);
    if (dataSize_ == 0)
        return;
    // `cell` is the caller's copy, never a cell of this block, so growing the block keeps it.
    const std::int64_t target = col < 0 ? 0 : dataSize_ - 1;
    reach(target, target + 1);
    data_[target] = cell;
    noteCell(cell);
}

void BufferLine::pack(Spares& spares)
{
    if (packed_)
        return;
    const std::int64_t count = touchedEnd_;
    if (count > 0) {
        if (hint_ & hintMixed)
            return;
        const bool wide = hint_ & hintWide;
        const std::size_t used = static_cast<std::size_t>(count) * (wide ? wideCellBytes : 1);
        // Wide codes go eight bytes to a store, so the last store may reach three bytes further,
        // and reads of them as far.
        const std::size_t needed = used + 7;
        Packed packed = std::move(spares.packed);
        if (!packed || packed->room < needed) {
            // Whole slots of the allocator, so a later line a little longer still fits.
            const std::size_t bytes = (sizeof(PackedCells) + needed + 63) / 64 * 64;
            void* memory = CellBlockAllocator::allocate(bytes);
            if (!memory)
                return;
            packed.reset(static_cast<PackedCells*>(memory));
            packed->room = static_cast<std::uint32_t>(bytes - sizeof(PackedCells));
        }
        auto* codes = reinterpret_cast<unsigned char*>(packed.get() + 1);
        const CharData* cells = data_.get();
        if (wide) {
            // Each cell's first five bytes, its code and width, by an eight-byte store that the
            // next cell's store partly overwrites. The spare byte and the payload must be 0 in
            // every cell, as the hint says they are; a line with any other keeps its block.
            std::uint64_t heads = 0;
            const auto copyHead = [&](std::int64_t i) {
                std::uint64_t head;
                std::memcpy(&head, cells + i, 8);
                heads |= head;
                std::memcpy(codes + i * wideCellBytes, &head, 8);
            };
            unrolled<4>(count, copyHead);
            if ((heads >> 40) != 0) [[unlikely]] {
                spares.packed = std::move(packed);
                return;
            }
        } else {
            unrolled<8>(count, [&](std::int64_t i) { codes[i] = static_cast<unsigned char>(cells[i].code); });
        }
        packed->count = static_cast<std::uint32_t>(count);
        packed->low = hintBits_.low;
        packed->high = hintBits_.high;
        packed->wide = wide ? 1 : 0;
        packed_ = std::move(packed);
        packedBytes_ = static_cast<std::uint32_t>(sizeof(PackedCells) + used);
        touchedEnd_ = 0;
    }
    if (!data_)
        return;
    // The block was written an instant ago: the next new line's text goes there.
    spares.block = std::move(data_);
    spares.capacity = capacity_;
    capacity_ = 0;
    updateWriteLimit();
}

void BufferLine::unpack() const
{
    const PackedCells& packed = *packed_;
    const std::int64_t count = packed.count;
    // Room as `grow` would leave it, so the next text on the line grows no block.
    const std::int64_t capacity = std::min((count + 15) / 16 * 16, std::max(dataSize_, count));
    Block block = allocate(capacity);
    const AttributeBits bits(packed.low, packed.high);
    const auto* codes = reinterpret_cast<const unsigned char*>(&packed + 1);
    CharData* cells = block.get();
    if (packed.wide) {
        // Eight-byte loads stay inside the room, which has seven bytes past the codes.
        for (std::int64_t i = 0; i < count; ++i) {
            std::uint64_t head;
            std::memcpy(&head, codes + i * wideCellBytes, 8);
            storeHead(cells + i, head & 0xFF'FFFF'FFFFull, bits);
        }
    } else {
        constexpr std::uint64_t widthOne = std::uint64_t { 1 } << 32;
        for (std::int64_t i = 0; i < count; ++i)
            storeHead(cells + i, widthOne | codes[i], bits);
    }
    data_ = std::move(block);
    capacity_ = capacity;
    writeLimit_ = std::min(capacity_, dataSize_);
    touchedEnd_ = count;
    packed_.reset();
}

void BufferLine::adoptSpareBlock(Spares& spares)
{
    if (data_ || packed_ || !spares.block)
        return;
    adopt(std::move(spares.block), spares.capacity);
}

// The part of a run that reaches outside the line: logged, and the cells outside stored into
// the nearest one.
void BufferLine::setAsciiCellsOutside(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute)
{
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count == 0)
        return;
    const std::int64_t begin = std::max<std::int64_t>(col, 0);
    const std::int64_t end = std::min(col + count, dataSize_);
    // A run inside the line that only needs a larger block.
    if (col >= 0 && col + count <= dataSize_) {
        const Attribute kept = attribute;
        reach(begin, end);
        setAsciiCells(col, bytes, kept);
        return;
    }
    CharData cell{.code = 0, .width = 1, .attribute = attribute};
    logLine(outOfRangeMessage);
    if (dataSize_ == 0) {
        generation_ += static_cast<std::uint64_t>(count);
        return;
    }
    materialize(dataSize_);
    noteWrite(AttributeBits(attribute).low, AttributeBits(attribute).high, true);
    if (col < 0) {
        cell.code = bytes[static_cast<std::size_t>(std::min(-col, count) - 1)];
        data_[0] = cell;
    }
    constexpr std::uint64_t widthOne = std::uint64_t { 1 } << 32;
    const AttributeBits bits(cell.attribute);
    for (std::int64_t c = begin; c < end; ++c)
        storeHead(data_.get() + c, widthOne | bytes[static_cast<std::size_t>(c - col)], bits);
    if (col + count > dataSize_) {
        cell.code = bytes.back();
        data_[dataSize_ - 1] = cell;
    }
    generation_ += static_cast<std::uint64_t>(count);
}

bool BufferLine::hasContent(std::int64_t col) const
{
    const CharData& cell = (*this)[col];
    return cell.code != 0 || cell.attribute != Attribute::defaultAttribute;
}

CharData BufferLine::packedCell(std::int64_t col) const
{
    const PackedCells& packed = *packed_;
    const auto* codes = reinterpret_cast<const unsigned char*>(&packed + 1);
    std::uint64_t head;
    if (packed.wide) {
        std::memcpy(&head, codes + col * wideCellBytes, 8);
        head &= 0xFF'FFFF'FFFFull;
    } else {
        head = (std::uint64_t { 1 } << 32) | codes[col];
    }
    CharData cell;
    storeHead(&cell, head, AttributeBits(packed.low, packed.high));
    return cell;
}

CharData BufferLine::cellValue(std::int64_t col) const
{
    if (packed_ && col >= 0 && col < dataSize_)
        return col < static_cast<std::int64_t>(packed_->count) ? packedCell(col) : clean_;
    return (*this)[col];
}

std::int64_t BufferLine::heldCells() const
{
    return packed_ ? static_cast<std::int64_t>(packed_->count) : touchedEnd_;
}

bool BufferLine::hasAnyContent() const
{
    const std::int64_t held = heldCells();
    if (packed_ && held > 0 && AttributeBits(packed_->low, packed_->high) != AttributeBits(Attribute::defaultAttribute))
        return true;
    for (std::int64_t col = 0; col < held; ++col) {
        const CharData cell = cellValue(col);
        if (cell.code != 0 || cell.attribute != Attribute::defaultAttribute)
            return true;
    }
    return held < dataSize_ && (clean_.code != 0 || clean_.attribute != Attribute::defaultAttribute);
}

std::int64_t BufferLine::trimmedLength() const
{
    const std::int64_t held = heldCells();
    if (held < dataSize_ && clean_.code != 0)
        return dataSize_ - 1 + clean_.width;
    for (std::int64_t col = held - 1; col >= 0; --col) {
        const CharData cell = cellValue(col);
        if (cell.code != 0)
            return col + cell.width;
    }
    return 0;
}

std::vector<CharData> BufferLine::cells() const
{
    if (packed_)
        unpack();
    std::vector<CharData> result(data_.get(), data_.get() + touchedEnd_);
    result.resize(static_cast<std::size_t>(dataSize_), clean_);
    return result;
}

std::string BufferLine::text(bool trimRight, std::int64_t start, std::int64_t end, bool skipSpacers,
    const CharacterProvider& provider) const
{
    if (end == -1 || end > dataSize_)
        end = dataSize_;
    start = std::max<std::int64_t>(start, 0);
    if (trimRight)
        end = std::max(std::min(end, trimmedLength()), start);
    std::string result;
    if (start >= end)
        return result;
    auto emit = [&](const CharData& cell) {
        if (provider)
            result += provider(cell);
        else if (CharData::isValidScalar(cell.code))
            appendScalar(result, cell.code);
        else
            result += ' ';
    };
    // Read without unpacking: the text of scrollback lines is asked for while output streams.
    if (!skipSpacers) {
        for (std::int64_t col = start; col < end; ++col)
            emit(cellValue(col));
        return result;
    }
    std::int64_t col = start;
    while (col < end) {
        const CharData cell = cellValue(col);
        if (col > 0 && cell.code == 0 && cellValue(col - 1).width == 2) {
            ++col;
            continue;
        }
        emit(cell);
        if (cell.width == 2 && col + 1 < end && cellValue(col + 1).code == 0)
            col += 2;
        else
            col += 1;
    }
    return result;
}

std::string BufferLine::debugDescription() const
{
    std::string result;
    for (std::int64_t col = 0; col < dataSize_; ++col)
        result += (*this)[col].scalarText();
    return result;
}

void BufferLine::fillRange(std::int64_t begin, std::int64_t end, CharData cell)
{
    if (begin >= end)
        return;
    unpackForChange();
    if (end == dataSize_ && begin <= touchedEnd_) {
        // To the end of the line: the cells from `begin` on all read as the new clean cell.
        // The hint still holds for the cells left; it is not reset even when none is, since a
        // writer that holds the row tells it of an attribute only once.
        touchedEnd_ = begin;
        clean_ = cell;
        return;
    }
    if (begin >= touchedEnd_ && cell == clean_)
        return;
    reach(begin, end);
    fillCells(data_.get() + begin, end - begin, cell);
    noteCell(cell);
}

void BufferLine::replaceCells(std::int64_t start, std::int64_t end, const CharData& fillData)
{
    fillRange(std::max<std::int64_t>(start, 0), std::min(end, dataSize_), fillData);
    ++generation_;
}

void BufferLine::fill(const CharData& fillData, std::int64_t col, std::int64_t count)
{
    const std::int64_t begin = std::clamp<std::int64_t>(col, 0, dataSize_);
    const std::int64_t end = std::clamp<std::int64_t>(col + std::max<std::int64_t>(count, 0), begin, dataSize_);
    fillRange(begin, end, fillData);
    ++generation_;
}

void BufferLine::fill(const CharData& fillData)
{
    markClean(fillData);
    ++generation_;
}

void BufferLine::clear(const Attribute& attribute)
{
    markClean(CharData { .code = 0, .width = 1, .attribute = attribute });
    images.reset();
    generation_ += 2;
}

void BufferLine::clear(const Attribute& attribute, Spares& spares)
{
    if (packed_)
        spares.packed = std::move(packed_);
    clear(attribute);
    adoptSpareBlock(spares);
}

void BufferLine::copyCells(const BufferLine& source, std::int64_t sourceStart, std::int64_t destinationStart,
    std::int64_t count)
{
    if (sourceStart >= 0 && destinationStart >= 0) {
        count = std::min({count, source.dataSize_ - sourceStart, dataSize_ - destinationStart});
        if (count > 0) {
            if (source.packed_)
                source.unpack();
            if (&source == this) {
                // The cells only move within the line: what they have in common stays.
                // Overlapping moves inside the block.
                materialize(std::max(sourceStart, destinationStart) + count);
                moveCells(data_.get() + destinationStart, data_.get() + sourceStart, count);
            } else {
                reach(destinationStart, destinationStart + count);
                noteMixed();
                // A source that holds no cells there has no block to point into.
                const std::int64_t held = std::clamp<std::int64_t>(source.touchedEnd_ - sourceStart, 0, count);
                if (held > 0)
                    moveCells(data_.get() + destinationStart, source.data_.get() + sourceStart, held);
                fillCells(data_.get() + destinationStart + held, count - held, source.clean_);
            }
        }
    }
    ++generation_;
}

void BufferLine::insertCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData)
{
    if (dataSize_ > 0) {
        const CharData fill = fillData;
        const std::int64_t margin = std::clamp<std::int64_t>(rightMargin, 0, dataSize_ - 1);
        const std::int64_t end = margin + 1;
        const std::int64_t from = ((col % end) + end) % end;
        count = std::max<std::int64_t>(count, 0);
        materialize(end);
        if (count < end - from) {
            moveCells(data_.get() + from + count, data_.get() + from, end - from - count);
            fillCells(data_.get() + from, count, fill);
        } else {
            fillCells(data_.get() + from, end - from, fill);
        }
        // The shifted cells are ones the line held already.
        noteCell(fill);
    }
    ++generation_;
}

void BufferLine::deleteCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData)
{
    if (dataSize_ > 0) {
        const CharData fill = fillData;
        const std::int64_t margin = std::clamp<std::int64_t>(rightMargin, 0, dataSize_ - 1);
        const std::int64_t end = margin + 1;
        const std::int64_t from = std::clamp<std::int64_t>(col, 0, margin);
        count = std::max<std::int64_t>(count, 0);
        materialize(end);
        if (count < end - from) {
            moveCells(data_.get() + from, data_.get() + from + count, end - from - count);
            fillCells(data_.get() + end - count, count, fill);
        } else {
            fillCells(data_.get() + from, end - from, fill);
        }
        noteCell(fill);
    }
    ++generation_;
}

void BufferLine::copyFrom(const BufferLine& source)
{
    if (&source != this) {
        if (source.packed_)
            source.unpack();
        packed_.reset();
        if (capacity_ < source.touchedEnd_) {
            data_.reset();
            adopt(allocate(source.touchedEnd_), source.touchedEnd_);
        }
        moveCells(data_.get(), source.data_.get(), source.touchedEnd_);
        touchedEnd_ = source.touchedEnd_;
        clean_ = source.clean_;
        dataSize_ = source.dataSize_;
        updateWriteLimit();
        hint_ = source.hint_;
        hintBits_ = source.hintBits_;
        isWrapped = source.isWrapped;
    }
    ++generation_;
}

void BufferLine::becomeCopyOf(const BufferLine& source)
{
    if (&source != this) {
        copyFrom(source);
        fillCharacter_ = source.fillCharacter_;
        renderMode = source.renderMode;
        promptMark = source.promptMark;
        promptEndMark = source.promptEndMark;
        images = source.images;
        return;
    }
    ++generation_;
}

void BufferLine::becomeEmptyLike(const BufferLine& other)
{
    isWrapped = other.isWrapped;
    renderMode = other.renderMode;
    promptMark = other.promptMark;
    images = other.images;
    dataSize_ = other.dataSize_;
    fillCharacter_ = other.fillCharacter_;
    markClean(other.clean_);
    const std::int64_t room = std::max(other.capacity_, other.touchedEnd_);
    if (capacity_ < room) {
        data_.reset();
        adopt(allocate(room), room);
    }
    updateWriteLimit();
    generation_ += 2;
}

void BufferLine::resize(std::int64_t cols, const CharData& fillData)
{
    if (cols == dataSize_)
        return;
    unpackForChange();
    const CharData fill = fillData;
    if (cols <= 0) {
        data_.reset();
        capacity_ = dataSize_ = 0;
        touchedEnd_ = 0;
        updateWriteLimit();
    } else {
        if (cols > dataSize_ && fill != clean_) {
            // The old columns keep what they read; the new ones read the fill cell.
            materialize(dataSize_);
            clean_ = fill;
        }
        touchedEnd_ = std::min(touchedEnd_, cols);
        dataSize_ = cols;
        // A narrower line gives back the block it no longer needs.
        if (capacity_ > cols) {
            Block block = allocate(touchedEnd_);
            moveCells(block.get(), data_.get(), touchedEnd_);
            adopt(std::move(block), touchedEnd_);
        }
        updateWriteLimit();
    }
    ++generation_;
}

} // namespace Marrowick
