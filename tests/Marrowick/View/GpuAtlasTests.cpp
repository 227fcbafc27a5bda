// The glyph atlas's packing, growth, clearing and upload, and the glyph cache keys.

#include "RecordingGpuDevice.h"

#include "Marrowick/View/Gpu/GlyphAtlas.h"
#include "Marrowick/View/Gpu/GlyphKey.h"

#include <gtest/gtest.h>

#include <unordered_map>

namespace Marrowick {
namespace {

using Testing::RecordingGpuDevice;

std::unique_ptr<GlyphAtlas> atlas(RecordingGpuDevice& device, int size = 1024, int max = 2048,
    GlyphAtlasFormat format = GlyphAtlasFormat::grayscale)
{
    return GlyphAtlas::create(device, size, max, format);
}

// Fills the atlas with entries of that size until the next one would not fit without growing.
void fill(GlyphAtlas& a, int entry)
{
    const int perSide = a.size() / (entry + 2);
    for (int i = 0; i < perSide * perSide; ++i)
        ASSERT_TRUE(a.allocate(entry, entry).has_value());
}

TEST(GlyphAtlas, PacksShelvesWithABorderAroundEveryEntry)
{
    RecordingGpuDevice device;
    auto a = atlas(device);
    EXPECT_FALSE(a->allocate(0, 10));
    EXPECT_FALSE(a->didReset());
    EXPECT_EQ(a->allocate(10, 20), (AtlasRegion { 1, 1, 10, 20 }));
    EXPECT_EQ(a->allocate(5, 5), (AtlasRegion { 13, 1, 5, 5 }));
    EXPECT_EQ(a->rowHeight(), 22);
    // No room to the right: a new shelf under the tallest entry.
    EXPECT_EQ(a->allocate(1010, 4), (AtlasRegion { 1, 23, 1010, 4 }));
    // An entry against the right edge keeps its border inside.
    const auto edge = a->allocate(1024 - 1012 - 2, 3);
    ASSERT_TRUE(edge);
    EXPECT_LE(edge->x + edge->width + 1, a->size());
}

TEST(GlyphAtlas, GrowsOnceKeepingItsPixelsThenClearsWhenFull)
{
    RecordingGpuDevice device;
    auto a = atlas(device);
    const auto first = a->allocate(2, 2);
    std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    a->upload(white, 2, 2, *first);
    fill(*a, 98);
    const GpuTextureId before = a->texture();

    ASSERT_TRUE(a->allocate(98, 98));
    EXPECT_EQ(a->size(), 2048);
    EXPECT_FALSE(a->didReset());
    EXPECT_NE(a->texture(), before);
    EXPECT_FALSE(device.textures.contains(before));
    // The old pixels moved into the new copy and the new texture.
    EXPECT_EQ(a->data()[static_cast<std::size_t>(first->y) * 2048 + first->x], 255);
    EXPECT_EQ(device.textures.at(a->texture()).bytes[static_cast<std::size_t>(first->y) * 2048 + first->x], 255);

    // Full at its largest size: the next entry clears it and starts again in the corner.
    std::optional<AtlasRegion> placed;
    for (int i = 0; i < 8 && !a->didReset(); ++i)
        placed = a->allocate(1000, 1000);
    EXPECT_TRUE(a->didReset());
    EXPECT_EQ(placed, (AtlasRegion { 1, 1, 1000, 1000 }));
    EXPECT_EQ(a->size(), 2048);
    EXPECT_EQ(a->data()[static_cast<std::size_t>(first->y) * 2048 + first->x], 0);
}

TEST(GlyphAtlas, RefusesWhatCanNeverFitWithoutClearing)
{
    RecordingGpuDevice device;
    auto a = atlas(device, 2048, 2048);
    const auto kept = a->allocate(4, 4);
    EXPECT_FALSE(a->allocate(2047, 10));
    EXPECT_FALSE(a->didReset());
    EXPECT_EQ(a->allocate(4, 4)->x, kept->x + 6);
}

TEST(GlyphAtlas, GrowthFailureLeavesTheAtlasAsItWas)
{
    RecordingGpuDevice device;
    auto a = atlas(device);
    fill(*a, 98);
    device.failTextures = true;
    EXPECT_FALSE(a->allocate(98, 98));
    EXPECT_EQ(a->size(), 1024);
    device.failTextures = false;
    EXPECT_TRUE(a->allocate(98, 98));
    EXPECT_EQ(a->size(), 2048);
}

TEST(GlyphAtlas, StoresBitmapsBottomUpWithTheirEdgesRepeated)
{
    RecordingGpuDevice device;
    auto gray = atlas(device);
    // 2 x 2 bitmap, top row alpha 10 and 20, bottom row 30 and 40 (B G R A, top row first).
    const std::vector<std::uint8_t> pixels { 1, 1, 1, 10, 2, 2, 2, 20, 3, 3, 3, 30, 4, 4, 4, 40 };
    const auto region = gray->allocate(2, 2);
    gray->upload(pixels, 2, 2, *region);
    const auto at = [&](std::int64_t x, std::int64_t y) { return gray->data()[static_cast<std::size_t>(y) * gray->size() + x]; };
    EXPECT_EQ(at(region->x, region->y), 30);
    EXPECT_EQ(at(region->x + 1, region->y + 1), 20);
    // Border: the row below repeats the bottom row, the column right of it the last column,
    // the corner the corner pixel.
    EXPECT_EQ(at(region->x, region->y - 1), 30);
    EXPECT_EQ(at(region->x + 2, region->y + 1), 20);
    EXPECT_EQ(at(region->x + 2, region->y + 2), 20);
    EXPECT_EQ(at(region->x - 1, region->y - 1), 30);
    // The texture got the same bytes.
    EXPECT_EQ(device.textures.at(gray->texture()).bytes, gray->data());

    auto color = atlas(device, 256, 256, GlyphAtlasFormat::bgra);
    const auto colored = color->allocate(2, 2);
    color->upload(pixels, 2, 2, *colored);
    const std::size_t start = (static_cast<std::size_t>(colored->y) * 256 + colored->x) * 4;
    EXPECT_EQ(std::vector<std::uint8_t>(color->data().begin() + start, color->data().begin() + start + 8),
        (std::vector<std::uint8_t> { 3, 3, 3, 30, 4, 4, 4, 40 }));
    // A bitmap of another size than its region is ignored.
    gray->upload(pixels, 1, 4, *region);
    EXPECT_EQ(at(region->x, region->y), 30);
}

TEST(GlyphKey, NegativeZeroSizeIsTheSameKey)
{
    const GlyphKey a { QStringLiteral("JetBrains Mono"), QStringLiteral("Regular"), 400, false, 0.0, 7, true };
    GlyphKey b = a;
    b.size = -0.0;
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<GlyphKey> {}(a), std::hash<GlyphKey> {}(b));
    b.smoothing = false;
    EXPECT_NE(a, b);
}

// A glyph looked up by its face's key and hash finds what was stored under the whole key, and
// only that.
TEST(GlyphKey, ALookupByFaceFindsOnlyItsOwnGlyph)
{
    const GlyphKey face { QStringLiteral("JetBrains Mono"), QStringLiteral("Regular"), 400, false, 14.0, 0, true };
    std::unordered_map<GlyphKey, int, GlyphKeyHash, GlyphKeyEqual> glyphs;
    GlyphKey stored = face;
    stored.glyph = 7;
    glyphs.emplace(stored, 1);
    GlyphKey bold = stored;
    bold.weight = 700;
    glyphs.emplace(bold, 2);

    const std::size_t faceHash = GlyphKeyHash::faceHash(face);
    EXPECT_EQ(GlyphKeyHash {}(GlyphLookup { face, faceHash, 7, true }), GlyphKeyHash {}(stored));
    const auto found = glyphs.find(GlyphLookup { face, faceHash, 7, true });
    ASSERT_NE(found, glyphs.end());
    EXPECT_EQ(found->second, 1);
    EXPECT_EQ(glyphs.find(GlyphLookup { face, faceHash, 8, true }), glyphs.end());
    EXPECT_EQ(glyphs.find(GlyphLookup { face, faceHash, 7, false }), glyphs.end());
    GlyphKey italic = face;
    italic.italic = true;
    EXPECT_EQ(glyphs.find(GlyphLookup { italic, GlyphKeyHash::faceHash(italic), 7, true }), glyphs.end());
    EXPECT_EQ(glyphs.find(GlyphLookup { bold, GlyphKeyHash::faceHash(bold), 7, true })->second, 2);
}

} // namespace
} // namespace Marrowick
