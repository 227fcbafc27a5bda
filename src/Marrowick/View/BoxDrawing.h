#pragma once

#include <QtGlobal>

#include <cstdint>

class QColor;
class QPainter;

namespace Marrowick {

// Base line thickness of box-drawing characters in device pixels: one point at least, else the
// font's underline thickness made a little bolder (halves round away from zero).
int64_t boxDrawingBaseThicknessPx(qreal underlineThickness, qreal scale);

// Draws one box-drawing character (U+2500 to U+257F) into the cell whose top-left corner is
// (x, y) and whose size is width x height in the painter's units, with scale device pixels per
// unit. Lines and dashes are whole device-pixel rectangles, so callers snap the cell to device
// pixels and turn anti-aliasing off; arcs and diagonals are always anti-aliased. Any other code
// point, or a scale that is not a positive finite number, draws nothing. The painter's state is
// left as it was.
void drawBoxCharacter(uint32_t codePoint, QPainter& context, const QColor& color, int64_t baseThicknessPx, qreal x,
    qreal y, qreal width, qreal height, qreal scale);

} // namespace Marrowick
