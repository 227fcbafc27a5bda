/*
 * Decides which fonts need their glyphs drawn from coverage bitmaps, and makes, caches and paints
 * those bitmaps. Both prepare and draw go through entry, which rasterizes a glyph on its first use
 * for a given font key, colour and scale. The caller's font keys index the per-font answers and
 * form part of each image's key, so a key must keep naming the same font until clear is called.
 */
#include "Marrowick/View/CoverageGlyphs.h"

#include "Marrowick/View/Gpu/GlyphKey.h"
#include "Marrowick/View/Gpu/GlyphRasterizer.h"

#include <QHash>
#include <QPainter>

#include <cmath>

namespace Marrowick {

bool CoverageGlyphs::blendsGammaCorrected(const QRawFont& font)
{
    // Returns before the cache, so a "no" given here is not remembered for the face. The cached
    // answers are shared by all instances and outlive clear().
    if (!font.isValid() || GlyphRasterizer::drawsBoxes(font))
        return false;
    // Asked once per face: the table is copied out of the font.
    static QHash<QString, bool> known;
    const QString face = font.familyName() + u'\n' + font.styleName();
    if (const auto found = known.constFind(face); found != known.cend())
        return *found;
    const bool cff = !font.fontTable("CFF ").isEmpty() || !font.fontTable("CFF2").isEmpty();
    known.insert(face, cff);
    return cff;
}

std::size_t CoverageGlyphs::KeyHash::operator()(const Key& key) const noexcept
{
    return hashCombine(hashCombine(std::hash<std::uint64_t> {}(key.glyph), key.color), std::hash<double> {}(key.scale));
}

bool CoverageGlyphs::drawsFont(std::uint32_t fontKey, const QRawFont& font)
{
    // The key is a plain index: key 3 on an empty vector makes four entries of -1, of which only
    // the last is then resolved.
    if (fontKey >= fonts_.size())
        fonts_.resize(fontKey + 1, -1);
    if (fonts_[fontKey] < 0)
        fonts_[fontKey] = blendsGammaCorrected(font) ? 1 : 0;
    return fonts_[fontKey] == 1;
}

void CoverageGlyphs::clear()
{
    images_.clear();
    fonts_.clear();
}

// The reference holds until the images are next cleared, which a later call may do when the cache
// is full, so use it before asking for another glyph.
const CoverageGlyphs::Entry& CoverageGlyphs::entry(
    const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph, const QColor& color, double scale)
{
    // Font key in the high half, glyph in the low: font 2 and glyph 65 give 8589934657. The colour
    // includes its alpha.
    const Key key { static_cast<std::uint64_t>(fontKey) << 32 | glyph, color.rgba(), scale };
    auto found = images_.find(key);
    if (found == images_.end()) {
        if (images_.size() >= maxImages)
            images_.clear();
        Entry entry;
        // The coverage the GL path puts in its atlas: the font at the device pixels' size.
        QRawFont sized = font;
        if (scale != 1)
            sized.setPixelSize(font.pixelSize() * scale);
        if (const auto bitmap = GlyphRasterizer {}.rasterize(glyph, sized)) {
            QImage image(bitmap->width, bitmap->height, QImage::Format_ARGB32_Premultiplied);
            const QRgb premultiplied = qPremultiply(color.rgba());
            for (int y = 0; y < bitmap->height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < bitmap->width; ++x) {
                    const int coverage = bitmap->pixels[(static_cast<std::size_t>(y) * bitmap->width + x) * 4 + 3];
                    // Rounds to nearest: channel 200 at coverage 128 gives 25727 / 255 = 100.
                    // Scaling alpha along with the colours keeps the pixel premultiplied.
                    const auto part = [&](int channel) { return (channel * coverage + 127) / 255; };
                    line[x] = qRgba(part(qRed(premultiplied)), part(qGreen(premultiplied)), part(qBlue(premultiplied)),
                        part(qAlpha(premultiplied)));
                }
            }
            image.setDevicePixelRatio(scale);
            entry = Entry { std::move(image), bitmap->bearing };
        }
        // A glyph without a bitmap is stored too, with a null image, so it is not rasterized again
        // at each draw.
        found = images_.emplace(key, std::move(entry)).first;
    }
    return found->second;
}

void CoverageGlyphs::prepare(const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph, const QColor& color, double scale)
{
    entry(font, fontKey, glyph, color, scale);
}

void CoverageGlyphs::draw(QPainter& painter, const QRawFont& font, std::uint32_t fontKey, std::uint32_t glyph,
    QPointF origin, const QColor& color, double scale)
{
    const Entry& entry = this->entry(font, fontKey, glyph, color, scale);
    if (entry.image.isNull())
        return;
    // The bitmap's lower-left corner sits at its bearing from the origin, y up.
    const double left = std::round(origin.x() * scale) + entry.bearing.x();
    // Rounding the origin puts bitmap pixels on whole device pixels. With y 10.3, scale 2, bearing
    // -2 and height 12, the top is 21 + 2 - 12 = 11, which is 5.5 in painter units.
    const double top = std::round(origin.y() * scale) - entry.bearing.y() - entry.image.height();
    painter.drawImage(QPointF(left / scale, top / scale), entry.image);
}

} // namespace Marrowick
