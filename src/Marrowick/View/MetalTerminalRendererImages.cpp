// Pictures on the GPU: textures of line stripes and of kitty images, and the quads of a row's
// images and placeholder cells.
#include "Marrowick/View/MetalTerminalRenderer.h"

#include "Marrowick/Core/KittyImageCodec.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/RowImageLists.h"
#include "Marrowick/View/TerminalView.h"

#include <algorithm>

namespace Marrowick {

namespace {

// A texture of a premultiplied ARGB32 picture (B G R A in memory), bottom row first.
GpuTextureId uploadPicture(GpuDevice& device, const QImage& picture)
{
    // Zero is the answer for any picture that cannot become a texture; callers test for it, skip
    // the draw and store nothing in their caches.
    if (picture.isNull() || picture.width() < 1 || picture.height() < 1)
        return 0;
    // The conversion guarantees four bytes per pixel, which the stride below relies on. The
    // vertical flip puts v = 0 at the picture's bottom edge, matching geometry whose y runs up.
    const QImage flipped = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied).mirrored(false, true);
    const GpuTextureId texture
        = device.createTexture(GpuTextureFormat::bgra8, flipped.width(), flipped.height(), GpuTextureFilter::linear);
    if (texture == 0)
        return 0;
    // The stride is passed in pixels, not bytes, hence the division by 4; it comes from
    // bytesPerLine because a QImage scan line may be longer than its width.
    device.uploadTexture(texture, GpuTextureFormat::bgra8, 0, 0, flipped.width(), flipped.height(),
        static_cast<int>(flipped.bytesPerLine() / 4), flipped.constBits());
    return texture;
}

// A payload whose size cannot be read yields a default QSizeF, which is invalid (-1 by -1) rather
// than zero-sized.
QSizeF pngSize(std::span<const std::uint8_t> png)
{
    const auto size = kittyPayloadPixelSize(png);
    return size ? QSizeF(static_cast<double>(size->width), static_cast<double>(size->height)) : QSizeF();
}

} // namespace

// The cache key is the raw address, which can be reused once a stripe dies, so a hit counts only
// if the weak pointer still locks to the very same object.
GpuTextureId MetalTerminalRenderer::imageTexture(const std::shared_ptr<TerminalImage>& image)
{
    if (const auto found = imageTextureCache_.find(image.get()); found != imageTextureCache_.end()) {
        if (found->second.image.lock() == image)
            return found->second.texture;
        // A new stripe at the address of one that is gone.
        device_.deleteTexture(found->second.texture);
        // After the stale entry goes, control falls through and builds a texture for the new
        // stripe as on a first lookup.
        imageTextureCache_.erase(found);
    }
    // Images that are not an AppleImage, and a null pointer, end here with 0, so a null key never
    // enters the cache.
    const auto* stripe = dynamic_cast<const AppleImage*>(image.get());
    if (!stripe)
        return 0;
    const GpuTextureId texture = uploadPicture(device_, stripe->image());
    // Only successful uploads are remembered, so a failed one is attempted again on the next call.
    if (texture != 0)
        imageTextureCache_[image.get()] = ImageTextureEntry { image, texture };
    return texture;
}

// Width and height count only for raw RGBA; other payloads put 0 there and are told apart by byte
// count and stamp. A 10 by 20 RGBA image of 800 bytes gives {2, 10, 20, 800, stamp}, an encoded
// one of 800 bytes {1, 0, 0, 800, stamp}.
KittyImageSignature MetalTerminalRenderer::kittySignature(const KittyGraphicsImage& image)
{
    const KittyGraphicsPayload& payload = image.payload;
    const bool rgba = payload.kind == KittyGraphicsPayload::Kind::rgba;
    return KittyImageSignature { static_cast<std::uint8_t>(rgba ? 2 : 1), rgba ? payload.width : 0, rgba ? payload.height : 0,
        static_cast<std::int64_t>(payload.bytes.size()), image.stamp };
}

