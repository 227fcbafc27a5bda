#include "Marrowick/Core/KittyGraphicsState.h"

#include <gtest/gtest.h>

using namespace Marrowick;

namespace {

KittyGraphicsImage image(std::int64_t bytes, std::uint64_t tick)
{
    return { KittyGraphicsPayload::png(std::vector<std::uint8_t>(static_cast<std::size_t>(bytes), 0x89)), bytes, tick };
}

KittyPlacementRecord record(std::uint32_t imageId, std::uint32_t placementId, bool alternate)
{
    KittyPlacementRecord r;
    r.imageId = imageId;
    r.placementId = placementId;
    r.isAlternateBuffer = alternate;
    return r;
}

// A store with images 1, 2, 3 (100, 200, 300 bytes), numbers 7 → 1, 8 → 2 and 9 → 2, and
// placements of image 1 on the normal screen and image 2 on the alternate screen.
KittyGraphicsState populatedStore()
{
    KittyGraphicsState state;
    state.imagesById.emplace(1, image(100, 1));
    state.imagesById.emplace(2, image(200, 2));
    state.imagesById.emplace(3, image(300, 3));
    state.totalImageBytes = 600;
    state.nextImageAccessTick = 4;
    state.imageNumbers = { { 7, 1 }, { 8, 2 }, { 9, 2 } };
    state.nextImageId = 5;
    state.nextPlacementId = 12;
    state.placementsByKey.emplace(KittyPlacementKey { 1, 10 }, record(1, 10, false));
    state.placementsByKey.emplace(KittyPlacementKey { 2, 11 }, record(2, 11, true));
    state.pending = KittyGraphicsPending { KittyGraphicsControl {}, { 'Q', 'U', 'J', 'D' } };
    return state;
}

} // namespace

TEST(KittyGraphicsState, ClearAllDropsImagesAndPlacementsButKeepsCounters)
{
    KittyGraphicsState state = populatedStore();
    state.clearAll();
    EXPECT_TRUE(state.imagesById.empty());
    EXPECT_TRUE(state.imageNumbers.empty());
    EXPECT_TRUE(state.placementsByKey.empty());
    EXPECT_EQ(state.totalImageBytes, 0);
    EXPECT_EQ(state.nextImageAccessTick, 1u);
    // Ids keep counting up so a program's later images do not reuse earlier ids, and a
    // transmission in flight may still complete.
    EXPECT_EQ(state.nextImageId, 5u);
    EXPECT_EQ(state.nextPlacementId, 12u);
    EXPECT_TRUE(state.pending.has_value());
}

TEST(KittyGraphicsState, ClearingOneScreenFreesOnlyWhatNothingElseUses)
{
    KittyGraphicsState state = populatedStore();

    // Leaving or entering the alternate screen: its records go first.
    const auto removed = state.removePlacementRecords([](const KittyPlacementRecord& r) { return r.isAlternateBuffer; });
    EXPECT_EQ(removed, (std::unordered_set<KittyPlacementKey> { { 2, 11 } }));
    EXPECT_EQ(state.placementsByKey.size(), 1u);
    EXPECT_TRUE(state.placementsByKey.contains({ 1, 10 }));

    // Image 3 is still shown by a cell on some line; image 1 by its record; image 2 by nothing.
    state.freeUnreferencedImages({ 3 });
    EXPECT_TRUE(state.imagesById.contains(1));
    EXPECT_FALSE(state.imagesById.contains(2));
    EXPECT_TRUE(state.imagesById.contains(3));
    EXPECT_EQ(state.totalImageBytes, 400);
    EXPECT_EQ(state.imageNumbers, (std::unordered_map<std::uint32_t, std::uint32_t> { { 7, 1 } }));

    // Nothing referenced any more frees the rest; a total that drifted low never goes negative.
    state.placementsByKey.clear();
    state.totalImageBytes = 50;
    state.freeUnreferencedImages({});
    EXPECT_TRUE(state.imagesById.empty());
    EXPECT_EQ(state.totalImageBytes, 0);
    EXPECT_TRUE(state.imageNumbers.empty());
}

TEST(KittyGraphicsState, PlacementKeysHashOnBothIds)
{
    const std::hash<KittyPlacementKey> hash;
    EXPECT_EQ(hash({ 1, 2 }), hash({ 1, 2 }));
    EXPECT_NE(hash({ 1, 2 }), hash({ 2, 1 }));
    EXPECT_EQ(record(4, 5, false).key(), (KittyPlacementKey { 4, 5 }));
}
