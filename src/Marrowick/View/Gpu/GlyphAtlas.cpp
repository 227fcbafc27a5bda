/*
 * Packs glyph bitmaps into one square texture, left to right on shelves, and mirrors it in a CPU
 * copy that every texture upload reads from. A caller asks `allocate` for a region, then passes
 * that same region to `upload`, which writes the pixels into the copy and sends the changed
 * rectangle to the device. When the shelves are full the atlas grows; once at its maximum size it
 * is emptied and packing starts over.
 */
#include "Marrowick/View/Gpu/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace Marrowick {

std::unique_ptr<GlyphAtlas> GlyphAtlas::create(GpuDevice& device, int initialSize, int maxSize, GlyphAtlasFormat format)
{
    const int size = std::max(initialSize, 256);
    const GpuTextureId texture
        = device.createTexture(format == GlyphAtlasFormat::grayscale ? GpuTextureFormat::r8 : GpuTextureFormat::bgra8, size,
            size, GpuTextureFilter::nearest);
    if (texture == 0)
        return nullptr;
    // The limit is never below the starting size: asked for 100 with a maximum of 200, the atlas
    // gets 256 for both.
    return std::unique_ptr<GlyphAtlas>(new GlyphAtlas(device, texture, size, std::max(maxSize, size), format));
}

GlyphAtlas::GlyphAtlas(GpuDevice& device, GpuTextureId texture, int size, int maxSize, GlyphAtlasFormat format)
    : device_(&device)
    , format_(format)
    , bytesPerPixel_(format == GlyphAtlasFormat::grayscale ? 1 : 4)
    , maxSize_(maxSize)
    , size_(size)
    , texture_(texture)
    , data_(static_cast<std::size_t>(size) * size * bytesPerPixel_, 0)
{
    // The texture's content is undefined until written; a clear copy makes every unwritten texel
    // zero, as the CPU copy says.
    uploadRect(0, 0, size_, size_);
}

GlyphAtlas::~GlyphAtlas()
{
    if (device_ != nullptr)
        device_->deleteTexture(texture_);
}

GpuTextureFormat GlyphAtlas::textureFormat() const
{
    return format_ == GlyphAtlasFormat::grayscale ? GpuTextureFormat::r8 : GpuTextureFormat::bgra8;
}

std::optional<AtlasRegion> GlyphAtlas::allocateOnShelf(int width, int height)
{
    if (width > size_ || height > size_)
        return std::nullopt;
    // A full shelf is closed and the next starts below its tallest item. The move stays even when
    // the height check then fails, so `allocate` computes its growth from the new shelf's
    // `nextY_`.
    if (nextX_ + width > size_) {
        nextY_ += rowHeight_;
        nextX_ = 0;
        rowHeight_ = 0;
    }
    if (nextY_ + height > size_)
        return std::nullopt;
    const AtlasRegion region { nextX_, nextY_, width, height };
    nextX_ += width;
    rowHeight_ = std::max(rowHeight_, height);
    return region;
}

// When `didReset_` is set after a call, regions handed out earlier are void: their texels are
// zeroed and their space is free for reuse. The flag speaks only for the latest call.
std::optional<AtlasRegion> GlyphAtlas::allocate(std::int64_t width, std::int64_t height)
{
    didReset_ = false;
    if (width <= 0 || height <= 0 || width > maxSize_ || height > maxSize_)
        return std::nullopt;
    // One texel of border on each side: a 20 by 30 glyph takes 22 by 32 on the shelf, and the
    // caller gets the inner 20 by 30.
    const int pw = static_cast<int>(width) + 2;
    const int ph = static_cast<int>(height) + 2;
    const auto inner = [&](const AtlasRegion& r) { return AtlasRegion { r.x + 1, r.y + 1, width, height }; };
    if (auto region = allocateOnShelf(pw, ph))
        return inner(*region);
    if (maxSize_ < pw || maxSize_ < ph)
        return std::nullopt;
    // Doubles until the item fits below the current shelf's start: at size 256 with `nextY_` 240
    // and `ph` 32, 272 is needed, so 512. As the first try failed, the current size cannot pass
    // this test, so the atlas is emptied only at `maxSize_`.
    int target = size_;
    while (target < maxSize_ && !(target >= std::max(pw, ph) && target >= nextY_ + ph))
        target *= 2;
    target = std::min(target, maxSize_);
    if (target > size_) {
        grow(target);
    } else {
        reset();
        didReset_ = true;
    }
    if (auto region = allocateOnShelf(pw, ph))
        return inner(*region);
    return std::nullopt;
}