GpuTextureId MetalTerminalRenderer::kittyTexture(std::uint32_t imageId)
{
    TerminalView* view = terminalView_.data();
    if (!view || !view->terminal())
        return 0;
    const auto& images = view->terminal()->kittyGraphicsState.imagesById;
    const auto stored = images.find(imageId);
    if (stored == images.end())
        return 0;
    const KittyImageSignature signature = kittySignature(stored->second);
    if (const auto cached = kittyTextureCache_.find(imageId); cached != kittyTextureCache_.end()) {
        if (cached->second.signature == signature)
            return cached->second.texture;
        // The old texture is released before the new picture is decoded. If decoding or uploading
        // then fails, the id has no entry and the call returns 0 instead of showing the previous
        // picture.
        device_.deleteTexture(cached->second.texture);
        kittyTextureCache_.erase(cached);
    }
    const KittyGraphicsPayload& payload = stored->second.payload;
    const QImage picture = payload.kind == KittyGraphicsPayload::Kind::rgba
        ? TerminalView::imageFromRGBA(payload.bytes, payload.width, payload.height)
        : TerminalView::decodeImage(payload.bytes);
    const GpuTextureId texture = uploadPicture(device_, picture);
    if (texture != 0)
        kittyTextureCache_[imageId] = KittyTextureEntry { signature, texture };
    return texture;
}

void MetalTerminalRenderer::pruneKittyTextureCache()
{
    // The entry holds a bare texture id that frees nothing when erased, so the predicate itself
    // must delete the texture before it returns true.
    std::erase_if(imageTextureCache_, [&](const auto& entry) {
        if (!entry.second.image.expired())
            return false;
        device_.deleteTexture(entry.second.texture);
        return true;
    });
    TerminalView* view = terminalView_.data();
    // With the view or its terminal gone the state is null, and the test below then drops every
    // kitty texture.
    const KittyGraphicsState* state = view && view->terminal() ? &view->terminal()->kittyGraphicsState : nullptr;
    std::erase_if(kittyTextureCache_, [&](const auto& entry) {
        if (state && state->imagesById.contains(entry.first))
            return false;
        device_.deleteTexture(entry.second.texture);
        return true;
    });
}

std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> MetalTerminalRenderer::placeholderPlacements(const Terminal& terminal)
{
    std::unordered_map<std::uint32_t, std::vector<KittyPlacementRecord>> index;
    const bool alternate = terminal.isAlternateBufferActive();
    for (const auto& [key, record] : terminal.kittyGraphicsState.placementsByKey) {
        // Records are copied into the index, so it stays usable if the terminal's placement map
        // changes later. Records of the other screen are left out, as are non-virtual ones.
        if (record.isVirtual && record.isAlternateBuffer == alternate)
            index[record.imageId].push_back(record);
    }
    return index;
}

void MetalTerminalRenderer::appendRowImages(RowDrawData& data, const RowTextLayout& layout, const RowImageGeometry& geometry)
{
    if (!layout.images)
        return;
    const RowImageLists lists = RowImageLists::of(layout.images);
    // Stripes are looked up by the line's own pointers, which the texture cache holds weakly.
    auto owner = [&](const AppleImage* stripe) -> const std::shared_ptr<TerminalImage>* {
        // The lists carry raw pointers, while imageTexture needs the shared_ptr to take its weak
        // reference. The returned address points into layout.images and is good only as long as
        // the layout is.
        for (const auto& image : *layout.images) {
            if (image.get() == stripe)
                return &image;
        }
        return nullptr;
    };
    const double top = geometry.bottom + geometry.cellHeight;
    auto add = [&](const AppleImage* stripe, std::vector<ImageDraw>& into, bool offsets) {
        const auto* shared = owner(stripe);
        const GpuTextureId texture = shared ? imageTexture(*shared) : 0;
        if (texture == 0)
            return;
        const double scale = stripe->scaleForCellHeight(geometry.cellHeight);
        // y up: a pixel offset moves the picture right and down.
        const double x = static_cast<double>(stripe->col()) * geometry.cellWidth
            + (offsets ? static_cast<double>(stripe->kittyPixelOffsetX) * scale / geometry.backingScale : 0);
        const double height = static_cast<double>(stripe->pixelHeight()) * scale;
        // The picture hangs from the row's top edge, so one taller than the cell reaches below the
        // row. With bottom 100, cell height 16, picture height 16, scale 1, backing scale 2 and an
        // offset of 4, y is 116 - 16 - 2 = 98.
        const double y = top - height
            - (offsets ? static_cast<double>(stripe->kittyPixelOffsetY) * scale / geometry.backingScale : 0);
        if (auto draw = GpuGeometry::imageDraw(texture, geometry.mode, geometry.clip, geometry.noClip,
                QRectF(x, y, static_cast<double>(stripe->pixelWidth()) * scale, height), QRectF(0, 0, 1, 1), geometry.anchorY,
                geometry.scale))
            into.push_back(std::move(*draw));
    };
    // Under and over stripes honour their kitty pixel offsets; the remaining ones are placed
    // exactly at their column and the row's top.
    for (const AppleImage* stripe : lists.under)
        add(stripe, data.underImageDraws, true);
    for (const AppleImage* stripe : lists.over)
        add(stripe, data.overImageDraws, true);
    for (const AppleImage* stripe : lists.other)
        add(stripe, data.otherImageDraws, false);
}

