#include "Marrowick/Core/CellBlockAllocator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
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
// lines only pass through costs little; a size a scrollback fills goes on in chunks that ask for
// huge pages, whose first touch is far cheaper than the same memory page by page.
TEST(CellBlockAllocator, ASizesFirstChunkStaysSmallAndItsNextChunksAskForHugePages)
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
    std::memset(blocks.front(), 1, size);
    std::memset(blocks.back(), 1, size);
    EXPECT_EQ(mappingFlags(first).find(" hg"), std::string::npos) << mappingFlags(first);
    EXPECT_NE(mappingFlags(next).find(" hg"), std::string::npos) << mappingFlags(next);
    for (void* block : blocks)
        CellBlockAllocator::release(block);
}