void GlyphAtlas::grow(int newSize)
{
    if (newSize <= size_ || device_ == nullptr)
        return;
    // Created before the old texture is deleted, so a failure leaves the atlas as it was and
    // `allocate` returns nothing.
    const GpuTextureId texture = device_->createTexture(textureFormat(), newSize, newSize, GpuTextureFilter::nearest);
    if (texture == 0)
        return;
    std::vector<std::uint8_t> grown(static_cast<std::size_t>(newSize) * newSize * bytesPerPixel_, 0);
    const std::size_t oldRow = static_cast<std::size_t>(size_) * bytesPerPixel_;
    const std::size_t newRow = static_cast<std::size_t>(newSize) * bytesPerPixel_;
    for (int i = 0; i < size_; ++i)
        std::memcpy(grown.data() + i * newRow, data_.data() + i * oldRow, oldRow);
    device_->deleteTexture(texture_);
    texture_ = texture;
    size_ = newSize;
    data_ = std::move(grown);
    uploadRect(0, 0, size_, size_);
}

void GlyphAtlas::reset()
{
    nextX_ = 0;
    nextY_ = 0;
    rowHeight_ = 0;
    std::fill(data_.begin(), data_.end(), 0);
    uploadRect(0, 0, size_, size_);
}

void GlyphAtlas::upload(std::span<const std::uint8_t> pixels, std::int64_t width, std::int64_t height, const AtlasRegion& region)
{
    if (region.width != width || region.height != height || width <= 0 || height <= 0)
        return;
    if (pixels.size() < static_cast<std::size_t>(width * height * 4))
        return;
    if (region.x < 0 || region.y < 0 || region.x + width > size_ || region.y + height > size_)
        return;
    const int rx = static_cast<int>(region.x);
    const int ry = static_cast<int>(region.y);
    const int w = static_cast<int>(width);
    const int h = static_cast<int>(height);
    const int bpp = bytesPerPixel_;
    const auto at = [&](int x, int y) { return data_.data() + (static_cast<std::size_t>(y) * size_ + x) * bpp; };
    for (int i = 0; i < h; ++i) {
        // Source pixels take four bytes whatever the atlas format, and their rows are flipped:
        // with `h` 3, atlas row 0 takes source row 2. Grayscale keeps only the fourth byte.
        const std::uint8_t* source = pixels.data() + static_cast<std::size_t>(h - 1 - i) * w * 4;
        std::uint8_t* destination = at(rx, ry + i);
        if (format_ == GlyphAtlasFormat::bgra) {
            std::memcpy(destination, source, static_cast<std::size_t>(w) * 4);
        } else {
            for (int j = 0; j < w; ++j)
                destination[j] = source[j * 4 + 3];
        }
    }
    // The border repeats the edge pixels, corners included.
    const int x0 = std::max(rx - 1, 0);
    const int x1 = std::min(rx + w + 1, size_);
    const int y0 = std::max(ry - 1, 0);
    const int y1 = std::min(ry + h + 1, size_);
    const std::size_t span = static_cast<std::size_t>(w) * bpp;
    for (int y = y0; y < ry; ++y)
        std::memcpy(at(rx, y), at(rx, ry), span);
    for (int y = ry + h; y < y1; ++y)
        std::memcpy(at(rx, y), at(rx, ry + h - 1), span);
    // Runs after the rows above and below are filled, because the corners copy from those rows.
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < rx; ++x)
            std::memcpy(at(x, y), at(rx, y), bpp);
        for (int x = rx + w; x < x1; ++x)
            std::memcpy(at(x, y), at(rx + w - 1, y), bpp);
    }
    uploadRect(x0, y0, x1, y1);
}

void GlyphAtlas::uploadRect(int x0, int y0, int x1, int y1)
{
    // The rectangle excludes `x1` and `y1`. Without a device only the CPU copy changes.
    if (x1 <= x0 || y1 <= y0 || device_ == nullptr)
        return;
    device_->uploadTexture(texture_, textureFormat(), x0, y0, x1 - x0, y1 - y0, size_,
        data_.data() + (static_cast<std::size_t>(y0) * size_ + x0) * bytesPerPixel_);
}

} // namespace Marrowick
