#pragma once

#include "Marrowick/View/BlockElementRect.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <span>

class QColor;
class QPainter;

namespace Marrowick {

// The rectangles of a block element (U+2580 to U+259F); nothing for any other code point.
std::optional<std::span<const BlockElementRect>> blockElementRects(uint32_t codePoint);

// Where one rectangle lies in a character box whose top-left corner is (x, y) and whose size is
// width x height in the painter's units (width covers every cell of a wide character). Without
// anti-aliasing it is widened outwards to whole device pixels (scale device pixels per unit), so
// neighbouring blocks meet without a seam.
QRectF blockElementRectInCell(const BlockElementRect& rect, qreal x, qreal y, qreal width, qreal height, qreal scale,
    bool antiAlias);

// Fills a block element's rectangles with the colour, each at the colour's alpha times its
// BlockAlpha. The painter's state is left as it was.
void drawBlockElementRects(QPainter& context, std::span<const BlockElementRect> rects, const QColor& color, qreal x,
    qreal y, qreal width, qreal height, qreal scale, bool antiAlias);

} // namespace Marrowick
