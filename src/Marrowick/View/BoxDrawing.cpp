/*
 * Paints one box-drawing character through QPainter. drawBoxCharacter turns the cell's size into
 * whole device pixels, has boxGlyphGeometry work out the shapes on that grid, then hands
 * rectangles, arc and diagonals to one helper each. The shapes stay in device pixels until a
 * helper maps them to the painter's units, dividing by the scale held in the BoxDrawContext they
 * share.
 */
#include "Marrowick/View/BoxDrawing.h"

#include "Marrowick/View/BoxGlyphGeometry.h"

#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRegion>

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// Far beyond any real cell; keeps the pixel arithmetic inside its integer types.
constexpr double maxCellPx = double(1 << 20);

// The routine's working record: where the cell's pixel grid lies in the painter's units.
struct BoxDrawContext {
    QPainter* context = nullptr;
    qreal originX = 0; // the cell's top-left corner
    qreal originY = 0;
    int64_t widthPx = 1;
    int64_t heightPx = 1;
    qreal scale = 1;
    qreal width = 0;
    qreal height = 0;
    int64_t minThicknessPx = 1;

    // Bounds are half-open, as in PixelRect: x0 = 4 and x1 = 6 at scale 2 give a rectangle 1 unit
    // wide, starting 2 units right of originX.
    QRectF pixelRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1) const
    {
        return QRectF(originX + qreal(x0) / scale, originY + qreal(y0) / scale, qreal(x1 - x0) / scale,
            qreal(y1 - y0) / scale);
    }

    QPointF pixelPoint(double px, double py) const { return QPointF(originX + px / scale, originY + py / scale); }
};

void fillRects(const BoxDrawContext& cell, const std::vector<BoxGlyphGeometry::PixelRect>& rects, const QColor& color)
{
    // Arms overlap where they meet; filling their union once keeps a translucent colour even.
    QRegion region;
    for (const auto& r : rects)
        region += QRect(int(r.x0), int(r.y0), int(r.x1 - r.x0), int(r.y1 - r.y0));
    // The region's rectangles don't overlap. The far edge is left + width because QRect::right()
    // is one pixel less.
    for (const QRect& r : region)
        cell.context->fillRect(cell.pixelRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), color);
}

void fillArc(const BoxDrawContext& cell, const BoxGlyphGeometry::Arc& arc, const QColor& color)
{
    QPainter& painter = *cell.context;
    painter.save();
    // Pixel units with y downwards, origin at the cell's top-left corner.
    painter.translate(cell.originX, cell.originY);
    // After this, one unit is one device pixel, so the arc's numbers go in unconverted.
    painter.scale(1.0 / cell.scale, 1.0 / cell.scale);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF clip(QPointF(arc.clipX0, arc.clipY0), QPointF(arc.clipX1, arc.clipY1));
    painter.setClipRect(clip, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);

    const QPointF center(arc.centerX, arc.centerY);
    const double outer = arc.radius + arc.halfThickness;
    const double inner = arc.radius - arc.halfThickness;
    QPainterPath path;
    path.addEllipse(center, outer, outer);
    // Under the odd-even rule the inner ellipse becomes a hole: radius 3 and halfThickness 1 fill
    // the band from 2 to 4. At an inner radius of zero or less there is no hole to cut.
    if (inner > 0) {
        path.addEllipse(center, inner, inner);
        path.setFillRule(Qt::OddEvenFill);
    } else {
        path.setFillRule(Qt::WindingFill);
    }
    painter.fillPath(path, color);
    painter.restore();
}

void strokeDiagonal(const BoxDrawContext& cell, const BoxGlyphGeometry::Diagonal& diagonal, const QColor& color)
{
    QPainter& painter = *cell.context;
    painter.save();
    // The stroke's ends lie beyond the corners so neighbouring diagonals meet; the clip keeps its
    // anti-aliased fringe out of the neighbouring cells, which may be redrawn on their own.
    painter.setClipRect(cell.pixelRect(0, 0, cell.widthPx, cell.heightPx),
        painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    painter.setPen(QPen(color, diagonal.lineWidth / cell.scale, Qt::SolidLine, Qt::FlatCap));
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawLine(QLineF(cell.pixelPoint(diagonal.x0, diagonal.y0), cell.pixelPoint(diagonal.x1, diagonal.y1)));
    painter.restore();
}

} // namespace

int64_t boxDrawingBaseThicknessPx(qreal underlineThickness, qreal scale)
{
    // An underline of 1 at scale 2 gives round(2.7) = 3 against 2 from the scale, so the result is
    // 3. A NaN or infinite candidate is skipped, and with neither usable the result is 1.
    const double fromFont = std::round(underlineThickness * scale * 1.35);
    const double fromScale = std::round(scale);
    double best = 1.0;
    if (std::isfinite(fromScale))
        best = std::max(best, std::min(fromScale, maxCellPx));
    if (std::isfinite(fromFont))
        best = std::max(best, std::min(fromFont, maxCellPx));
    return int64_t(best);
}

void drawBoxCharacter(uint32_t codePoint, QPainter& context, const QColor& color, int64_t baseThicknessPx, qreal x,
    qreal y, qreal width, qreal height, qreal scale)
{
    if (codePoint < 0x2500 || codePoint > 0x257F)
        return;
    const double scaledWidth = std::round(width * scale);
    const double scaledHeight = std::round(height * scale);
    // The negated comparisons also reject NaN, which fails every ordering test. The size limit has
    // to hold before the casts below, as converting an out-of-range double to an integer is
    // undefined.
    if (!(scale > 0) || !std::isfinite(scale) || !std::isfinite(x) || !std::isfinite(y)
        || !(std::abs(scaledWidth) <= maxCellPx) || !(std::abs(scaledHeight) <= maxCellPx))
        return;

    BoxDrawContext cell;
    cell.context = &context;
    cell.originX = x;
    cell.originY = y;
    // A width of 9 at scale 1.5 is 13.5 and rounds to 14 pixels; zero and negative sizes become 1.
    cell.widthPx = std::max<int64_t>(1, int64_t(scaledWidth));
    cell.heightPx = std::max<int64_t>(1, int64_t(scaledHeight));
    cell.scale = scale;
    cell.width = width;
    cell.height = height;
    cell.minThicknessPx = std::max<int64_t>(1, int64_t(std::min(std::round(scale), maxCellPx)));

    const BoxGlyphGeometry geometry
        = boxGlyphGeometry(codePoint, cell.widthPx, cell.heightPx, baseThicknessPx, cell.minThicknessPx);

    context.save();
    context.setPen(color);
    context.setBrush(color);
    fillRects(cell, geometry.rects, color);
    if (geometry.arc)
        fillArc(cell, *geometry.arc, color);
    for (const auto& diagonal : geometry.diagonals)
        strokeDiagonal(cell, diagonal, color);
    context.restore();
}

} // namespace Marrowick
