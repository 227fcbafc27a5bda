#include "Marrowick/View/Gpu/GlyphRasterizer.h"

#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QRawFont>

#include <cmath>
#include <cstring>

namespace Marrowick {

std::optional<GlyphBitmap> GlyphRasterizer::rasterize(std::uint32_t glyph, const QRawFont& font) const
{
    if (!font.isValid())
        return std::nullopt;
    // Qt's rectangle is y down from the baseline; the bitmap's bearing is y up.
    const QRectF bounds = font.boundingRect(glyph);
    if (!(bounds.width() > 0) || !(bounds.height() > 0))
        return std::nullopt;
    const double minX = bounds.left();
    const double minY = -bounds.bottom();
    const double originX = std::floor(minX);
    const double originY = std::floor(minY);
    const int width = static_cast<int>(std::ceil(minX + bounds.width()) - originX);
    const int height = static_cast<int>(std::ceil(minY + bounds.height()) - originY);
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return std::nullopt;

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.setPen(Qt::white);
        QGlyphRun run;
        run.setRawFont(font);
        run.setGlyphIndexes({ glyph });
        // The floor corner of the glyph's box lands on the bitmap's lower-left pixel.
        run.setPositions({ QPointF(-originX, height + originY) });
        painter.drawGlyphRun(QPointF(0, 0), run);
    }

    GlyphBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bearing = QPointF(originX, originY);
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
    return bitmap;
}

} // namespace Marrowick
