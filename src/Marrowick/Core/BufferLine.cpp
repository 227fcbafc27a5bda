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
    , data_(allocate(cols))
    , capacity_(std::max<std::int64_t>(cols, 0))
    , dataSize_(capacity_)
    , fillCharacter_(fillData.value_or(CharData::nullCell))
{
    fillCells(data_.get(), capacity_, fillCharacter_);
    markClean(fillCharacter_);
}

BufferLine::BufferLine(const BufferLine& other)
    : isWrapped(other.isWrapped)
    , renderMode(other.renderMode)
    , promptMark(other.promptMark)
    , images(other.images)
    , data_(allocate(other.dataSize_))
    , capacity_(other.dataSize_)
    , dataSize_(other.dataSize_)
    , fillCharacter_(other.fillCharacter_)
    , touchedEnd_(std::min(other.touchedEnd_, other.dataSize_))
    , clean_(other.clean_)
{
    moveCells(data_.get(), other.data_.get(), dataSize_);
}

std::shared_ptr<BufferLine> BufferLine::cloneForWrite() const
{
    auto copy = std::make_shared<BufferLine>(*this);
    if (capacity_ > dataSize_) {
        copy->data_ = allocate(capacity_);
        copy->capacity_ = capacity_;
        moveCells(copy->data_.get(), data_.get(), capacity_);
        copy->touchedEnd_ = touchedEnd_;
    }
    copy->generation_ = generation_;
    return copy;
}

const CharData& BufferLine::readOutside(std::int64_t col) const
{
    if (dataSize_ == 0)
        return CharData::nullCell;
    return col < 0 ? data_[0] : data_[dataSize_ - 1];
}

void BufferLine::writeOutside(std::int64_t col, const CharData& cell)
{
    logLine(outOfRangeMessage);
    if (dataSize_ == 0)
        return;
    (col < 0 ? data_[0] : data_[dataSize_ - 1]) = cell;
    touch(col < 0 ? 1 : dataSize_);
}

// The part of a run that reaches outside the line: logged, and the cells outside stored into
// the nearest one.
void BufferLine::setAsciiCellsOutside(std::int64_t col, std::span<const std::uint8_t> bytes, const Attribute& attribute)
{
    const auto count = static_cast<std::int64_t>(bytes.size());
    if (count == 0)
        return;
    CharData cell{.code = 0, .width = 1, .attribute = attribute};
    logLine(outOfRangeMessage);
    if (col < 0 && dataSize_ > 0) {
        cell.code = bytes[static_cast<std::size_t>(std::min(-col, count) - 1)];
        data_[0] = cell;
    }
    const std::int64_t begin = std::max<std::int64_t>(col, 0);
    const std::int64_t end = std::min(col + count, dataSize_);
    constexpr std::uint64_t widthOne = std::uint64_t { 1 } << 32;
    const AttributeBits bits(attribute);
    for (std::int64_t c = begin; c < end; ++c)
        storeHead(data_.get() + c, widthOne | bytes[static_cast<std::size_t>(c - col)], bits);
    if (col + count > dataSize_ && dataSize_ > 0) {
        cell.code = bytes.back();
        data_[dataSize_ - 1] = cell;
    }
    touch(dataSize_);
    generation_ += static_cast<std::uint64_t>(count);
}

bool BufferLine::hasContent(std::int64_t col) const
{
    const CharData& cell = (*this)[col];
    return cell.code != 0 || cell.attribute != Attribute::defaultAttribute;
}

bool BufferLine::hasAnyContent() const
{
    for (std::int64_t col = 0; col < dataSize_; ++col) {
        if (hasContent(col))
            return true;
    }
    return false;
}

std::int64_t BufferLine::trimmedLength() const
{
    for (std::int64_t col = dataSize_ - 1; col >= 0; --col) {
        if (data_[col].code != 0)
            return col + data_[col].width;
    }
    return 0;
}

