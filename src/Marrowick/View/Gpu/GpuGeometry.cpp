/*
 * Turns rectangles, pictures and underlines into the records the GPU pipelines draw. Coordinates
 * are placed for the row's render mode in double, narrowed to float and then cut against the clip.
 * Pictures pass through renderModeRect, clipTextCell and appendQuad in that order, decorations
 * through renderModeRect and clipRect. No state is kept between calls.
 */
#include "Marrowick/View/Gpu/GpuGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Marrowick::GpuGeometry {

Float4 simdColor(const QColor& color)
{
    // Other colour models are converted once here. An invalid colour stays as it is and comes out
    // opaque black.
    const QColor rgb = color.spec() == QColor::Rgb || !color.isValid() ? color : color.toRgb();
    return { static_cast<float>(rgb.redF()), static_cast<float>(rgb.greenF()), static_cast<float>(rgb.blueF()),
        static_cast<float>(rgb.isValid() ? rgb.alphaF() : 1.0) };
}

FloatRect renderModeRect(RenderMode mode, double minX, double minY, double maxX, double maxY, double anchorY)
{
    switch (mode) {
    case RenderMode::single:
        break;
    case RenderMode::doubleWidth:
        minX *= 2;
        maxX *= 2;
        break;
    case RenderMode::doubledTop:
    case RenderMode::doubledDown:
        minX *= 2;
        maxX *= 2;
        // Heights double about anchorY, which stays put: with an anchor of 10, 5 to 15 becomes 0
        // to 20. Both halves get the same full-size rectangle, so the anchor and clip passed in
        // decide which part shows.
        minY = 2 * (minY - anchorY) + anchorY;
        maxY = 2 * (maxY - anchorY) + anchorY;
        break;
    }
    return FloatRect { { static_cast<float>(std::min(minX, maxX)), static_cast<float>(std::min(minY, maxY)) },
        { static_cast<float>(std::max(minX, maxX)), static_cast<float>(std::max(minY, maxY)) } };
}

std::optional<FloatRect> clipRect(const FloatRect& rect, const FloatRect& clip, bool noClip)
{
    if (noClip)
        return rect;
    const FloatRect cut { { std::max(rect.min[0], clip.min[0]), std::max(rect.min[1], clip.min[1]) },
        { std::min(rect.max[0], clip.max[0]), std::min(rect.max[1], clip.max[1]) } };
    // Rectangles that merely share an edge leave no area and are dropped; the negated tests also
    // drop a NaN side of rect.
    if (!(cut.max[0] > cut.min[0]) || !(cut.max[1] > cut.min[1]))
        return std::nullopt;
    return cut;
}

std::optional<TexturedRect> clipTextCell(const TexturedRect& cell, const FloatRect& clip, bool noClip)
{
    if (noClip)
        return cell;
    const FloatRect& q = cell.quad;
    const float w = q.max[0] - q.min[0];
    const float h = q.max[1] - q.min[1];
    if (!(w > 0) || !(h > 0))
        return std::nullopt;
    const auto cut = clipRect(q, clip, false);
    if (!cut)
        return std::nullopt;
    const FloatRect& t = cell.texture;
    // Texture coordinates are cut in proportion to the quad, so a clipped glyph is cropped, not
    // squeezed: a quad from 0 to 10 over texture 20 to 30, cut at 4, starts at 24. The size check
    // above keeps the divisors from being zero.
    const auto s = [&](float x) { return t.min[0] + (x - q.min[0]) / w * (t.max[0] - t.min[0]); };
    const auto v = [&](float y) { return t.min[1] + (y - q.min[1]) / h * (t.max[1] - t.min[1]); };
    return TexturedRect { *cut, FloatRect { { s(cut->min[0]), v(cut->min[1]) }, { s(cut->max[0]), v(cut->max[1]) } } };
}

void appendQuad(std::vector<ColorVertex>& into, const FloatRect& q, const Float4& color)
{
    const float x0 = q.min[0], y0 = q.min[1], x1 = q.max[0], y1 = q.max[1];
    // Two triangles sharing the diagonal from (x1, y0) to (x0, y1), both wound the same way.
    for (const Float2& p : { Float2 { x0, y0 }, Float2 { x1, y0 }, Float2 { x0, y1 }, Float2 { x1, y0 }, Float2 { x1, y1 },
             Float2 { x0, y1 } })
        into.push_back(ColorVertex { p, {}, color });
}