void MetalTerminalRenderer::appendPlaceholderImages(RowDrawData& data, const RowTextLayout& layout, const RowImageGeometry& geometry)
{
    const double w = geometry.cellWidth;
    const double h = geometry.cellHeight;
    for (const KittyPlaceholderCell& cell : layout.kittyPlaceholders) {
        const auto group = framePlacements_.find(cell.imageId);
        if (group == framePlacements_.end())
            continue;
        // Placement id 0 in a cell accepts any placement of the image. The first record whose grid
        // contains the cell wins, so a cell at placeholder column 5 passes over a placement 4
        // columns wide.
        const auto placement = std::find_if(group->second.begin(), group->second.end(), [&](const KittyPlacementRecord& record) {
            return (cell.placementId == 0 || record.placementId == cell.placementId) && record.cols > 0 && record.rows > 0
                && cell.placeholderCol < record.cols && cell.placeholderRow < record.rows;
        });
        if (placement == group->second.end())
            continue;
        // This call must come before the cache lookup, because it may insert, replace or erase the
        // entry for this id.
        const GpuTextureId texture = kittyTexture(cell.imageId);
        const auto stored = kittyTextureCache_.find(cell.imageId);
        if (texture == 0 || stored == kittyTextureCache_.end())
            continue;
        const KittyGraphicsImage* image = nullptr;
        if (TerminalView* view = terminalView_.data(); view && view->terminal()) {
            const auto& images = view->terminal()->kittyGraphicsState.imagesById;
            if (const auto found = images.find(cell.imageId); found != images.end())
                image = &found->second;
        }
        if (!image)
            continue;
        const QSizeF pictureSize = image->payload.kind == KittyGraphicsPayload::Kind::rgba
            ? QSizeF(static_cast<double>(image->payload.width), static_cast<double>(image->payload.height))
            : pngSize(image->payload.bytes);
        // The placement's whole area, y up: its top row holds placeholder row 0.
        const QRectF area(static_cast<double>(cell.col - cell.placeholderCol) * w + static_cast<double>(placement->pixelOffsetX) / geometry.backingScale,
            geometry.bottom + static_cast<double>(cell.placeholderRow - (placement->rows - 1)) * h
                - static_cast<double>(placement->pixelOffsetY) / geometry.backingScale,
            static_cast<double>(placement->cols) * w, static_cast<double>(placement->rows) * h);
        // For a cell at column 10 with placeholder column 2 and row 0, w 8, h 16, bottom 100 and a
        // 4 by 3 placement without offsets, the area starts at x = 80 - 16 = 64 and y = 100 - 32 =
        // 68, and its top, 116, is this cell's top. The negated comparisons also reject NaN.
        if (!(area.width() > 0) || !(area.height() > 0))
            continue;
        const QRectF fitted = GpuGeometry::aspectFitRect(pictureSize, area);
        // Each cell draws just its own slice of the fitted picture; cells that fall in the margin
        // left by the aspect fit draw nothing.
        const QRectF visible = fitted.intersected(QRectF(static_cast<double>(cell.col) * w, geometry.bottom, w, h));
        if (visible.isEmpty() || !(fitted.width() > 0) || !(fitted.height() > 0))
            continue;
        // The slice as fractions of the fitted picture. If that spans x 64 to 96 and the cell 80
        // to 88, u runs from 0.5 to 0.75. QRectF's top() is the smaller y, here the lower edge on
        // screen, which agrees with textures stored bottom row first.
        const QRectF texRect(QPointF((visible.left() - fitted.left()) / fitted.width(), (visible.top() - fitted.top()) / fitted.height()),
            QPointF((visible.right() - fitted.left()) / fitted.width(), (visible.bottom() - fitted.top()) / fitted.height()));
        if (auto draw = GpuGeometry::imageDraw(texture, geometry.mode, geometry.clip, geometry.noClip, visible, texRect,
                geometry.anchorY, geometry.scale))
            data.placeholderImageDraws.push_back(std::move(*draw));
    }
}

} // namespace Marrowick
