#include "Marrowick/View/Gpu/GlyphRasterizer.h"

#include <QGlyphRun>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Marrowick {

namespace {

// A font whose glyphs may draw their own colours: colour bitmaps or colour layers.
bool hasColorGlyphs(const QRawFont& font)
{
    if (GlyphRasterizer::drawsBoxes(font))
        return false;
    // Asked once per face: the table is copied out of the font.
    static QHash<QString, bool> known;
    const QString face = font.familyName() + u'\n' + font.styleName();
    const auto found = known.constFind(face);
    if (found != known.cend())
        return *found;
    const bool color = !font.fontTable("CBLC").isEmpty() || !font.fontTable("COLR").isEmpty();
    known.insert(face, color);
    return color;
}

// The glyph drawn in the pen's colour into a transparent image whose lower-left pixel is the
// floor corner of the glyph's box (in stretched, scaled pixels).
QImage drawGlyph(std::uint32_t glyph, const QRawFont& font, QSize size, QPointF origin, const QColor& pen, int stretch,
    double scale)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setPen(pen);
    painter.scale(stretch * scale, scale);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes({ glyph });
    run.setPositions({ QPointF(-origin.x() / (stretch * scale), (size.height() + origin.y()) / scale) });
    painter.drawGlyphRun(QPointF(0, 0), run);
    return image;
}

// The glyph's coverage at the font's own size, when it fills exactly the box its bounds give:
// white, each byte of a pixel its coverage. None otherwise (the painter draws it then).
std::optional<GlyphBitmap> coverage(std::uint32_t glyph, const QRawFont& font, QSize size, QPointF origin)
{
    QImage alpha = font.alphaMapForGlyph(glyph, QRawFont::PixelAntialiasing);
    if (alpha.size() != size)
        return std::nullopt;
    if (alpha.format() != QImage::Format_Alpha8 && alpha.format() != QImage::Format_Grayscale8)
        alpha = alpha.convertToFormat(QImage::Format_Alpha8);
    if (alpha.isNull())
        return std::nullopt;
    GlyphBitmap bitmap;
    bitmap.width = size.width();
    bitmap.height = size.height();
    bitmap.bearing = origin;
    bitmap.pixels.resize(static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
    std::uint8_t* out = bitmap.pixels.data();
    for (int y = 0; y < bitmap.height; ++y) {
        const std::uint8_t* line = alpha.constScanLine(y);
        for (int x = 0; x < bitmap.width; ++x, out += 4)
            std::memset(out, line[x], 4);
    }
    return bitmap;
}

} // namespace

bool GlyphRasterizer::drawsBoxes(const QRawFont& font)
{
    return font.isValid() && !(font.pixelSize() > 0);
}

std::optional<GlyphBitmap> GlyphRasterizer::rasterize(std::uint32_t glyph, const QRawFont& font, int stretch, double scale) const
{
    if (!font.isValid() || stretch < 1 || stretch > 4 || !(scale > 0) || scale > 16)
        return std::nullopt;
    // Qt's rectangle is y down from the baseline; the bitmap's bearing is y up.
    const QRectF unscaled = font.boundingRect(glyph);
    const QRectF bounds(unscaled.topLeft() * scale, unscaled.size() * scale);
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return std::nullopt;
    const double minX = bounds.left() * stretch;
    const double minY = -bounds.bottom();
    // A stretched or scaled glyph is drawn from its unhinted outline, which can reach a pixel past
    // the hinted box.
    const int margin = stretch > 1 || scale != 1 ? 1 : 0;
    const double originX = std::floor(minX) - margin;
    const double originY = std::floor(minY) - margin;
    const int width = static_cast<int>(std::ceil(minX + bounds.width() * stretch) - originX) + margin;
    const int height = static_cast<int>(std::ceil(minY + bounds.height()) - originY) + margin;
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return std::nullopt;

    const QSize size(width, height);
    const QPointF origin(originX, originY);
    // A text glyph at its own size is the font's coverage as it is: taken straight from the
    // font, without a painter and its glyph cache (a painter costs more than the glyph).
    if (stretch == 1 && scale == 1 && !hasColorGlyphs(font) && !drawsBoxes(font)) {
        if (auto bitmap = coverage(glyph, font, size, origin))
            return bitmap;
    }
    const QImage image = drawGlyph(glyph, font, size, origin, Qt::white, stretch, scale);
    if (image.isNull())
        return std::nullopt;

    GlyphBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bearing = origin;
    bitmap.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap.pixels.data() + static_cast<std::size_t>(y) * width * 4, image.constScanLine(y),
            static_cast<std::size_t>(width) * 4);
    for (std::size_t i = 0; i < bitmap.pixels.size(); i += 4) {
        if (bitmap.pixels[i] != bitmap.pixels[i + 1] || bitmap.pixels[i] != bitmap.pixels[i + 2]) {
            bitmap.isColor = true;
            break;
        }
    }
    // A colour glyph in greys only (a silhouette on a grey tile) looks like a text glyph in white;
    // drawn with a black pen it keeps its own colours, where a text glyph turns black.
    if (!bitmap.isColor && hasColorGlyphs(font)) {
        const QImage dark = drawGlyph(glyph, font, size, origin, Qt::black, stretch, scale);
        for (int y = 0; y < dark.height() && !bitmap.isColor; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(dark.constScanLine(y));
            bitmap.isColor = std::any_of(line, line + dark.width(), [](QRgb pixel) { return (pixel & 0xFFFFFF) != 0; });
        }
    }
    return bitmap;
}

} // namespace Marrowick
