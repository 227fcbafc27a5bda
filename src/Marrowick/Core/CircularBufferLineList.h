#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/RingSlots.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Marrowick {

// The store of a buffer's lines: a ring of fixed capacity (`maxLength`) holding the scrollback
// lines followed by the screen rows, oldest first. Scrolling moves references, never cells: a
// push into a full ring overwrites the oldest line, and a recycle reuses the oldest line object
// as the new newest line. Slot storage grows as lines arrive, so a huge capacity costs nothing
// until it is used.
//
// Copy-on-write: rings may share storage and line objects (see `sharedCopy`, used for screen
// snapshots). A copy shares the ring's slot blocks, so its cost does not grow with the
// scrollback; the first write through either ring into a shared block gives that ring its own
// copy of the block's slots, and every path that changes a line (the non-const subscript,
// `recycle`) first replaces a line that anything else still holds with a private clone, so each
// holder keeps seeing its own contents. Const reads never clone. Keep no std::shared_ptr of a
// line outside a ring: renderers key on the line's address and generation.
//
// Lines keep std::shared_ptr, whose counts are atomic although a ring is used on one thread:
// the scrolling, reflow and erase code hand lines around as std::shared_ptr, and since a copy
// shares blocks, not lines, a frame of synchronized output changes the counts of only the lines
// in the blocks it writes (64 each), whatever the scrollback holds.
class CircularBufferLineList {
public:
    using LinePtr = std::shared_ptr<BufferLine>;

    explicit CircularBufferLineList(std::int64_t maxLength);
    CircularBufferLineList(CircularBufferLineList&&) = default;
    CircularBufferLineList& operator=(CircularBufferLineList&&) = default;
    CircularBufferLineList(const CircularBufferLineList&) = delete;
    CircularBufferLineList& operator=(const CircularBufferLineList&) = delete;

    // Line factory for empty slots, called with the slot's storage index.
    std::function<LinePtr(std::int64_t slot)> makeEmpty;
    // A line left the ring (recycled, dropped by a push into a full ring, or replaced in place),
    // with whether it had images.
    std::function<void(bool hadImages)> onLineRecycled;
    // A line entered the ring (pushed, or stored in place), with whether it has images.
    std::function<void(bool hasImages)> onLinePushed;
    // After lines moved or were spliced in or out: they may have taken or dropped images.
    std::function<void()> onLinesRearranged;

    std::int64_t count() const { return slots_.count(); }
    // Writing never creates or clears lines; lines beyond the new count are released.
    void setCount(std::int64_t count)
    {
        if (count > slots_.count())
            mayHaveEmptySlots_ = true;
        slots_.setCount(count);
    }
    std::int64_t maxLength() const { return slots_.maxLength(); }
    // Re-lays the slots from logical line 0 on, keeping the oldest lines; owners drop the
    // oldest lines first (`dropOldest`) so that the newest ones are kept.
    void setMaxLength(std::int64_t maxLength) { slots_.setMaxLength(maxLength); }
    std::int64_t startIndex() const { return slots_.startIndex(); }
    // Drops the `count` oldest lines: the start advances and the count shrinks.
    void dropOldest(std::int64_t count)
    {
        slots_.dropOldest(count);
        if (count > 0 && onLinesRearranged)
            onLinesRearranged();
    }
    // Slots of storage in use, for memory accounting.
    std::int64_t allocatedSlots() const { return slots_.allocatedSlots(); }

    // Reads the line at a logical index (0 <= index < count), created on demand. Never clones.
    const BufferLine& operator[](std::int64_t index) const { return *lineAt(index); }
    const BufferLine& read(std::int64_t index) const { return *lineAt(index); }
    // The line at a logical index, ready to be changed: cloned first when shared.
    BufferLine& operator[](std::int64_t index)
    {
        LinePtr& slot = slots_.writable(index);
        if (!slot || slot.use_count() > 1) [[unlikely]]
            return makeWritable(slot, index);
        return *slot;
    }
    // The line at a logical index, about to be overwritten from its first column to its last: one
    // that another ring still holds is not cloned, since none of its cells would last, but replaced
    // by an empty line of its width, flags and room (a spare line, see `takeBackLines`, when there
    // is one). Call it only when every cell is written before the line is next read.
    BufferLine& overwritable(std::int64_t index)
    {
        LinePtr& slot = slots_.writable(index);
        if (!slot || slot.use_count() > 1) [[unlikely]]
            return replaceShared(slot, index);
        return *slot;
    }
    // Empties `copy`, a copy of this ring about to be dropped. The lines that only the copy still
    // holds, those this ring has replaced since the copy was made, become this ring's spare lines
    // (at most `limit` in all), so that the next copy's rewritten lines need no new memory.
    void takeBackLines(CircularBufferLineList& copy, std::size_t limit);
    std::size_t spareLineCount() const { return spareLines_.size(); }

