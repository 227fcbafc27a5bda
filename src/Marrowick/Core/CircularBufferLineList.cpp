#include "Marrowick/Core/CircularBufferLineList.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <string>

namespace Marrowick {

CircularBufferLineList::CircularBufferLineList(std::int64_t maxLength)
    : slots_(maxLength)
{
}

const CircularBufferLineList::LinePtr& CircularBufferLineList::fillEmptySlot(std::int64_t index) const
{
    // Making a line is a write: a block shared with a copy is copied first, so the line does
    // not appear in the copy (where this position may lie beyond its count).
    LinePtr& slot = slots_.writable(index);
    if (!slot) {
        if (makeEmpty) {
            slot = makeEmpty(slots_.physicalIndex(index));
        } else {
            consistencyFailure("line ring read an empty slot without a line factory");
            slot = BufferLine::make(0);
        }
    }
    return slot;
}

BufferLine& CircularBufferLineList::makeWritable(LinePtr& slot, std::int64_t index)
{
    if (!slot)
        return const_cast<BufferLine&>(*fillEmptySlot(index));
    slot = slot->cloneForWrite();
    return *slot;
}

BufferLine& CircularBufferLineList::replaceShared(LinePtr& slot, std::int64_t index)
{
    if (!slot)
        return const_cast<BufferLine&>(*fillEmptySlot(index));
    LinePtr fresh;
    if (!spareLines_.empty()) {
        fresh = std::move(spareLines_.back());
        spareLines_.pop_back();
    } else {
        fresh = BufferLine::make(std::int64_t { 0 });
    }
    fresh->becomeEmptyLike(*slot);
    slot = std::move(fresh);
    return *slot;
}

void CircularBufferLineList::takeBackLines(CircularBufferLineList& copy, std::size_t limit)
{
    copy.slots_.forEachPrivateSlot([&](LinePtr& slot) {
        if (slot && slot.use_count() == 1 && spareLines_.size() < limit)
            spareLines_.push_back(std::move(slot));
    });
    copy.slots_ = detail::RingSlots<LinePtr>(copy.maxLength());
    copy.mayHaveEmptySlots_ = false;
}

void CircularBufferLineList::push(LinePtr line)
{
    const bool hasImages = line && line->images.has_value();
    if (!line)
        mayHaveEmptySlots_ = true;
    // A full ring drops its oldest line, and with it that line's images.
    bool droppedImages = false;
    if (count() == maxLength() && count() > 0) {
        const LinePtr* oldest = slots_.peek(0);
        droppedImages = oldest && *oldest && (*oldest)->images.has_value();
    }
    slots_.push(std::move(line));
    if (droppedImages && onLineRecycled)
        onLineRecycled(true);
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
            line = BufferLine::make(count() > 0 ? read(count() - 1).dataSize() : 0);
        line->clear(attribute);
        push(std::move(line));
        return;
    }
    LinePtr& slot = slots_.rotateOldest();
    bool hadImages = false;
    if (!slot) {
        mayHaveEmptySlots_ = true;
    } else {
        hadImages = slot->images.has_value();
        if (slot.use_count() > 1)
            slot = slot->cloneForWrite();
        slot->clear(attribute, spares_);
    }
    // The next lines to recycle have not been touched for a whole ring's worth of output. Ask
    // for the cells of the next one and the object of the one after it now, so that they are at
    // hand when their turn comes instead of stalling that scroll on memory.
    if (const LinePtr* next = slots_.peek(0); next && *next)
        (*next)->prefetchCells();
    if (const LinePtr* afterNext = slots_.peek(1); afterNext && *afterNext) {
        // The whole object with the reference count before it: the clear writes most of it.
        const auto* object = reinterpret_cast<const char*>(afterNext->get());
        for (std::size_t offset = 0; offset < sizeof(BufferLine) + 16; offset += 64)
            prefetchLine(object - 16 + offset);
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
        // Positions between the old end and the moved block get no line.
        if (start + offset > this->count())
            mayHaveEmptySlots_ = true;
        slots_.reserve(end);
        for (std::int64_t k = count - 1; k >= 0; --k)
            moveLine(start + k, start + k + offset);
        if (end > this->count()) {
            if (end <= maxLength())
                slots_.setCount(end);
            else
                slots_.overflow(end - maxLength());
        }
    } else {
        for (std::int64_t k = 0; k < count; ++k)
            moveLine(start + k, start + k + offset);
    }
    // The hook recounts images once for the whole move, not line by line.
    if (onLinesRearranged)
        onLinesRearranged();
    return true;
}

void CircularBufferLineList::splice(std::int64_t start, std::int64_t deleteCount, std::vector<LinePtr> items)
{
    start = std::clamp<std::int64_t>(start, 0, count());
    deleteCount = std::clamp<std::int64_t>(deleteCount, 0, count() - start);
    if (std::any_of(items.begin(), items.end(), [](const LinePtr& line) { return !line; }))
        mayHaveEmptySlots_ = true;
    const std::int64_t tail = count() - start - deleteCount;
    for (std::int64_t i = start; i < start + deleteCount; ++i)
        slots_.writable(i) = LinePtr {};

    // Beyond the capacity the oldest lines drop out: those before `start` first, then, only
    // when more lines arrive than the ring holds, the first of the new ones.
    std::int64_t excess = start + static_cast<std::int64_t>(items.size()) + tail - maxLength();
    std::size_t firstItem = 0;
    if (excess > 0) {
        const std::int64_t fromHead = std::min(excess, start);
        // The deleted lines' slots are empty now; dropping the head leaves the rest in place.
        slots_.dropOldest(fromHead);
        start -= fromHead;
        excess -= fromHead;
        firstItem = static_cast<std::size_t>(excess);
    }
    const auto inserted = static_cast<std::int64_t>(items.size() - firstItem);

    // The lines after the deleted ones move by the difference, references only: O(lines after
    // the splice point), whatever the scrollback holds.
    const std::int64_t from = start + deleteCount;
    const std::int64_t to = start + inserted;
    const std::int64_t newCount = to + tail;
    if (newCount > slots_.count())
        slots_.setCount(newCount);
    if (to > from) {
        for (std::int64_t k = tail - 1; k >= 0; --k)
            slots_.writable(to + k) = std::move(slots_.writable(from + k));
    } else if (to < from) {
        for (std::int64_t k = 0; k < tail; ++k)
            slots_.writable(to + k) = std::move(slots_.writable(from + k));
    }
    for (std::int64_t k = 0; k < inserted; ++k)
        slots_.writable(start + k) = std::move(items[firstItem + static_cast<std::size_t>(k)]);
    slots_.setCount(newCount);
    if (onLinesRearranged)
        onLinesRearranged();
}

CircularBufferLineList CircularBufferLineList::sharedCopy() const
{
    if (mayHaveEmptySlots_) {
        for (std::int64_t i = 0; i < count(); ++i)
            lineAt(i);
        mayHaveEmptySlots_ = false;
    }
    CircularBufferLineList copy(maxLength());
    copy.slots_ = slots_.share();
    return copy;
}

std::int64_t CircularBufferLineList::countLinesWithImages() const
{
    std::int64_t result = 0;
    slots_.forEach([&](const LinePtr& slot, std::int64_t) {
        if (slot && slot->images)
            ++result;
    });
    return result;
}

} // namespace Marrowick
