#pragma once

#include "Marrowick/View/Gpu/GpuDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Marrowick {

// A pixel rectangle inside an atlas, without its border.
struct AtlasRegion {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const AtlasRegion&, const AtlasRegion&) = default;
};

enum class GlyphAtlasFormat : std::uint8_t { grayscale, bgra };

// One square texture of packed glyph bitmaps: shelf packing, a one-pixel border around every
// entry that repeats its edge pixels (so interpolated sampling never reads a neighbour), growth by
// doubling up to a maximum, then a clear when full. A CPU copy mirrors the texture, so growth never
// reads the texture back and an upload sends only the entry and its border.
//
// Inside a region the bitmap is stored bottom-up: the region's first row holds the bitmap's bottom
// row, so the lowest y of a quad takes the lowest texture coordinate.
class GlyphAtlas {
public:
    // None when the texture cannot be made. The side is at least 256; the maximum at least the side.
    static std::unique_ptr<GlyphAtlas> create(GpuDevice& device, int initialSize, int maxSize, GlyphAtlasFormat format);
    ~GlyphAtlas();
    GlyphAtlas(const GlyphAtlas&) = delete;
    GlyphAtlas& operator=(const GlyphAtlas&) = delete;

    // The region reserved for a bitmap of that size, or none. May grow or clear the atlas; after a
    // clear `didReset()` is true and every earlier region is gone, after a growth `size()` changed
    // and every earlier region keeps its pixels.
    std::optional<AtlasRegion> allocate(std::int64_t width, std::int64_t height);
    // Writes a bitmap (B G R A bytes, top row first) into a region `allocate` returned: the bytes as
    // they are into a BGRA atlas, the alpha (a white glyph's coverage) into a grayscale one. A
    // region of another size is ignored.
    void upload(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height, const AtlasRegion& region);

    GlyphAtlasFormat format() const { return format_; }
    int bytesPerPixel() const { return bytesPerPixel_; }
    int size() const { return size_; }
    int maxSize() const { return maxSize_; }
    GpuTextureId texture() const { return texture_; }
    // The device later calls go through. An atlas shared by the views of one GL context is used
    // through whichever view's device draws; none leaves the texture to the context, which frees
    // it as it goes.
    void bindDevice(GpuDevice* device) { device_ = device; }
    bool didReset() const { return didReset_; }
    const std::vector<std::uint8_t>& data() const { return data_; }
    int nextX() const { return nextX_; }
    int nextY() const { return nextY_; }
    int rowHeight() const { return rowHeight_; }

private:
    GlyphAtlas(GpuDevice& device, GpuTextureId texture, int size, int maxSize, GlyphAtlasFormat format);
    std::optional<AtlasRegion> allocateOnShelf(int width, int height);
    void grow(int newSize);
    void reset();
    void uploadRect(int x0, int y0, int x1, int y1);
    GpuTextureFormat textureFormat() const;

    GpuDevice* device_;
    GlyphAtlasFormat format_;
    int bytesPerPixel_;
    int maxSize_;
    int size_;
    GpuTextureId texture_;
    std::vector<std::uint8_t> data_;
    int nextX_ = 0;
    int nextY_ = 0;
    int rowHeight_ = 0;
    bool didReset_ = false;
};

} // namespace Marrowick
