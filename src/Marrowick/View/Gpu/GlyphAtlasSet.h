#pragma once

#include "Marrowick/View/Gpu/GlyphAtlas.h"
#include "Marrowick/View/Gpu/GlyphKey.h"
#include "Marrowick/View/Gpu/GpuGeometry.h"
#include "Marrowick/View/Gpu/ShaperCache.h"

#include <QPointF>
#include <QRawFont>
#include <QSizeF>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Marrowick {

// A placed font glyph: its atlas region, bitmap size and bearing (pixels, y up).
struct GlyphEntry {
    AtlasRegion region;
    QSizeF size;
    QPointF bearing;
    bool isColor = false;
    GlyphAtlasKind atlasKind = GlyphAtlasKind::grayscale;
};

// A placed box-drawing or block-element glyph (always in the grayscale atlas).
struct CustomGlyphEntry {
    AtlasRegion region;
    QSizeF size;
};

// A font at a scale with the face part of its glyph keys, worked out once.
struct ScaledFace {
    QRawFont font;
    GlyphKey key;
    std::size_t faceHash = 0; // GlyphKeyHash::faceHash of the key
    // How much larger than `font` its glyphs are drawn: 1 but for a face that cannot take the size.
    double drawScale = 1;
};

// The glyph atlases and everything keyed to what they hold: placed glyphs and custom glyphs, plus
// the scaled fonts and shaped texts that lead to them. Every view of one GL context draws from
// one set, so a new pane finds its glyphs rasterized, placed and uploaded already, and a glyph is
// drawn once however many panes show it.
class GlyphAtlasSet {
public:
    // None when the grayscale atlas cannot be made. The colour atlas is made at its first colour
    // glyph: most screens never show one.
    static std::shared_ptr<GlyphAtlasSet> create(GpuDevice& device, int initialSize, int maxSize);

    // The device the atlases upload through from now on: the drawing view's, with its context
    // current. None leaves the textures to the context, which frees them as it goes.
    void bindDevice(GpuDevice* device);

    GlyphAtlas& grayscale() { return *grayscale_; }
    // The colour atlas, made now if it does not exist; none when it cannot be made.
    GlyphAtlas* color();
    // The colour atlas if it exists.
    GlyphAtlas* existingColor() const { return color_.get(); }
    GpuTextureId colorTexture() const { return color_ ? color_->texture() : 0; }

    // Every placed glyph is gone (an atlas grew or was cleared): the placements are dropped, and
    // the epoch tells every view drawing from the set that its built rows point at stale places.
    void dropPlacements();
    std::uint64_t epoch() const { return epoch_; }

    std::unordered_map<GlyphKey, GlyphEntry, GlyphKeyHash, GlyphKeyEqual> glyphs;
    std::unordered_map<CustomGlyphKey, CustomGlyphEntry> customGlyphs;
    ShaperCache shaper;
    // A font at a scale, by the source font, scale and stretch (searched: there are only a few).
    const ScaledFace& scaledFace(const QRawFont& font, double scale, int stretch = 1);
    QRawFont scaledFont(const QRawFont& font, double scale);

private:
    GlyphAtlasSet(std::unique_ptr<GlyphAtlas> grayscale, GpuDevice& device, int initialSize, int maxSize);

    std::unique_ptr<GlyphAtlas> grayscale_;
    std::unique_ptr<GlyphAtlas> color_;
    GpuDevice* device_;
    int initialSize_;
    int maxSize_;
    std::uint64_t epoch_ = 0;
    struct ScaledFaceEntry {
        QRawFont source;
        double scale = 0;
        ScaledFace face;
    };
    std::vector<std::unique_ptr<ScaledFaceEntry>> scaledFaces_;
    std::unordered_map<GlyphKey, QRawFont> scaledFonts_;
};

} // namespace Marrowick