    // Stores a line at a logical index, releasing the one that was there.
    void set(std::int64_t index, LinePtr line)
    {
        LinePtr& slot = store(index, line);
        // The owner's count of lines with images follows a line replaced in place (line
        // insertion and deletion, erases).
        if (slot && slot->images && onLineRecycled) [[unlikely]]
            onLineRecycled(true);
        if (line && line->images && onLinePushed) [[unlikely]]
            onLinePushed(true);
        slot = std::move(line);
    }
    // The reference itself, for moving lines between rings (reflow, splicing). Never write
    // through it, since another ring may share the line, and do not keep it.
    LinePtr shared(std::int64_t index) const { return lineAt(index); }

    // Appends a line; a full ring drops its oldest line. Hand the line over: a reference kept
    // outside makes the next write through the ring clone it.
    void push(LinePtr line);
    // Turns the oldest line of a full ring into a cleared newest line (same object unless shared).
    // Its packed cells are kept for the next line packed, and it takes the spare block.
    void recycle(const Attribute& attribute);
    // Packs the line at a logical index, one that has just left the screen for the scrollback
    // (see BufferLine::pack); a line another ring shares is left as it is.
    void pack(std::int64_t index)
    {
        if (index < 0 || index >= count())
            return;
        if (const LinePtr* slot = slots_.peek(index); slot && *slot && slot->use_count() == 1)
            (*slot)->pack(spares_);
    }
    // A new line at a logical index, not yet written, takes the block the line packed last gave.
    void adoptSpareBlock(std::int64_t index)
    {
        if (index < 0 || index >= count())
            return;
        if (const LinePtr* slot = slots_.peek(index); slot && *slot && slot->use_count() == 1)
            (*slot)->adoptSpareBlock(spares_);
    }
    // Moves a block of lines by an offset (references only). False, with a logged line and
    // nothing changed, for bad arguments.
    bool moveLines(std::int64_t start, std::int64_t count, std::int64_t offset);
    // Removes `deleteCount` lines at `start`, then inserts `items` there; when the ring would
    // overflow, the oldest lines drop out. No line is copied.
    void splice(std::int64_t start, std::int64_t deleteCount, std::vector<LinePtr> items);

    // A ring of the same capacity and contents that shares every line object (lines not created
    // yet are created here first), with its start at 0. It has no factory and no callbacks.
    // Costs one reference per block of slots, not one per line.
    CircularBufferLineList sharedCopy() const;
    // Slot blocks this ring shares with a copy (or a copy with it).
    std::int64_t sharedBlocks() const { return slots_.sharedBlocks(); }

    // Lines that carry an image list (slots without a line count as none).
    std::int64_t countLinesWithImages() const;

private:
    // The slot for a logical index, about to take `line`; no hook is told.
    LinePtr& store(std::int64_t index, const LinePtr& line)
    {
        if (!line)
            mayHaveEmptySlots_ = true;
        return slots_.writable(index);
    }
    void moveLine(std::int64_t from, std::int64_t to)
    {
        LinePtr line = lineAt(from);
        store(to, line) = std::move(line);
    }
    const LinePtr& lineAt(std::int64_t index) const
    {
        if (const LinePtr* slot = slots_.peek(index); slot && *slot) [[likely]]
            return *slot;
        return fillEmptySlot(index);
    }
    const LinePtr& fillEmptySlot(std::int64_t index) const;
    BufferLine& makeWritable(LinePtr& slot, std::int64_t index);
    BufferLine& replaceShared(LinePtr& slot, std::int64_t index);

    mutable detail::RingSlots<LinePtr> slots_;
    BufferLine::Spares spares_;
    std::vector<LinePtr> spareLines_;
    // Set by every operation that may leave a slot below `count` without a line; a copy fills
    // such slots first, so both rings share the lines made there.
    mutable bool mayHaveEmptySlots_ = false;
};

} // namespace Marrowick
