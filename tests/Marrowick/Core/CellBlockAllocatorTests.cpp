#include "Marrowick/Core/CellBlockAllocator.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace Marrowick;

namespace {

struct Block {
    unsigned char* bytes;
    std::size_t size;
};

std::uintptr_t chunkOf(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block) & ~(CellBlockAllocator::chunkSize - 1);
}

// The flags the kernel lists for the mapping that holds `address` ("hg": huge pages asked for).
std::string mappingFlags(std::uintptr_t address)
{
    std::ifstream smaps("/proc/self/smaps");
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        std::uintptr_t start = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-' && line.find(' ') != std::string::npos
            && line.find(':') > line.find(' ')) {
            inside = address >= start && address < end;
        } else if (inside && line.starts_with("VmFlags:")) {
            return line;
        }
    }
    return {};
}

// Whether every page of the chunk at `base` is in memory.
bool resident(std::uintptr_t base)
{
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> pages(CellBlockAllocator::chunkSize / page);
    if (mincore(reinterpret_cast<void*>(base), CellBlockAllocator::chunkSize, pages.data()) != 0)
        return false;
    return std::all_of(pages.begin(), pages.end(), [](unsigned char p) { return (p & 1) != 0; });
}

} // namespace

// Blocks of several sizes, more than a chunk holds of each, kept apart and written over whole:
// each keeps its own bytes, and once all are released the chunks go back but for one spare a size.
TEST(CellBlockAllocator, BlocksAreSeparateAndTheirChunksGoBackWhenReleased)
{
    const auto before = CellBlockAllocator::usage();
    std::vector<Block> blocks;
    for (const std::size_t size : { std::size_t { 3000 }, std::size_t { 1600 }, std::size_t { 20 }, std::size_t { 400'000 } }) {
        const std::size_t count = size > CellBlockAllocator::chunkSize / 16 ? 4 : CellBlockAllocator::chunkSize / size + 40;
        for (std::size_t i = 0; i < count; ++i) {
            auto* bytes = static_cast<unsigned char*>(CellBlockAllocator::allocate(size));
            ASSERT_NE(bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(bytes) % 8, 0u);
            std::memset(bytes, static_cast<int>(blocks.size() % 251), size);
            blocks.push_back({ bytes, size });
        }
    }
    std::vector<Block> sorted = blocks;
    std::sort(sorted.begin(), sorted.end(), [](const Block& a, const Block& b) { return a.bytes < b.bytes; });
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(sorted[i].bytes, sorted[i - 1].bytes + sorted[i - 1].size) << "blocks overlap";
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const auto expected = static_cast<unsigned char>(i % 251);
        ASSERT_TRUE(std::all_of(blocks[i].bytes, blocks[i].bytes + blocks[i].size, [&](unsigned char b) { return b == expected; }))
            << "block " << i << " was written over";
    }
    if (CellBlockAllocator::usesChunks) {
        EXPECT_GT(CellBlockAllocator::usage().chunkBytes, before.chunkBytes + 3 * CellBlockAllocator::chunkSize);
    }

    // Released in an order unlike the allocation's, as lines leave a ring.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        CellBlockAllocator::release(blocks[i].bytes);
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        CellBlockAllocator::release(blocks[i].bytes);
    CellBlockAllocator::release(nullptr);
    const auto after = CellBlockAllocator::usage();
    EXPECT_EQ(after.blockBytes, before.blockBytes);
    EXPECT_LE(after.chunkBytes, before.chunkBytes + 3 * CellBlockAllocator::chunkSize);
}

// A released block is handed out again before a new chunk is mapped.
TEST(CellBlockAllocator, AReleasedBlockIsReused)
{
    if (!CellBlockAllocator::usesChunks)
        GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
    void* first = CellBlockAllocator::allocate(3000);
    CellBlockAllocator::release(first);
    const auto chunks = CellBlockAllocator::usage().chunkBytes;
    void* second = CellBlockAllocator::allocate(3000);
    EXPECT_EQ(second, first);
    EXPECT_EQ(CellBlockAllocator::usage().chunkBytes, chunks);
    CellBlockAllocator::release(second);
}

// A size's first chunk hands out only its first 256 KiB, faulted in page by page, so a size that
// lines only pass through costs little; a size a scrollback fills goes on in a chunk that was
// faulted in ahead, before any of its blocks was written.
TEST(CellBlockAllocator, ASizesFirstChunkStaysSmallAndItsNextChunkIsFaultedInAhead)
{
    if (!CellBlockAllocator::usesChunks)
        GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
    // A size no line of the other tests uses, so its first chunk is made here.
    constexpr std::size_t size = 7000;
    constexpr std::size_t slot = 7040;
    constexpr std::size_t firstSlots = (std::size_t { 256 } << 10) / slot;
    std::vector<void*> blocks;
    for (std::size_t i = 0; i < firstSlots + 8; ++i)
        blocks.push_back(CellBlockAllocator::allocate(size));
    std::set<std::uintptr_t> chunks;
    for (const void* block : blocks)
        chunks.insert(chunkOf(block));
    ASSERT_EQ(chunks.size(), 2u);
    const std::uintptr_t first = chunkOf(blocks.front());
    const std::uintptr_t next = chunkOf(blocks.back());
    EXPECT_EQ(std::count_if(blocks.begin(), blocks.end(), [&](const void* b) { return chunkOf(b) == first; }),
        static_cast<std::ptrdiff_t>(firstSlots));
    EXPECT_FALSE(resident(first)) << "the first chunk is faulted in only as far as it is written";
    EXPECT_TRUE(resident(next)) << "the next chunk was faulted in before it was taken";
    EXPECT_EQ(mappingFlags(first).find(" hg"), std::string::npos) << mappingFlags(first);
    for (void* block : blocks)
        CellBlockAllocator::release(block);
}

// A size that fills chunks finds its next chunk already in memory when it gets there: its pages
// were faulted in off the allocating thread, so printing does not wait for fresh memory.
TEST(CellBlockAllocator, ASizeThatFillsChunksFindsItsNextChunkInMemory)
{
    if (!CellBlockAllocator::usesChunks)
        GTEST_SKIP() << "blocks come from the heap under AddressSanitizer";
    // A size no other test uses, allocated without writing, as a ring reserves blocks.
    constexpr std::size_t size = 9000;
    std::vector<void*> blocks;
    std::set<std::uintptr_t> chunks;
    bool sawFresh = false;
    while (chunks.size() < 4) {
        void* block = CellBlockAllocator::allocate(size);
        blocks.push_back(block);
        const std::uintptr_t chunk = chunkOf(block);
        if (!chunks.insert(chunk).second || chunks.size() < 2)
            continue;
        // Every chunk after the first was readied while the one before it filled.
        const bool inMemory = resident(chunk);
        sawFresh = sawFresh || !inMemory;
    }
    EXPECT_FALSE(sawFresh) << "a chunk was taken into use before any of it was in memory";
    for (void* block : blocks)
        CellBlockAllocator::release(block);
}

// Threads that fill chunks of one size at once, so that each in turn finds its next chunk still
// being made and waits for it: every block is handed out once and keeps what its thread wrote.
TEST(CellBlockAllocator, ThreadsFillingChunksOfOneSizeAtOnceEachGetBlocksOfTheirOwn)
{
    // A size no other test uses; some threads give blocks back as they go, as rings recycle.
    constexpr std::size_t size = 5000;
    constexpr int threads = 4;
    constexpr std::size_t perThread = 3 * CellBlockAllocator::chunkSize / size;
    std::vector<std::vector<unsigned char*>> kept(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t, &kept] {
            for (std::size_t i = 0; i < perThread; ++i) {
                auto* bytes = static_cast<unsigned char*>(CellBlockAllocator::allocate(size));
                if (bytes == nullptr)
                    return;
                std::memset(bytes, t + 1, size);
                if (t % 2 == 1 && i % 3 == 0)
                    CellBlockAllocator::release(bytes);
                else
                    kept[static_cast<std::size_t>(t)].push_back(bytes);
            }
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    std::set<unsigned char*> distinct;
    for (int t = 0; t < threads; ++t) {
        const auto& blocks = kept[static_cast<std::size_t>(t)];
        EXPECT_GE(blocks.size(), perThread / 2) << "thread " << t << " got no memory";
        for (unsigned char* bytes : blocks) {
            EXPECT_TRUE(distinct.insert(bytes).second) << "a block was handed out twice";
            ASSERT_TRUE(std::all_of(bytes, bytes + size, [&](unsigned char b) { return b == t + 1; }))
                << "a block of thread " << t << " was written over";
        }
    }
    for (const auto& blocks : kept)
        for (unsigned char* bytes : blocks)
            CellBlockAllocator::release(bytes);
}
