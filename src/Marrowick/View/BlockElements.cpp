/*
 * Draws the block elements as filled rectangles computed from the cell's box, without a font. A
 * constant table gives each code point one to three rectangles in eighths of the box. These are
 * scaled to the cell and, without anti-aliasing, widened to whole device pixels. Drawing then goes
 * through the alpha levels one by one, merging the snapped rectangles of a level into a region
 * before filling it.
 */
#include "Marrowick/View/BlockElements.h"

#include <QColor>
#include <QPainter>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace Marrowick {

namespace {

constexpr BlockElementRect full(uint8_t x0, uint8_t x1, uint8_t y0, uint8_t y1)
{
    return {x0, x1, y0, y1, BlockAlpha::full};
}

constexpr BlockElementRect shade(BlockAlpha alpha)
{
    return {0, 8, 0, 8, alpha};
}

// The array has a fixed size so that the whole table can be a compile-time constant. Slots from
// `count` on hold empty default rectangles and must not be handed out.
struct BlockEntry {
    std::array<BlockElementRect, 3> rects;
    std::size_t count;
};

constexpr BlockEntry one(BlockElementRect a)
{
    return {{a}, 1};
}

constexpr BlockEntry two(BlockElementRect a, BlockElementRect b)
{
    return {{a, b}, 2};
}

constexpr BlockEntry three(BlockElementRect a, BlockElementRect b, BlockElementRect c)
{
    return {{a, b, c}, 3};
}

// Indexed by code point - U+2580.
constexpr std::array<BlockEntry, 32> blockTable = {
    one(full(0, 8, 0, 4)), // ▀ upper half
    one(full(0, 8, 7, 8)), // ▁ lower one eighth
    one(full(0, 8, 6, 8)),
    one(full(0, 8, 5, 8)),
    one(full(0, 8, 4, 8)), // ▄ lower half
    one(full(0, 8, 3, 8)),
    one(full(0, 8, 2, 8)),
    one(full(0, 8, 1, 8)),
    one(full(0, 8, 0, 8)), // █ full block
    one(full(0, 7, 0, 8)), // ▉ left seven eighths
    one(full(0, 6, 0, 8)),
    one(full(0, 5, 0, 8)),
    one(full(0, 4, 0, 8)), // ▌ left half
    one(full(0, 3, 0, 8)),
    one(full(0, 2, 0, 8)),
    one(full(0, 1, 0, 8)), // ▏ left one eighth
    one(full(4, 8, 0, 8)), // ▐ right half
    one(shade(BlockAlpha::light)), // ░
    one(shade(BlockAlpha::medium)), // ▒
    one(shade(BlockAlpha::dark)), // ▓
    one(full(0, 8, 0, 1)), // ▔ upper one eighth
    one(full(7, 8, 0, 8)), // ▕ right one eighth
    one(full(0, 4, 4, 8)), // ▖ quadrant lower left
    one(full(4, 8, 4, 8)), // ▗ quadrant lower right
    one(full(0, 4, 0, 4)), // ▘ quadrant upper left
    three(full(0, 4, 0, 4), full(0, 4, 4, 8), full(4, 8, 4, 8)), // ▙
    two(full(0, 4, 0, 4), full(4, 8, 4, 8)), // ▚
    three(full(0, 4, 0, 4), full(4, 8, 0, 4), full(0, 4, 4, 8)), // ▛
    three(full(0, 4, 0, 4), full(4, 8, 0, 4), full(4, 8, 4, 8)), // ▜
    one(full(4, 8, 0, 4)), // ▝ quadrant upper right
    two(full(4, 8, 0, 4), full(0, 4, 4, 8)), // ▞
    three(full(4, 8, 0, 4), full(0, 4, 4, 8), full(4, 8, 4, 8)), // ▟
};

// Edges that land on a device-pixel boundary up to rounding noise count as on it; otherwise a
// block at a fractional scale can gain a pixel that belongs to its neighbour.
constexpr double gridTolerance = 1e-6;

double snapDown(double v, double scale)
{
    const double px = v * scale;
    const double nearest = std::round(px);
    return (std::abs(px - nearest) < gridTolerance ? nearest : std::floor(px)) / scale;
}

// The counterpart for right and bottom edges: pixel 20.6 goes up to 21, while 20.0000001 stays at
// 20.
double snapUp(double v, double scale)
{
    const double px = v * scale;
    const double nearest = std::round(px);
    return (std::abs(px - nearest) < gridTolerance ? nearest : std::ceil(px)) / scale;
}

// Keeps coordinates small enough to be rounded into the int fields of a QRect. NaN fails both
// comparisons, so it is refused too.
bool withinPixelRange(QPointF p)
{
    constexpr double limit = double(1 << 30);
    return std::abs(p.x()) < limit && std::abs(p.y()) < limit;
}

} // namespace

