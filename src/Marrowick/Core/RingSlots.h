#pragma once

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace Marrowick::detail {

// Slot storage shared by the rings.
//
// Logical index i lives in storage slot (base + i) modulo the storage length. The storage grows
// geometrically up to `maxLength` as entries arrive, so a ring with a huge capacity costs only
// what it holds. Slots beyond `count` are kept empty: lowering the count or dropping the oldest
// entries releases them at once.
//
// `startIndex` is the start a slot array of `maxLength` slots would have: it moves exactly as
// the ring's operations say (it may exceed the storage length, and a shared copy starts at 0).
// Where entries physically sit (`base_`) is private, so growing and sharing may re-lay them.
//
// The storage is a sequence of fixed-size blocks with reference counts. `share()` copies block
// references, never slots, so a frozen copy of a 10,000-entry ring costs about 160 pointer
// copies. The first write into a block that another ring still holds gives the writer its own
// copy of that block's slots; blocks nobody writes stay shared. The counts are plain integers,
// not atomics: a ring and its copies are used on the one thread of their terminal.
template <typename Slot>
class RingSlots {
public:
    static constexpr std::int64_t blockShift = 6;
    static constexpr std::int64_t blockSize = std::int64_t { 1 } << blockShift;

    explicit RingSlots(std::int64_t maxLength) : maxLength_(std::max<std::int64_t>(maxLength, 0)) { }
    RingSlots(RingSlots&&) noexcept = default;
    RingSlots& operator=(RingSlots&&) noexcept = default;
    RingSlots(const RingSlots&) = delete;
    RingSlots& operator=(const RingSlots&) = delete;

    std::int64_t count() const { return count_; }
    std::int64_t maxLength() const { return maxLength_; }
    std::int64_t startIndex() const { return startIndex_; }
    std::int64_t allocatedSlots() const { return size_; }
    // The storage index a factory is told for a logical index.
    std::int64_t physicalIndex(std::int64_t index) const { return size_ == 0 ? 0 : physical(index); }

    // The slot of a logical index for reading, or null where the storage holds nothing for it
    // (an index the storage has not grown to yet is empty). Never copies a block.
    const Slot* peek(std::int64_t index) const
    {
        if (index >= 0 && index < size_) [[likely]] {
            std::int64_t position = base_ + index;
            if (position >= size_)
                position -= size_;
            return &blocks_[static_cast<std::size_t>(position >> blockShift)]->entries[static_cast<std::size_t>(position & blockMask)];
        }
        if (size_ == 0 || (index >= size_ && size_ < maxLength_))
            return nullptr;
        const std::int64_t position = physical(index);
        return &blocks_[static_cast<std::size_t>(position >> blockShift)]->entries[static_cast<std::size_t>(position & blockMask)];
    }

    // The slot of a logical index for writing: storage grown first when the index lies beyond
    // it, and the block made this ring's own when another ring shares it.
    Slot& writable(std::int64_t index)
    {
        if (index >= 0 && index < size_) [[likely]] {
            std::int64_t position = base_ + index;
            if (position >= size_)
                position -= size_;
            Block* block = blocks_[static_cast<std::size_t>(position >> blockShift)].get();
            if (block->references == 1) [[likely]]
                return block->entries[static_cast<std::size_t>(position & blockMask)];
        }
        return writableSlow(index);
    }

    // Makes room for logical indexes below `count` (never beyond `maxLength`).
    void reserve(std::int64_t count)
    {
        if (size_ < std::min(count, maxLength_))
            grow(count);
    }

    // Appends at `count`; in a full ring the oldest entry is overwritten and the start advances.
    void push(Slot value)
    {
        if (maxLength_ == 0)
            return;
        if (count_ == size_ && count_ < maxLength_)
            grow(count_ + 1);
        writable(count_) = std::move(value);
        if (count_ == size_) {
            ++startIndex_;
            if (startIndex_ == count_)
                startIndex_ = 0;
            advanceBase(1);
        } else {
            ++count_;
        }
    }

    // Turns the oldest entry into the newest one of a full ring; returns its slot.
    Slot& rotateOldest()
    {
        // In a full ring the slot past the newest is the oldest one, at the base.
        Slot& oldest = count_ == maxLength_ && count_ > 0 ? writable(0) : writable(count_);
        // (startIndex + 1) modulo count, without a division on the scrolling path.
        if (startIndex_ >= 0 && startIndex_ < count_)
            startIndex_ = startIndex_ + 1 == count_ ? 0 : startIndex_ + 1;
        else
            startIndex_ = (startIndex_ + 1) % count_;
        advanceBase(1);
        return oldest;
    }

    void setCount(std::int64_t count)
    {
        if (count > maxLength_) {
            consistencyFailure("ring count set above its capacity");
            count = maxLength_;
        }
        count = std::max<std::int64_t>(count, 0);
        if (count > size_)
            grow(count);
        for (std::int64_t i = count; i < count_; ++i)
            release(i);
        count_ = count;
    }

    // Re-lays the storage from logical entry 0 on; keeps the oldest `maxLength` entries.
    void setMaxLength(std::int64_t maxLength)
    {
        maxLength = std::max<std::int64_t>(maxLength, 0);
        if (maxLength == maxLength_)
            return;
        relay(std::min(maxLength, size_));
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
            release(i);
        startIndex_ += count;
        advanceBase(count);
        count_ -= count;
    }

    // A full ring whose writes ran `count` entries past its end: those entries overwrote the
    // oldest ones, which are now gone.
    void overflow(std::int64_t count)
    {
        startIndex_ += count;
        advanceBase(count);
        count_ = maxLength_;
    }

    // Calls `visit(slot, logicalIndex)` for logical indexes 0 .. count-1 in order, reading only.
    template <typename Visit>
    void forEach(Visit&& visit) const
    {
        if (count_ == 0 || size_ == 0)
            return;
        std::int64_t position = physical(0);
        for (std::int64_t i = 0; i < count_; ++i) {
            visit(blocks_[static_cast<std::size_t>(position >> blockShift)]->entries[static_cast<std::size_t>(position & blockMask)], i);
            if (++position == size_)
                position = 0;
        }
    }

    // Calls `visit(slot)` for every slot, in no particular order, of the blocks that no other ring
    // holds: in a copy, the blocks its original has written to since the copy was made.
    template <typename Visit>
    void forEachPrivateSlot(Visit&& visit)
    {
        for (BlockRef& block : blocks_) {
            if (block->references == 1) {
                for (Slot& slot : block->entries)
                    visit(slot);
            }
        }
    }

    // A ring with the same capacity, count and entries that shares this one's blocks, with its
    // start at 0.
    RingSlots share() const
    {
        RingSlots copy(maxLength_);
        copy.blocks_ = blocks_;
        copy.size_ = size_;
        copy.base_ = base_;
        copy.count_ = count_;
        return copy;
    }

    // Blocks another ring also holds (for tests and accounting).
    std::int64_t sharedBlocks() const
    {
        return std::count_if(blocks_.begin(), blocks_.end(), [](const BlockRef& block) { return block->references > 1; });
    }

private:
    static constexpr std::int64_t blockMask = blockSize - 1;

    struct Block {
        std::uint32_t references = 1;
        std::array<Slot, blockSize> entries {};
    };

    // An owning reference to a block with an intrusive, non-atomic count.
    class BlockRef {
    public:
        BlockRef() : block_(new Block) { }
        BlockRef(const BlockRef& other) noexcept : block_(other.block_) { ++block_->references; }
        BlockRef(BlockRef&& other) noexcept : block_(std::exchange(other.block_, nullptr)) { }
        BlockRef& operator=(BlockRef other) noexcept
        {
            std::swap(block_, other.block_);
            return *this;
        }
        ~BlockRef()
        {
            if (block_ && --block_->references == 0)
                delete block_;
        }

        Block* operator->() const { return block_; }
        Block* get() const { return block_; }
        // A private copy of the slots, for a ring about to write into a shared block.
        BlockRef clone() const
        {
            BlockRef copy;
            copy->entries = block_->entries;
            return copy;
        }

    private:
        Block* block_;
    };

    [[gnu::noinline]] Slot& writableSlow(std::int64_t index)
    {
        if ((index >= size_ || size_ == 0) && size_ < maxLength_)
            grow(std::max<std::int64_t>(index + 1, 1));
        if (size_ == 0) {
            // A ring without capacity holds nothing; an access still needs somewhere to land.
            consistencyFailure("ring read with no capacity");
            scratch_ = Slot {};
            return scratch_;
        }
        const std::int64_t position = physical(index);
        BlockRef& block = blocks_[static_cast<std::size_t>(position >> blockShift)];
        if (block->references > 1)
            block = block.clone();
        return block->entries[static_cast<std::size_t>(position & blockMask)];
    }

    std::int64_t physical(std::int64_t index) const
    {
        std::int64_t position = base_ + index;
        if (position >= size_) [[unlikely]] {
            position -= size_;
            if (position >= size_)
                position %= size_;
        } else if (position < 0) [[unlikely]] {
            position %= size_;
            if (position < 0)
                position += size_;
        }
        return position;
    }

    void advanceBase(std::int64_t count)
    {
        if (size_ == 0)
            return;
        base_ += count < size_ ? count : count % size_;
        if (base_ >= size_)
            base_ -= size_;
    }

    // Empties the slot of a logical index without copying a shared block for a slot already empty.
    void release(std::int64_t index)
    {
        if (const Slot* slot = peek(index); slot && *slot)
            writable(index) = Slot {};
    }

    // New storage of `size` slots holding logical entries 0 .. size-1 at slots 0 .. size-1.
    // Entries of blocks no other ring holds are moved, the others copied.
    void relay(std::int64_t size)
    {
        std::vector<BlockRef> relaid(static_cast<std::size_t>((size + blockMask) >> blockShift));
        const std::int64_t kept = std::min(size, size_);
        for (std::int64_t k = 0; k < kept; ++k) {
            const std::int64_t position = physical(k);
            Block& from = *blocks_[static_cast<std::size_t>(position >> blockShift)].operator->();
            Slot& source = from.entries[static_cast<std::size_t>(position & blockMask)];
            Slot& target = relaid[static_cast<std::size_t>(k >> blockShift)]->entries[static_cast<std::size_t>(k & blockMask)];
            if (from.references > 1)
                target = source;
            else
                target = std::move(source);
        }
        blocks_ = std::move(relaid);
        size_ = size;
        base_ = 0;
    }

    void grow(std::int64_t minimum)
    {
        const std::int64_t target = std::min(maxLength_, std::max({ minimum, size_ * 2, std::int64_t { 16 } }));
        if (target <= size_)
            return;
        relay(target);
    }

    std::vector<BlockRef> blocks_;
    // Storage length: the modulus of the slot mapping.
    std::int64_t size_ = 0;
    // Storage slot of logical index 0, below `size_`.
    std::int64_t base_ = 0;
    std::int64_t startIndex_ = 0;
    std::int64_t count_ = 0;
    std::int64_t maxLength_ = 0;
    Slot scratch_ {};
};

} // namespace Marrowick::detail
