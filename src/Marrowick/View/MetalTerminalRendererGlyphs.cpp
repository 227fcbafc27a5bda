// Shaping, scaled fonts and the glyph and custom-glyph lookups into the atlases.
#include "Marrowick/View/MetalTerminalRenderer.h"

#include "Marrowick/View/BlockElements.h"
#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/TerminalView.h"

#include <QImage>
#include <QScopeGuard>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Marrowick {

const PlacedGlyphs& MetalTerminalRenderer::placedGlyphs(
    std::size_t face, const QFont& font, QStringView text, double faceScale, int stretch)
{
    if (const PlacedGlyphs* found = placements_.find(face, text))
        return *found;
    // This frame's share of new texts is spent: the row goes without this one for now.
    if (textsPlaced_ >= textsAtLeast_ && glyphTimeSpent_ >= frameGlyphBudget_) {
        rowDeferred_ = true;
        unplaced_.clear();
        return unplaced_;
    }
    const double start = glyphClock_();
    bool complete = true;
    // A text that could not be placed whole is not kept, and costs the frame's share nothing: it
    // is asked for on every frame, and must not put other rows off to the next one for ever.
    const auto spend = qScopeGuard([&] {
        if (complete) {
            glyphTimeSpent_ += glyphClock_() - start;
            ++textsPlaced_;
        }
    });
    const std::uint64_t epoch = glyphs_->epoch();
    PlacedGlyphs glyphs;
    if (const auto shaped = glyphs_->shaper.shape(text, font)) {
        for (const ShaperGlyphRun& glyphRun : shaped->glyphRuns) {
            const ScaledFace& scaled = scaledFace(glyphRun.font, faceScale, stretch);
            for (std::size_t i = 0; i < glyphRun.glyphs.size(); ++i) {
                const auto entry = glyphEntry(scaled, glyphRun.glyphs[i]);
                if (!entry) {
                    // A glyph without ink draws nothing, now and later; one the atlases had no
                    // room for is asked for again next time, as the lookup is.
                    complete = complete && !lastPlacementLacksRoom_;
                    continue;
                }
                if (!(entry->size.width() > 0) || !(entry->size.height() > 0))
                    continue;
                const float side = static_cast<float>(atlasOf(entry->atlasKind).size());
                const AtlasRegion& region = entry->region;
                glyphs.push_back(PlacedGlyph { glyphRun.positions[i], entry->size, entry->bearing,
                    GpuGeometry::FloatRect { { static_cast<float>(region.x) / side, static_cast<float>(region.y) / side },
                        { static_cast<float>(region.x + region.width) / side,
                            static_cast<float>(region.y + region.height) / side } },
                    entry->atlasKind });
            }
        }
    }
    // Glyphs placed before the atlases started again point at stale places: the frame is built
    // again, and the text looked up again with it.
    if (glyphs_->epoch() != epoch)
        complete = false;
    if (!complete) {
        unplaced_ = std::move(glyphs);
        return unplaced_;
    }
    return placements_.insert(face, text, std::move(glyphs));
}

std::optional<GlyphEntry> MetalTerminalRenderer::glyphEntry(const ScaledFace& face, std::uint32_t glyph)
{
    if (const auto found = glyphs_->glyphs.find(GlyphLookup { face.key, face.faceHash, glyph, rasterizer_.fontSmoothing });
        found != glyphs_->glyphs.end())
        return found->second;
    GlyphKey key = face.key;
    key.glyph = glyph;
    key.smoothing = rasterizer_.fontSmoothing;
    return placeGlyph(key, face.font, face.drawScale);
}

void MetalTerminalRenderer::setNewGlyphBudget(double seconds, std::function<double()> clock, int atLeast)
{
    glyphBudget_ = seconds;
    frameGlyphBudget_ = seconds;
    textsAtLeast_ = std::max(1, atLeast);
    glyphClock_ = std::move(clock);
}

void MetalTerminalRenderer::atlasReset()
{
    glyphs_->dropPlacements();
    glyphsEpoch_ = glyphs_->epoch();
    rowCache_.clear();
    placements_.atlasesRestarted(glyphsEpoch_);
    atlasResetDuringBuild_ = true;
}

