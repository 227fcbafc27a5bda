#include "Marrowick/Core/CellBlockAllocator.h"

#include <pthread.h>
#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Marrowick {

namespace {

constexpr std::size_t chunkSize = CellBlockAllocator::chunkSize;
// The smallest page there is: touching each is touching every page, whatever the system uses.
constexpr std::size_t pageSize = 4096;
// Slots are whole cache lines, so no two blocks share one.
constexpr std::size_t slotAlignment = 64;
// Larger blocks (lines of thousands of columns) come from the heap: few fit in a chunk.
constexpr std::size_t largestSlot = chunkSize / 16;
// How much of a size's first chunk is used. That chunk is faulted in page by page: lines pass
// through several sizes as they grow, and a huge page for each would cost 2 MiB for a few
// blocks. A size that outgrows it is one a scrollback fills; its next chunks are faulted in
// ahead on the populating thread, or, with no such thread, take huge pages, whose first touch on
// the allocating thread costs less than faulting the same memory page by page there.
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
    // A size's next chunk, mapped and faulted in on the populating thread before the size needs
    // it, by slot size as above; not counted in chunkCount until taken.
    std::array<Chunk*, largestSlot / slotAlignment + 1> ahead {};
    // Sizes whose next chunk the populating thread is making, by slot size as above.
    std::array<bool, largestSlot / slotAlignment + 1> aheadWanted {};
    // Chunks waiting ahead or being made.
    std::size_t aheadCount = 0;
    // Blocks handed out and not released, by slot size as above.
    std::array<std::size_t, largestSlot / slotAlignment + 1> blocksInUse {};
    std::size_t blockBytes = 0;
    // The populating thread's work (slot sizes), and whether it has started, or cannot.
    std::vector<std::size_t> toPopulate;
    std::condition_variable populateWanted;
    // Told when a chunk asked for ahead is ready.
    std::condition_variable aheadReady;
    bool populator = false;
    bool noPopulator = false;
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

// A scrollback that fills faults in megabytes of fresh memory, and in a virtual machine the host
// backs each new page too: milliseconds per megabyte, which printing paid while the ring grew.
// A size that fills chunks gets its next one mapped and faulted in on a thread of its own (asleep
// when there is nothing to do) before it needs it. That thread writes to each page rather than
// asking the kernel to populate the chunk: populating holds the process's address-space lock
// throughout, and every mapping the interface thread makes meanwhile (the heap growing, a chunk,
// a texture) waited for it, while a fault takes only its own mapping's lock. No block of the
// chunk is handed out before it is ready, so nothing it holds is overwritten. At most this many
// chunks wait ahead, so sizes that stop growing leave little memory unused.
constexpr std::size_t aheadLimit = 4;

// Under the lock: unmaps the chunk waiting ahead of a size none of whose blocks is in use any
// more (its lines are gone).
void dropIdleAhead(State& s, std::size_t sizeIndex)
{
    Chunk* waiting = s.ahead[sizeIndex];
    if (waiting == nullptr || s.blocksInUse[sizeIndex] > 0)
        return;
    s.ahead[sizeIndex] = nullptr;
    --s.aheadCount;
    munmap(waiting->base, chunkSize);
    s.chunks.erase(reinterpret_cast<std::uintptr_t>(waiting->base));
}

void populateLoop()
{
    pthread_setname_np(pthread_self(), "cellPopulate");
    State& s = state();
    std::unique_lock lock(s.mutex);
    for (;;) {
        s.populateWanted.wait(lock, [&] { return !s.toPopulate.empty(); });
        const std::size_t slot = s.toPopulate.front();
        s.toPopulate.erase(s.toPopulate.begin());
        lock.unlock();
        // Mapped here as well as faulted in: a mapping waits for the address-space lock, which
        // other threads' mappings hold a moment each. Ordinary pages: a huge page may have to be
        // made by compacting memory first, and took four times as long to fault in as the same
        // memory page by page (4 ms against 1 ms a chunk, in a virtual machine), long enough for
        // a filling scrollback to catch up with this thread and wait.
        std::byte* base = mapChunk(false);
        if (base != nullptr) {
            for (std::size_t offset = 0; offset < chunkSize; offset += pageSize)
                *reinterpret_cast<volatile std::byte*>(base + offset) = std::byte { 0 };
        }
        lock.lock();
        const std::size_t sizeIndex = slot / slotAlignment;
        s.aheadWanted[sizeIndex] = false;
        if (base == nullptr) {
            --s.aheadCount;
        } else {
            Chunk& made = s.chunks[reinterpret_cast<std::uintptr_t>(base)];
            made = Chunk { .base = base, .slotSize = slot, .slotCount = chunkSize / slot };
            s.ahead[sizeIndex] = &made;
            dropIdleAhead(s, sizeIndex);
        }
        s.aheadReady.notify_all();
    }
}

// Under the lock: asks for the next chunk of a size that has taken a whole chunk into use, or a
// quarter of its small first one (the rest lasts a filling scrollback about as long as making the
// next chunk takes).
void prepareAhead(State& s, std::size_t sizeIndex, std::size_t slot)
{
    if (s.ahead[sizeIndex] != nullptr || s.aheadWanted[sizeIndex] || s.aheadCount >= aheadLimit || s.noPopulator)
        return;
    if (!s.populator) {
        try {
            std::thread(populateLoop).detach();
            s.populator = true;
        } catch (const std::system_error&) {
            // No thread to be had: every chunk is mapped when needed and faulted in when used.
            s.noPopulator = true;
            return;
        }
    }
    s.aheadWanted[sizeIndex] = true;
    ++s.aheadCount;
    s.toPopulate.push_back(slot);
    s.populateWanted.notify_one();
}

} // namespace

