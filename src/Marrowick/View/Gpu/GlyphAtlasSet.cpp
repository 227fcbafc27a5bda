/*
 * Pairs a grayscale atlas made up front with a colour atlas made on demand, and caches the scaled
 * fonts that glyph keys are built from. Both atlases go through the device bound last. scaledFace
 * builds on scaledFont, and neither cache holds atlas positions, so dropPlacements leaves both
 * alone.
 */
#include "Marrowick/View/Gpu/GlyphAtlasSet.h"

#include "Marrowick/View/Gpu/GlyphRasterizer.h"

namespace Marrowick {

std::shared_ptr<GlyphAtlasSet> GlyphAtlasSet::create(GpuDevice& device, int initialSize, int maxSize)
{
    auto grayscale = GlyphAtlas::create(device, initialSize, maxSize, GlyphAtlasFormat::grayscale);
    if (!grayscale)
        return nullptr;
    return std::shared_ptr<GlyphAtlasSet>(new GlyphAtlasSet(std::move(grayscale), device, initialSize, maxSize));
}

GlyphAtlasSet::GlyphAtlasSet(std::unique_ptr<GlyphAtlas> grayscale, GpuDevice& device, int initialSize, int maxSize)
    : grayscale_(std::move(grayscale)), device_(&device), initialSize_(initialSize), maxSize_(maxSize)
{
}

void GlyphAtlasSet::bindDevice(GpuDevice* device)
{
    device_ = device;
    grayscale_->bindDevice(device);
    if (color_)
        color_->bindDevice(device);
}

GlyphAtlas* GlyphAtlasSet::color()
{
    // A failed creation leaves color_ null, so the next call tries again; with no device bound,
    // only an atlas made earlier is returned.
    if (!color_ && device_ != nullptr)
        color_ = GlyphAtlas::create(*device_, initialSize_, maxSize_, GlyphAtlasFormat::bgra);
    return color_.get();
}

void GlyphAtlasSet::dropPlacements()
{
    glyphs.clear();
    customGlyphs.clear();
    ++epoch_;
}

QRawFont GlyphAtlasSet::scaledFont(const QRawFont& font, double scale)
{
    // Glyph 0 and smoothing are fixed fillers: only face and resulting size count, so 10 pixels at
    // scale 2 and 20 at scale 1 share an entry. A face that draws boxes must not come here, since
    // its family name is read.
    const GlyphKey key { font.familyName(), font.styleName(), font.weight(), font.style() != QFont::StyleNormal,
        font.pixelSize() * scale, 0, true };
    if (const auto found = scaledFonts_.find(key); found != scaledFonts_.end())
        return found->second;
    QRawFont scaled = font;
    scaled.setPixelSize(font.pixelSize() * scale);
    scaledFonts_.emplace(key, scaled);
    return scaled;
}

const ScaledFace& GlyphAtlasSet::scaledFace(const QRawFont& font, double scale, int stretch)
{
    for (const auto& entry : scaledFaces_) {
        if (entry->scale == scale && entry->face.key.stretch == stretch && entry->source == font)
            return entry->face;
    }
    ScaledFace face;
    if (GlyphRasterizer::drawsBoxes(font)) {
        // No family to name it by and no size to scale it to: the boxes are drawn from the face as
        // it is, and known by their size alone.
        face.font = font;
        face.drawScale = scale;
        face.key = GlyphKey { QString(), QString(), 400, false, font.ascent() * scale, 0, true, stretch };
    } else {
        face.font = scaledFont(font, scale);
        face.key = GlyphKey { face.font.familyName(), face.font.styleName(), face.font.weight(),
            face.font.style() != QFont::StyleNormal, face.font.pixelSize(), 0, true, stretch };
    }
    face.faceHash = GlyphKeyHash::faceHash(face.key);
    // Held by pointer so that face references handed out earlier stay valid when the vector grows.
    scaledFaces_.push_back(std::make_unique<ScaledFaceEntry>(ScaledFaceEntry { font, scale, std::move(face) }));
    return scaledFaces_.back()->face;
}

} // namespace Marrowick