std::optional<std::span<const BlockElementRect>> blockElementRects(uint32_t codePoint)
{
    if (codePoint < 0x2580 || codePoint > 0x259F)
        return std::nullopt;
    // The span returned below points into this constant table, so it stays valid after the call.
    const BlockEntry& entry = blockTable[codePoint - 0x2580];
    return std::span<const BlockElementRect>(entry.rects.data(), entry.count);
}

QRectF blockElementRectInCell(const BlockElementRect& rect, qreal x, qreal y, qreal width, qreal height, qreal scale,
    bool antiAlias)
{
    const double eighthWidth = width * 0.125;
    const double eighthHeight = height * 0.125;
    double left = x + rect.x0 * eighthWidth;
    double right = x + rect.x1 * eighthWidth;
    double top = y + rect.y0 * eighthHeight;
    double bottom = y + rect.y1 * eighthHeight;
    // A left eighth of a cell 10 wide at x = 0 and scale 1 spans 0 to 1.25 and is widened to 0 to
    // 2. The edges are ordered first because a negative width or height swaps them, and snapping
    // would then go inwards.
    if (!antiAlias && scale > 0 && std::isfinite(scale)) {
        const double minX = std::min(left, right);
        const double maxX = std::max(left, right);
        const double minY = std::min(top, bottom);
        const double maxY = std::max(top, bottom);
        left = snapDown(minX, scale);
        right = snapUp(maxX, scale);
        top = snapDown(minY, scale);
        bottom = snapUp(maxY, scale);
    }
    // Edges still reversed here, as with a negative width and anti-aliasing, give an empty size,
    // which drawing skips.
    return QRectF(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

void drawBlockElementRects(QPainter& context, std::span<const BlockElementRect> rects, const QColor& color, qreal x,
    qreal y, qreal width, qreal height, qreal scale, bool antiAlias)
{
    context.save();
    context.setRenderHint(QPainter::Antialiasing, antiAlias);
    // Must stay the same condition as the snapping in `blockElementRectInCell`: only snapped edges
    // can be turned into whole pixels below.
    const bool onPixelGrid = !antiAlias && scale > 0 && std::isfinite(scale);

    // Each level has its own fill alpha, so only rectangles of the same level may be merged.
    for (BlockAlpha level : {BlockAlpha::full, BlockAlpha::dark, BlockAlpha::medium, BlockAlpha::light}) {
        QColor fill = color;
        // The shade multiplies the colour's own alpha: 0.5 with the dark shade gives 0.375.
        fill.setAlphaF(std::clamp(color.alphaF() * blockAlphaRawValue(level), 0.0, 1.0));
        // Outward snapping can make neighbouring rectangles share a pixel row or column; on the
        // pixel grid their union is filled once so a translucent colour stays even.
        QRegion snapped;
        for (const BlockElementRect& rect : rects) {
            if (rect.alpha != level)
                continue;
            const QRectF area = blockElementRectInCell(rect, x, y, width, height, scale, antiAlias);
            // Written as a negated test so that a NaN size is skipped as well.
            if (!(area.width() > 0) || !(area.height() > 0))
                continue;
            const QPointF topLeft = area.topLeft() * scale;
            const QPointF bottomRight = area.bottomRight() * scale;
            // Areas off the pixel grid or too large for integer pixels are filled directly,
            // without merging.
            if (!onPixelGrid || !withinPixelRange(topLeft) || !withinPixelRange(bottomRight)) {
                context.fillRect(area, fill);
                continue;
            }
            // Rounding removes the noise left by dividing by the scale and multiplying again. The
            // corner constructor of QRect includes its bottom-right pixel, hence the minus one:
            // edges 0 and 5 cover pixels 0 to 4. In a cell 9 pixels wide the left half takes 0 to
            // 4 and the right half 4 to 8, so column 4 is shared.
            snapped += QRect(QPoint(int(std::lround(topLeft.x())), int(std::lround(topLeft.y()))),
                QPoint(int(std::lround(bottomRight.x())) - 1, int(std::lround(bottomRight.y())) - 1));
        }
        // The rectangles of a QRegion do not overlap, so each pixel is filled once per level;
        // dividing by the scale returns to painter units.
        for (const QRect& r : snapped)
            context.fillRect(QRectF(r.x() / scale, r.y() / scale, r.width() / scale, r.height() / scale), fill);
    }
    context.restore();
}

} // namespace Marrowick