void* CellBlockAllocator::allocate(std::size_t bytes)
{
    const std::size_t slot = (std::max<std::size_t>(bytes, 1) + slotAlignment - 1) / slotAlignment * slotAlignment;
    if (!usesChunks || slot > largestSlot)
        return std::malloc(bytes);
    State& s = state();
    std::unique_lock lock(s.mutex);
    const std::size_t sizeIndex = slot / slotAlignment;
    std::vector<Chunk*>& room = s.withRoom[sizeIndex];
    // The next chunk is on its way: waiting for it costs less than mapping one here and faulting
    // it in on this thread.
    if (room.empty() && s.aheadWanted[sizeIndex])
        s.aheadReady.wait(lock, [&] { return !s.aheadWanted[sizeIndex]; });
    if (room.empty() && s.ahead[sizeIndex] != nullptr) {
        Chunk* next = std::exchange(s.ahead[sizeIndex], nullptr);
        --s.aheadCount;
        ++s.chunkCount[sizeIndex];
        next->listed = true;
        room.push_back(next);
        prepareAhead(s, sizeIndex, slot);
    }
    if (room.empty()) {
        std::size_t& mapped = s.chunkCount[sizeIndex];
        const bool first = mapped == 0;
        std::byte* base = mapChunk(!first);
        if (base == nullptr)
            return std::malloc(bytes);
        ++mapped;
        Chunk& made = s.chunks[reinterpret_cast<std::uintptr_t>(base)];
        const std::size_t slots = std::max<std::size_t>((first ? firstChunkBytes : chunkSize) / slot, 1);
        made = Chunk { .base = base, .slotSize = slot, .slotCount = slots, .listed = true };
        room.push_back(&made);
        if (!first)
            prepareAhead(s, sizeIndex, slot);
    }
    Chunk& chunk = *room.back();
    void* block;
    if (chunk.freeList != nullptr) {
        block = chunk.freeList;
        chunk.freeList = *static_cast<void**>(block);
    } else {
        block = chunk.base + chunk.bumped * slot;
        ++chunk.bumped;
        if (chunk.bumped == chunk.slotCount / 4 && chunk.slotCount <= firstChunkBytes / slot)
            prepareAhead(s, sizeIndex, slot);
    }
    ++chunk.used;
    ++s.blocksInUse[sizeIndex];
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
    const std::size_t sizeIndex = chunk.slotSize / slotAlignment;
    --s.blocksInUse[sizeIndex];
    dropIdleAhead(s, sizeIndex);
    std::vector<Chunk*>& room = s.withRoom[sizeIndex];
    if (!chunk.listed) {
        room.push_back(&chunk);
        chunk.listed = true;
    }
    if (chunk.used > 0)
        return;
    // One empty chunk a size is kept as its spare, or none when its next chunk waits ahead.
    const auto empty = std::count_if(room.begin(), room.end(), [](const Chunk* c) { return c->used == 0; });
    if (empty <= 1 && s.ahead[sizeIndex] == nullptr)
        return;
    std::erase(room, &chunk);
    --s.chunkCount[sizeIndex];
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
