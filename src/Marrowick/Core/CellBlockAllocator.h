#pragma once

#include <cstddef>
#include <new>

namespace Marrowick {

// Where lines keep their cells. A pane's scrollback grows to megabytes of blocks of a few sizes;
// taken from the general heap, each new page of them costs a fault of its own while the ring
// fills, which made a long scrollback print far slower than a short one. Blocks come from 2 MiB
// chunks instead, one block size to a chunk. A size's first chunk hands out only its first
// 256 KiB, faulted in page by page; a size that fills chunks has its next one mapped and faulted
// in ahead on a thread of its own (a chunk that none readied ahead is backed by huge pages, so
// that it faults in once).
// A chunk that empties goes back to the system (one spare per size is kept, or the chunk waiting
// ahead, so a ring that drops and regrows lines does not map and unmap all the time).
// Thread-safe.
class CellBlockAllocator {
public:
    // At least `bytes` bytes, aligned for any cell; nullptr when the system has no memory.
    static void* allocate(std::size_t bytes);
    // A block from `allocate` (nullptr does nothing).
    static void release(void* block) noexcept;

    struct Usage {
        // Bytes of the blocks handed out and not released (rounded up to their slot size).
        std::size_t blockBytes = 0;
        // Bytes mapped from the system for chunks, in use or spare.
        std::size_t chunkBytes = 0;
    };
    // Figures for the memory benchmarks and tests; blocks too large for a chunk are left out.
    static Usage usage();

    static constexpr std::size_t chunkSize = std::size_t { 2 } << 20;
    // Under AddressSanitizer every block comes from the heap, where an overflow is caught.
#if defined(__SANITIZE_ADDRESS__)
    static constexpr bool usesChunks = false;
#else
    static constexpr bool usesChunks = true;
#endif
};

// A standard allocator over the blocks, which throws std::bad_alloc when the system has no memory:
// for the lines' cells, and for objects that a scrollback makes by the thousand while it fills
// (its lines, through std::allocate_shared), whose memory is then faulted in ahead too.
template <typename T>
struct CellBlockAllocation {
    using value_type = T;
    CellBlockAllocation() = default;
    template <typename U>
    CellBlockAllocation(const CellBlockAllocation<U>&) noexcept
    {
    }
    T* allocate(std::size_t count)
    {
        void* memory = CellBlockAllocator::allocate(count * sizeof(T));
        if (!memory)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t) noexcept { CellBlockAllocator::release(memory); }
    template <typename U>
    bool operator==(const CellBlockAllocation<U>&) const noexcept
    {
        return true;
    }
};

} // namespace Marrowick