std::vector<CharData> BufferLine::cells() const
{
    return {data_.get(), data_.get() + dataSize_};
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
    if (!skipSpacers) {
        for (std::int64_t col = start; col < end; ++col)
            emit(data_[col]);
        return result;
    }
    std::int64_t col = start;
    while (col < end) {
        const CharData& cell = data_[col];
        if (col > 0 && cell.code == 0 && data_[col - 1].width == 2) {
            ++col;
            continue;
        }
        emit(cell);
        if (cell.width == 2 && col + 1 < end && data_[col + 1].code == 0)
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
        result += data_[col].scalarText();
    return result;
}

void BufferLine::replaceCells(std::int64_t start, std::int64_t end, const CharData& fillData)
{
    start = std::max<std::int64_t>(start, 0);
    const std::int64_t bound = std::min(end, dataSize_);
    if (start < bound) {
        fillCells(data_.get() + start, bound - start, fillData);
        touch(bound);
    }
    ++generation_;
}

void BufferLine::fill(const CharData& fillData, std::int64_t col, std::int64_t count)
{
    const std::int64_t begin = std::clamp<std::int64_t>(col, 0, dataSize_);
    const std::int64_t end = std::clamp<std::int64_t>(col + std::max<std::int64_t>(count, 0), begin, dataSize_);
    fillCells(data_.get() + begin, end - begin, fillData);
    if (end > begin)
        touch(end);
    ++generation_;
}

void BufferLine::fill(const CharData& fillData)
{
    fillCells(data_.get(), capacity_, fillData);
    markClean(fillData);
    ++generation_;
}

void BufferLine::clear(const Attribute& attribute)
{
    const CharData blank { .code = 0, .width = 1, .attribute = attribute };
    fillCells(data_.get(), blank == clean_ ? touchedEnd_ : capacity_, blank);
    markClean(blank);
    images.reset();
    generation_ += 2;
}

void BufferLine::copyCells(const BufferLine& source, std::int64_t sourceStart, std::int64_t destinationStart,
    std::int64_t count)
{
    if (sourceStart >= 0 && destinationStart >= 0) {
        count = std::min({count, source.dataSize_ - sourceStart, dataSize_ - destinationStart});
        moveCells(data_.get() + destinationStart, source.data_.get() + sourceStart, count);
        if (count > 0)
            touch(destinationStart + count);
    }
    ++generation_;
}

void BufferLine::insertCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData)
{
    if (dataSize_ > 0) {
        const std::int64_t margin = std::clamp<std::int64_t>(rightMargin, 0, dataSize_ - 1);
        const std::int64_t end = margin + 1;
        const std::int64_t from = ((col % end) + end) % end;
        count = std::max<std::int64_t>(count, 0);
        if (count < end - from) {
            moveCells(data_.get() + from + count, data_.get() + from, end - from - count);
            fillCells(data_.get() + from, count, fillData);
        } else {
            fillCells(data_.get() + from, end - from, fillData);
        }
        touch(end);
    }
    ++generation_;
}

void BufferLine::deleteCells(std::int64_t col, std::int64_t count, std::int64_t rightMargin, const CharData& fillData)
{
    if (dataSize_ > 0) {
        const std::int64_t margin = std::clamp<std::int64_t>(rightMargin, 0, dataSize_ - 1);
        const std::int64_t end = margin + 1;
        const std::int64_t from = std::clamp<std::int64_t>(col, 0, margin);
        count = std::max<std::int64_t>(count, 0);
        if (count < end - from) {
            moveCells(data_.get() + from, data_.get() + from + count, end - from - count);
            fillCells(data_.get() + end - count, count, fillData);
        } else {
            fillCells(data_.get() + from, end - from, fillData);
        }
        touch(end);
    }
    ++generation_;
}

void BufferLine::copyFrom(const BufferLine& source)
{
    if (&source != this) {
        if (capacity_ < source.dataSize_) {
            data_ = allocate(source.dataSize_);
            capacity_ = source.dataSize_;
        }
        moveCells(data_.get(), source.data_.get(), source.dataSize_);
        touch(source.dataSize_);
        dataSize_ = source.dataSize_;
        isWrapped = source.isWrapped;
    }
    ++generation_;
}

void BufferLine::becomeCopyOf(const BufferLine& source)
{
    if (&source != this) {
        if (capacity_ != source.dataSize_) {
            data_ = allocate(source.dataSize_);
            capacity_ = source.dataSize_;
            touchedEnd_ = capacity_;
        }
        moveCells(data_.get(), source.data_.get(), source.dataSize_);
        touch(source.dataSize_);
        dataSize_ = source.dataSize_;
        fillCharacter_ = source.fillCharacter_;
        isWrapped = source.isWrapped;
        renderMode = source.renderMode;
        promptMark = source.promptMark;
        images = source.images;
    }
    ++generation_;
}

void BufferLine::resize(std::int64_t cols, const CharData& fillData)
{
    if (cols == dataSize_)
        return;
    if (cols <= 0) {
        data_.reset();
        capacity_ = dataSize_ = 0;
        touchedEnd_ = 0;
    } else {
        Block block = allocate(cols);
        const std::int64_t kept = std::min(cols, dataSize_);
        moveCells(block.get(), data_.get(), kept);
        fillCells(block.get() + kept, cols - kept, fillData);
        data_ = std::move(block);
        capacity_ = dataSize_ = cols;
        touchedEnd_ = cols;
    }
    ++generation_;
}

} // namespace Marrowick
