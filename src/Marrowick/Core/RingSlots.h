#pragma once

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace Marrowick::detail {

// Slot storage shared by the rings: logical index i lives in slot (startIndex + i) modulo the
// storage length, exactly as if the storage were `maxLength` slots long, but the storage is
// grown geometrically as lines arrive, so a ring with a huge capacity costs only what it holds.
// Slots beyond `count` are kept empty: lowering the count or dropping the oldest entries
// releases them at once.
template <typename Slot>
class RingSlots {
public:
    explicit RingSlots(std::int64_t maxLength) : maxLength_(std::max<std::int64_t>(maxLength, 0)) { }

    std::int64_t count() const { return count_; }
    std::int64_t maxLength() const { return maxLength_; }
    std::int64_t startIndex() const { return startIndex_; }
    std::int64_t allocatedSlots() const { return static_cast<std::int64_t>(slots_.size()); }

    // The slot of logical index `index`, storage grown first when the index lies beyond it.
    Slot& slot(std::int64_t index)
    {
        const std::int64_t size = allocatedSlots();
        if ((index >= size || size == 0) && size < maxLength_)
            grow(std::max<std::int64_t>(index + 1, 1));
        if (slots_.empty()) {
            // A ring without capacity holds nothing; a read still needs somewhere to land.
            consistencyFailure("ring read with no capacity");
            scratch_ = Slot{};
            return scratch_;
        }
        return slots_[physicalIndex(index)];
    }

    std::int64_t physicalIndex(std::int64_t index) const
    {
        const std::int64_t size = allocatedSlots();
        if (size == 0)
            return 0;
        std::int64_t position = (startIndex_ + index) % size;
        return position < 0 ? position + size : position;
    }

    // Makes room for logical indexes below `count` (never beyond `maxLength`).
    void reserve(std::int64_t count)
    {
        if (allocatedSlots() < std::min(count, maxLength_))
            grow(count);
    }

    // Appends at `count`; in a full ring the oldest entry is overwritten and the start advances.
    void push(Slot value)
    {
        if (maxLength_ == 0)
            return;
        if (count_ == allocatedSlots() && count_ < maxLength_)
            grow(count_ + 1);
        slots_[physicalIndex(count_)] = std::move(value);
        if (count_ == allocatedSlots()) {
            ++startIndex_;
            if (startIndex_ == count_)
                startIndex_ = 0;
        } else {
            ++count_;
        }
    }

    // Turns the oldest entry into the newest one of a full ring; returns its slot.
    Slot& rotateOldest()
    {
        Slot& oldest = slots_[physicalIndex(count_)];
        startIndex_ = (startIndex_ + 1) % count_;
        return oldest;
    }

    void setCount(std::int64_t count)
    {
        if (count > maxLength_) {
            consistencyFailure("ring count set above its capacity");
            count = maxLength_;
        }
        count = std::max<std::int64_t>(count, 0);
        if (count > allocatedSlots())
            grow(count);
        for (std::int64_t i = count; i < count_; ++i)
            slots_[physicalIndex(i)] = Slot{};
        count_ = count;
    }

    // Re-lays the storage from logical line 0 on; keeps the oldest `maxLength` entries.
    void setMaxLength(std::int64_t maxLength)
    {
        maxLength = std::max<std::int64_t>(maxLength, 0);
        if (maxLength == maxLength_)
            return;
        const std::int64_t kept = std::min(maxLength, allocatedSlots());
        std::vector<Slot> relaid(static_cast<std::size_t>(kept));
        for (std::int64_t k = 0; k < kept; ++k)
            relaid[static_cast<std::size_t>(k)] = std::move(slots_[physicalIndex(k)]);
        slots_ = std::move(relaid);
        startIndex_ = 0;
        maxLength_ = maxLength;
        // Owners drop the oldest entries before they shrink; a count above the new capacity
        // could only name entries that were just discarded.
        count_ = std::min(count_, maxLength_);
    }

    // Drops the `count` oldest entries: the start advances and the count shrinks.
    void dropOldest(std::int64_t count)
    {
        count = std::clamp<std::int64_t>(count, 0, count_);
        for (std::int64_t i = 0; i < count; ++i)
            slots_[physicalIndex(i)] = Slot{};
        startIndex_ += count;
        count_ -= count;
    }

    // Calls `visit(slot, storageIndex)` for logical indexes 0 .. count-1 in order, without a
    // division per entry.
    template <typename Visit>
    void forEach(Visit&& visit)
    {
        const std::int64_t size = allocatedSlots();
        if (count_ == 0 || size == 0)
            return;
        std::int64_t position = physicalIndex(0);
        for (std::int64_t i = 0; i < count_; ++i) {
            visit(slots_[static_cast<std::size_t>(position)], position);
            if (++position == size)
                position = 0;
        }
    }

    // Takes `entries` as logical indexes 0 .. n-1 of an otherwise empty ring.
    void adopt(std::vector<Slot> entries)
    {
        count_ = std::min(static_cast<std::int64_t>(entries.size()), maxLength_);
        entries.resize(static_cast<std::size_t>(count_));
        slots_ = std::move(entries);
        startIndex_ = 0;
    }

    // A full ring whose writes ran `count` entries past its end: those entries overwrote the
    // oldest ones, which are now gone.
    void overflow(std::int64_t count)
    {
        startIndex_ += count;
        count_ = maxLength_;
    }

private:
    void grow(std::int64_t minimum)
    {
        const std::int64_t size = allocatedSlots();
        const std::int64_t target = std::min(maxLength_, std::max({minimum, size * 2, std::int64_t{16}}));
        if (target <= size)
            return;
        std::vector<Slot> grown(static_cast<std::size_t>(target));
        for (std::int64_t k = 0; k < size; ++k) {
            std::int64_t position = (startIndex_ + k) % target;
            grown[static_cast<std::size_t>(position)] = std::move(slots_[physicalIndex(k)]);
        }
        slots_ = std::move(grown);
    }

    std::vector<Slot> slots_;
    std::int64_t startIndex_ = 0;
    std::int64_t count_ = 0;
    std::int64_t maxLength_ = 0;
    Slot scratch_{};
};

} // namespace Marrowick::detail
