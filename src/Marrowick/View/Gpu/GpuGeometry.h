#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/UnderlineStyle.h"
#include "Marrowick/View/Gpu/GpuRecords.h"

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace Marrowick {

// The shared geometry of the GPU records: colour conversion, the double-width and double-height
// transform, clipping, quads and decorations. All positions are drawable pixels, y up.
namespace GpuGeometry {

using RenderMode = BufferLine::RenderLineMode;

struct FloatRect {
    Float2 min {};
    Float2 max {};
    friend bool operator==(const FloatRect&, const FloatRect&) = default;
};

// An sRGB colour as four floats, alpha included.
Float4 simdColor(const QColor& color);

// `single` leaves the rectangle; `doubleWidth` doubles the x edges; `doubledTop` and `doubledDown`
// also map each y edge to 2 (y - anchor) + anchor. The result is normalised.
FloatRect renderModeRect(RenderMode mode, double minX, double minY, double maxX, double maxY, double anchorY);

// The rectangle cut to the clip; none when nothing is left (touching edges are empty). With
// `noClip` the rectangle is returned unchanged.
std::optional<FloatRect> clipRect(const FloatRect& rect, const FloatRect& clip, bool noClip);

struct TexturedRect {
    FloatRect quad;
    FloatRect texture;
};
// The same for a textured quad: clipped corners keep the texture coordinates of what is left.
std::optional<TexturedRect> clipTextCell(const TexturedRect& cell, const FloatRect& clip, bool noClip);

// Six corners of a quad: (x0, y0), (x1, y0), (x0, y1) and (x1, y0), (x1, y1), (x0, y1).
void appendQuad(std::vector<ColorVertex>& into, const FloatRect& quad, const Float4& color);
void appendQuad(std::vector<GlyphVertex>& into, const TexturedRect& quad, const Float4& color);

// An image (or its part `texRect`, normalised) over a rectangle in points, scaled to pixels, moved
// for the render mode and clipped; none when nothing shows.
std::optional<ImageDraw> imageDraw(GpuTextureId texture, RenderMode mode, const FloatRect& clip, bool noClip,
    const QRectF& rect, const QRectF& texRect, double anchorY, double scale);

// Underline or strikethrough rectangles from minX to maxX about the centre line, all in pixels.
void appendDecorationCells(UnderlineStyle style, RenderMode mode, const FloatRect& clip, bool noClip,
    std::vector<ColorCell>& into, double minX, double maxX, double centerY, double thickness, const Float4& color,
    double scale, double anchorY);

// The image's size scaled to fit the rectangle, centred in it; the rectangle itself when either
// has no area.
QRectF aspectFitRect(const QSizeF& imageSize, const QRectF& rect);

} // namespace GpuGeometry

} // namespace Marrowick