void appendQuad(std::vector<GlyphVertex>& into, const TexturedRect& quad, const Float4& color)
{
    const FloatRect& q = quad.quad;
    const FloatRect& t = quad.texture;
    const std::array<std::pair<Float2, Float2>, 6> corners { {
        { { q.min[0], q.min[1] }, { t.min[0], t.min[1] } },
        { { q.max[0], q.min[1] }, { t.max[0], t.min[1] } },
        { { q.min[0], q.max[1] }, { t.min[0], t.max[1] } },
        { { q.max[0], q.min[1] }, { t.max[0], t.min[1] } },
        { { q.max[0], q.max[1] }, { t.max[0], t.max[1] } },
        { { q.min[0], q.max[1] }, { t.min[0], t.max[1] } },
    } };
    for (const auto& [position, texCoord] : corners)
        into.push_back(GlyphVertex { position, texCoord, color });
}

std::optional<ImageDraw> imageDraw(GpuTextureId texture, RenderMode mode, const FloatRect& clip, bool noClip,
    const QRectF& rect, const QRectF& texRect, double anchorY, double scale)
{
    // The scale applies to rect alone; anchorY must already be in scaled units.
    const FloatRect quad = renderModeRect(
        mode, rect.left() * scale, rect.top() * scale, rect.right() * scale, rect.bottom() * scale, anchorY);
    const TexturedRect textured { quad,
        FloatRect { { static_cast<float>(texRect.left()), static_cast<float>(texRect.top()) },
            { static_cast<float>(texRect.right()), static_cast<float>(texRect.bottom()) } } };
    const auto cut = clipTextCell(textured, clip, noClip);
    if (!cut)
        return std::nullopt;
    ImageDraw draw;
    draw.texture = texture;
    appendQuad(draw.vertices, *cut, Float4 { 1, 1, 1, 1 });
    return draw;
}

void appendDecorationCells(UnderlineStyle style, RenderMode mode, const FloatRect& clip, bool noClip,
    std::vector<ColorCell>& into, double minX, double maxX, double centerY, double thickness, const Float4& color,
    double scale, double anchorY)
{
    const double t = thickness / 2;
    // Dots, dashes and waves get no finer than scale allows: thickness 1 at scale 2 gives m 2 and
    // bigM 4, while the line itself stays 1 high.
    const double m = std::max(thickness, scale);
    const double bigM = std::max(2 * thickness, 2 * scale);
    const auto add = [&](double x0, double y0, double x1, double y1) {
        const auto cut = clipRect(renderModeRect(mode, x0, y0, x1, y1, anchorY), clip, noClip);
        // Without clipping, clipRect passes empty rectangles through, so they are tested here.
        if (!cut || !(cut->max[0] > cut->min[0]) || !(cut->max[1] > cut->min[1]))
            return;
        into.push_back(ColorCell { cut->min, { cut->max[0] - cut->min[0], cut->max[1] - cut->min[1] }, color });
    };
    switch (style) {
    case UnderlineStyle::none:
        return;
    case UnderlineStyle::curly: {
        const double wavelength = std::max(4 * thickness, 4 * scale);
        // A step of at least a pixel keeps the loop finite whatever the thickness.
        const double step = std::max(m, 1e-3);
        for (double x = minX; x < maxX;) {
            const double e = std::min(x + step, maxX);
            // The wave is 4 m long and a step is normally m, so the centres run through 0, +m, 0,
            // -m in flat pieces. The phase counts from minX, so each call starts on the centre
            // line.
            const double c = centerY + m * std::sin(2 * std::numbers::pi * (x - minX) / wavelength);
            add(x, c - t, e, c + t);
            x = e;
        }
        return;
    }
    case UnderlineStyle::dotted:
    case UnderlineStyle::dashed: {
        const double length = style == UnderlineStyle::dotted ? m : bigM;
        // With m 2, dots are 2 long every 6 and dashes 4 long every 8.
        const double period = style == UnderlineStyle::dotted ? 3 * m : 2 * bigM;
        // A period of zero would never move x forward.
        if (!(period > 0))
            return;
        for (double x = minX; x < maxX; x += period)
            add(x, centerY - t, std::min(x + length, maxX), centerY + t);
        return;
    }
    default:
        add(minX, centerY - t, maxX, centerY + t);
        return;
    }
}

QRectF aspectFitRect(const QSizeF& imageSize, const QRectF& rect)
{
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return rect;
    // The smaller ratio fits both sides: 200 by 100 into 100 by 100 gives 0.5, so 100 by 50 with
    // 25 left above and below. Small images are enlarged too.
    const double factor = std::min(rect.height() / imageSize.height(), rect.width() / imageSize.width());
    const QSizeF size = imageSize * factor;
    return QRectF(rect.x() + (rect.width() - size.width()) / 2, rect.y() + (rect.height() - size.height()) / 2,
        size.width(), size.height());
}

} // namespace Marrowick::GpuGeometry
