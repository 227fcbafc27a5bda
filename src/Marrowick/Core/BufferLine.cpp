#include "Marrowick/Core/BufferLine.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <cstring>
#include <new>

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

} // namespace

BufferLine::Block BufferLine::allocate(std::int64_t count)
{
    if (count <= 0)
        return nullptr;
    void* memory = CellBlockAllocator::allocate(static_cast<std::size_t>(count) * sizeof(CharData));
    if (!memory)
        throw std::bad_alloc();
    return Block(static_cast<CharData*>(memory));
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
    , images(other.images)
    , data_(allocate(capacity))
    , capacity_(capacity)
    , dataSize_(other.dataSize_)
    , fillCharacter_(other.fillCharacter_)
    , touchedEnd_(other.touchedEnd_)
    , clean_(other.clean_)
{
    updateWriteLimit();
    moveCells(data_.get(), other.data_.get(), touchedEnd_);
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
}

void BufferLine::reach(std::int64_t begin, std::int64_t end)
{
    grow(end);
    [[maybe_unused]] const bool ready = writable(begin, end);
}

void BufferLine::materialize(std::int64_t end)
{
    end = std::min(end, dataSize_);
    if (end <= touchedEnd_)
        return;
    grow(end);
    fillCells(data_.get() + touchedEnd_, end - touchedEnd_, clean_);
    touchedEnd_ = end;
}

void BufferLine::setSlow(std::int64_t col, CharData cell)
{
    if (col >= 0 && col < dataSize_) {
        reach(col, col + 1);
        storeCell(data_[col], cell);
    } else {
        writeOutside(col, cell);
    }
}

const CharData& BufferLine::readOutside(std::int64_t col) const
{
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

bool BufferLine::hasAnyContent() const
{
    for (std::int64_t col = 0; col < touchedEnd_; ++col) {
        if (hasContent(col))
            return true;
    }
    return touchedEnd_ < dataSize_ && (clean_.code != 0 || clean_.attribute != Attribute::defaultAttribute);
}

std::int64_t BufferLine::trimmedLength() const
{
    if (touchedEnd_ < dataSize_ && clean_.code != 0)
        return dataSize_ - 1 + clean_.width;
    for (std::int64_t col = touchedEnd_ - 1; col >= 0; --col) {
        if (data_[col].code != 0)
            return col + data_[col].width;
    }
    return 0;
}

std::vector<CharData> BufferLine::cells() const
{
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
    const BufferLine& cells = *this;
    if (!skipSpacers) {
        for (std::int64_t col = start; col < end; ++col)
            emit(cells[col]);
        return result;
    }
    std::int64_t col = start;
    while (col < end) {
        const CharData& cell = cells[col];
        if (col > 0 && cell.code == 0 && cells[col - 1].width == 2) {
            ++col;
            continue;
        }
        emit(cell);
        if (cell.width == 2 && col + 1 < end && cells[col + 1].code == 0)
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
    if (end == dataSize_ && begin <= touchedEnd_) {
        // To the end of the line: the cells from `begin` on all read as the new clean cell.
        touchedEnd_ = begin;
        clean_ = cell;
        return;
    }
    if (begin >= touchedEnd_ && cell == clean_)
        return;
    reach(begin, end);
    fillCells(data_.get() + begin, end - begin, cell);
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

void BufferLine::copyCells(const BufferLine& source, std::int64_t sourceStart, std::int64_t destinationStart,
    std::int64_t count)
{
    if (sourceStart >= 0 && destinationStart >= 0) {
        count = std::min({count, source.dataSize_ - sourceStart, dataSize_ - destinationStart});
        if (count > 0) {
            if (&source == this) {
                // Overlapping moves inside the block.
                materialize(std::max(sourceStart, destinationStart) + count);
                moveCells(data_.get() + destinationStart, data_.get() + sourceStart, count);
            } else {
                reach(destinationStart, destinationStart + count);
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
    }
    ++generation_;
}

void BufferLine::copyFrom(const BufferLine& source)
{
    if (&source != this) {
        if (capacity_ < source.touchedEnd_) {
            data_.reset();
            adopt(allocate(source.touchedEnd_), source.touchedEnd_);
        }
        moveCells(data_.get(), source.data_.get(), source.touchedEnd_);
        touchedEnd_ = source.touchedEnd_;
        clean_ = source.clean_;
        dataSize_ = source.dataSize_;
        updateWriteLimit();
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
        images = source.images;
        return;
    }
    ++generation_;
}

void BufferLine::resize(std::int64_t cols, const CharData& fillData)
{
    if (cols == dataSize_)
        return;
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
