#include "Marrowick/Core/CircularBufferLineList.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <string>

namespace Marrowick {

CircularBufferLineList::CircularBufferLineList(std::int64_t maxLength)
    : slots_(maxLength)
{
}

const CircularBufferLineList::LinePtr& CircularBufferLineList::lineAt(std::int64_t index) const
{
    LinePtr& slot = slots_.slot(index);
    if (!slot) {
        if (makeEmpty) {
            slot = makeEmpty(slots_.physicalIndex(index));
        } else {
            consistencyFailure("line ring read an empty slot without a line factory");
            slot = std::make_shared<BufferLine>(0);
        }
    }
    return slot;
}

BufferLine& CircularBufferLineList::operator[](std::int64_t index)
{
    // The slot itself: the storage is mutable, only the const path promises not to clone.
    auto& slot = const_cast<LinePtr&>(lineAt(index));
    if (slot.use_count() > 1)
        slot = slot->cloneForWrite();
    return *slot;
}

void CircularBufferLineList::push(LinePtr line)
{
    const bool hasImages = line && line->images.has_value();
    slots_.push(std::move(line));
    if (onLinePushed)
        onLinePushed(hasImages);
}

void CircularBufferLineList::recycle(const Attribute& attribute)
{
    if (count() != maxLength() || count() == 0) {
        consistencyFailure("can only recycle when the buffer is full");
        // Recovery: a fresh cleared line as the newest one.
        LinePtr line;
        if (makeEmpty)
            line = makeEmpty(slots_.physicalIndex(count()));
        else
            line = std::make_shared<BufferLine>(count() > 0 ? read(count() - 1).dataSize() : 0);
        line->clear(attribute);
        push(std::move(line));
        return;
    }
    LinePtr& slot = slots_.rotateOldest();
    bool hadImages = false;
    if (slot) {
        hadImages = slot->images.has_value();
        if (slot.use_count() > 1)
            slot = slot->cloneForWrite();
        slot->clear(attribute);
    }
    if (onLineRecycled)
        onLineRecycled(hadImages);
}

bool CircularBufferLineList::moveLines(std::int64_t start, std::int64_t count, std::int64_t offset)
{
    const char* failed = nullptr;
    if (count < 0)
        failed = "count < 0";
    else if (start < 0)
        failed = "start < 0";
    else if (start >= this->count())
        failed = "start >= self.count";
    else if (start + offset <= 0)
        failed = "start+offset <= 0";
    if (failed) {
        logLine("Assertion at start=" + std::to_string(start) + " count=" + std::to_string(count)
            + " offset=" + std::to_string(offset) + ": " + failed);
        return false;
    }
    if (offset > 0) {
        const std::int64_t end = start + count + offset;
        slots_.reserve(end);
        for (std::int64_t k = count - 1; k >= 0; --k)
            set(start + k + offset, shared(start + k));
        if (end > this->count()) {
            if (end <= maxLength())
                slots_.setCount(end);
            else
                slots_.overflow(end - maxLength());
        }
    } else {
        for (std::int64_t k = 0; k < count; ++k)
            set(start + k + offset, shared(start + k));
    }
    return true;
}

void CircularBufferLineList::splice(std::int64_t start, std::int64_t deleteCount, std::vector<LinePtr> items)
{
    start = std::clamp<std::int64_t>(start, 0, count());
    deleteCount = std::clamp<std::int64_t>(deleteCount, 0, count() - start);
    // The lines from `start` on, in their final order.
    std::vector<LinePtr> tail = std::move(items);
    for (std::int64_t i = start + deleteCount; i < count(); ++i)
        tail.push_back(slots_.slot(i));
    std::int64_t excess = start + static_cast<std::int64_t>(tail.size()) - maxLength();
    slots_.setCount(start);
    if (excess > 0) {
        const std::int64_t fromHead = std::min(excess, start);
        slots_.dropOldest(fromHead);
        start -= fromHead;
        excess -= fromHead;
        // Only when more lines arrive than the ring holds do the first of them drop out too.
        tail.erase(tail.begin(), tail.begin() + excess);
    }
    slots_.reserve(start + static_cast<std::int64_t>(tail.size()));
    for (auto& line : tail)
        slots_.push(std::move(line));
}

CircularBufferLineList CircularBufferLineList::sharedCopy(std::int64_t* linesWithImages) const
{
    std::vector<LinePtr> lines;
    lines.reserve(static_cast<std::size_t>(count()));
    std::int64_t withImages = 0;
    slots_.forEach([&](LinePtr& slot, std::int64_t storageIndex) {
        if (!slot)
            slot = makeEmpty ? makeEmpty(storageIndex) : std::make_shared<BufferLine>(0);
        if (slot->images)
            ++withImages;
        lines.push_back(slot);
    });
    if (linesWithImages)
        *linesWithImages = withImages;
    CircularBufferLineList copy(maxLength());
    copy.slots_.adopt(std::move(lines));
    return copy;
}

std::int64_t CircularBufferLineList::countLinesWithImages() const
{
    std::int64_t result = 0;
    slots_.forEach([&](LinePtr& slot, std::int64_t) {
        if (slot && slot->images)
            ++result;
    });
    return result;
}

} // namespace Marrowick
