#include "Marrowick/Core/CellBlockAllocator.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Marrowick {

namespace {

constexpr std::size_t chunkSize = CellBlockAllocator::chunkSize;
// Slots are whole cache lines, so no two blocks share one.
constexpr std::size_t slotAlignment = 64;
// Larger blocks (lines of thousands of columns) come from the heap: few fit in a chunk.
constexpr std::size_t largestSlot = chunkSize / 16;
// How much of a size's first chunk is used. That chunk is faulted in page by page: lines pass
// through several sizes as they grow, and a huge page for each would cost 2 MiB for a few
// blocks. A size that outgrows it is one a scrollback fills, and its next chunks take huge
// pages, whose first touch costs a small part of faulting the same memory page by page.
constexpr std::size_t firstChunkBytes = std::size_t { 256 } << 10;

struct Chunk {
    std::byte* base = nullptr;
    std::size_t slotSize = 0;
    std::size_t slotCount = 0;
    // Slots handed out at least once, from the start of the chunk: the rest were never touched.
    std::size_t bumped = 0;
    std::size_t used = 0;
    // Released slots, linked through their first bytes.
    void* freeList = nullptr;
    // On its size's list of chunks with a free slot.
    bool listed = false;
};

struct State {
    std::mutex mutex;
    // By base address; elements keep their addresses as the map grows.
    std::unordered_map<std::uintptr_t, Chunk> chunks;
    // Chunks with a free slot, by slot size (in units of the alignment); blocks are taken from
    // the last one.
    std::array<std::vector<Chunk*>, largestSlot / slotAlignment + 1> withRoom;
    // Chunks mapped, by slot size as above.
    std::array<std::size_t, largestSlot / slotAlignment + 1> chunkCount {};
    std::size_t blockBytes = 0;
};

// Never destroyed: lines may still be released while static objects are torn down.
State& state()
{
    static State* const shared = new State;
    return *shared;
}

// A chunk-aligned mapping of one chunk. Offered to the kernel for a huge page when `huge`: a
// huge page is cleared whole at its first touch, which only pays for a size that fills chunks.
std::byte* mapChunk(bool huge)
{
    void* raw = mmap(nullptr, 2 * chunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        return nullptr;
    const auto start = reinterpret_cast<std::uintptr_t>(raw);
    const auto aligned = (start + chunkSize - 1) & ~(chunkSize - 1);
    if (aligned > start)
        munmap(raw, aligned - start);
    const auto end = start + 2 * chunkSize;
    if (end > aligned + chunkSize)
        munmap(reinterpret_cast<void*>(aligned + chunkSize), end - aligned - chunkSize);
    if (huge)
        madvise(reinterpret_cast<void*>(aligned), chunkSize, MADV_HUGEPAGE);
    return reinterpret_cast<std::byte*>(aligned);
}

} // namespace

void* CellBlockAllocator::allocate(std::size_t bytes)
{
    const std::size_t slot = (std::max<std::size_t>(bytes, 1) + slotAlignment - 1) / slotAlignment * slotAlignment;
    if (!usesChunks || slot > largestSlot)
        return std::malloc(bytes);
    State& s = state();
    const std::lock_guard lock(s.mutex);
    std::vector<Chunk*>& room = s.withRoom[slot / slotAlignment];
    if (room.empty()) {
        std::size_t& mapped = s.chunkCount[slot / slotAlignment];
        const bool first = mapped == 0;
        std::byte* base = mapChunk(!first);
        if (base == nullptr)
            return std::malloc(bytes);
        ++mapped;
        Chunk& made = s.chunks[reinterpret_cast<std::uintptr_t>(base)];
        const std::size_t slots = std::max<std::size_t>((first ? firstChunkBytes : chunkSize) / slot, 1);
        made = Chunk { .base = base, .slotSize = slot, .slotCount = slots, .listed = true };
        room.push_back(&made);
    }
    Chunk& chunk = *room.back();
    void* block;
    if (chunk.freeList != nullptr) {
        block = chunk.freeList;
        chunk.freeList = *static_cast<void**>(block);
    } else {
        block = chunk.base + chunk.bumped * slot;
        ++chunk.bumped;
    }
    ++chunk.used;
    s.blockBytes += slot;
    if (chunk.used == chunk.slotCount) {
        room.pop_back();
        chunk.listed = false;
    }
    return block;
}

void CellBlockAllocator::release(void* block) noexcept
{
    if (block == nullptr)
        return;
    const auto base = reinterpret_cast<std::uintptr_t>(block) & ~(chunkSize - 1);
    State& s = state();
    std::unique_lock lock(s.mutex);
    const auto found = s.chunks.find(base);
    if (found == s.chunks.end()) {
        lock.unlock();
        std::free(block);
        return;
    }
    Chunk& chunk = found->second;
    *static_cast<void**>(block) = chunk.freeList;
    chunk.freeList = block;
    --chunk.used;
    s.blockBytes -= chunk.slotSize;
    std::vector<Chunk*>& room = s.withRoom[chunk.slotSize / slotAlignment];
    if (!chunk.listed) {
        room.push_back(&chunk);
        chunk.listed = true;
    }
    if (chunk.used > 0)
        return;
    const auto empty = std::count_if(room.begin(), room.end(), [](const Chunk* c) { return c->used == 0; });
    if (empty <= 1)
        return;
    std::erase(room, &chunk);
    --s.chunkCount[chunk.slotSize / slotAlignment];
    munmap(chunk.base, chunkSize);
    s.chunks.erase(found);
}

CellBlockAllocator::Usage CellBlockAllocator::usage()
{
    State& s = state();
    const std::lock_guard lock(s.mutex);
    return Usage { .blockBytes = s.blockBytes, .chunkBytes = s.chunks.size() * chunkSize };
}

} // namespace Marrowick