std::optional<GlyphEntry> MetalTerminalRenderer::placeGlyph(const GlyphKey& key, const QRawFont& font, double drawScale)
{
    lastPlacementLacksRoom_ = false;
    const auto bitmap = rasterizer_.rasterize(key.glyph, font, key.stretch, drawScale);
    if (!bitmap)
        return std::nullopt;
    GlyphAtlas* made = bitmap->isColor ? glyphs_->color() : &glyphs_->grayscale();
    lastPlacementLacksRoom_ = true;
    if (made == nullptr)
        return std::nullopt;
    GlyphAtlas& atlas = *made;
    const int sizeBefore = atlas.size();
    const auto region = atlas.allocate(bitmap->width, bitmap->height);
    if (!region)
        return std::nullopt;
    lastPlacementLacksRoom_ = false;
    if (atlas.size() != sizeBefore || atlas.didReset())
        atlasReset();
    atlas.upload(bitmap->pixels, bitmap->width, bitmap->height, *region);
    const GlyphEntry entry { *region, QSizeF(bitmap->width, bitmap->height), bitmap->bearing, bitmap->isColor,
        bitmap->isColor ? GlyphAtlasKind::color : GlyphAtlasKind::grayscale };
    glyphs_->glyphs.emplace(key, entry);
    return entry;
}

std::optional<CustomGlyphEntry> MetalTerminalRenderer::customGlyphEntry(std::uint32_t codePoint, std::int64_t cellWidthPx,
    std::int64_t cellHeightPx, std::int64_t baseThicknessPx, double scale, bool antiAlias)
{
    const double rounded = std::round(scale);
    const CustomGlyphKey key { codePoint, cellWidthPx, cellHeightPx, baseThicknessPx,
        rounded < 2 || !std::isfinite(rounded) ? 1 : static_cast<std::int64_t>(rounded), antiAlias };
    if (const auto found = glyphs_->customGlyphs.find(key); found != glyphs_->customGlyphs.end())
        return found->second;
    if (cellWidthPx <= 0 || cellHeightPx <= 0 || cellWidthPx > 4096 || cellHeightPx > 4096 || !(scale > 0))
        return std::nullopt;
    const bool box = codePoint >= 0x2500 && codePoint <= 0x257F;
    const auto blockRects = blockElementRects(codePoint);
    if (!box && !blockRects)
        return std::nullopt;

    QImage canvas(static_cast<int>(cellWidthPx), static_cast<int>(cellHeightPx), QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return std::nullopt;
    canvas.fill(Qt::transparent);
    {
        // The same drawing as the QPainter path, into a cell-sized canvas in white: its alpha is the
        // coverage the cell's colour is multiplied with.
        QPainter painter(&canvas);
        const double width = static_cast<double>(cellWidthPx) / scale;
        const double height = static_cast<double>(cellHeightPx) / scale;
        painter.scale(scale, scale);
        if (box) {
            painter.setRenderHint(QPainter::Antialiasing, false);
            drawBoxCharacter(codePoint, painter, Qt::white, baseThicknessPx, 0, 0, width, height, scale);
        } else {
            drawBlockElementRects(painter, *blockRects, Qt::white, 0, 0, width, height, scale, antiAlias);
        }
    }
    GlyphAtlas& atlas = glyphs_->grayscale();
    const int sizeBefore = atlas.size();
    const auto region = atlas.allocate(cellWidthPx, cellHeightPx);
    if (!region)
        return std::nullopt;
    if (atlas.size() != sizeBefore || atlas.didReset())
        atlasReset();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(cellWidthPx * cellHeightPx * 4));
    for (int y = 0; y < canvas.height(); ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * cellWidthPx * 4, canvas.constScanLine(y),
            static_cast<std::size_t>(cellWidthPx) * 4);
    atlas.upload(pixels, cellWidthPx, cellHeightPx, *region);
    const CustomGlyphEntry entry { *region, QSizeF(static_cast<double>(cellWidthPx), static_cast<double>(cellHeightPx)) };
    glyphs_->customGlyphs.emplace(key, entry);
    return entry;
}

} // namespace Marrowick
