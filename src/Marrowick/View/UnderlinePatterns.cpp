/*
 * Turns a list of cell origins into pixmap draws through two levels of cache. draw groups the
 * positions into evenly spaced runs, splits a run's origin into a whole device pixel and a phase,
 * then asks pattern for the mask of that phase and tile for that mask in the wanted colour and
 * pitch. The masks live in patterns_ and each owns its coloured tiles, so dropping a mask drops
 * its tiles too. Both lookups return references into vectors that a later lookup may move or
 * empty, so draw uses them up within one run.
 */
#include "Marrowick/View/UnderlinePatterns.h"

#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Marrowick {

namespace {

constexpr std::size_t maximumPatterns = 32;
// Tiles are a cell wide and a few pixels tall; a screen of many colours keeps them all.
constexpr std::size_t maximumTiles = 512;

} // namespace

// Finds the mask or strokes a new one. A full cache is emptied as a whole and a push may move the
// entries, so the reference holds only until the next call.
UnderlinePatterns::Pattern& UnderlinePatterns::pattern(Kind kind, double cellWidth, double t, double scale,
    QPointF fraction)
{
    for (Pattern& pattern : patterns_) {
        if (pattern.kind == kind && pattern.cellWidth == cellWidth && pattern.thickness == t
            && pattern.scale == scale && pattern.fraction == fraction)
            return pattern;
    }
    if (patterns_.size() >= maximumPatterns)
        patterns_.clear();

    const double a = std::max(1.0, t);
    // Leaves room around the line for the wave's height and the pen: with t 1 and scale 2 it is
    // ceil((1 + 1) x 2) + 2 = 6 pixels, which makes the canvas 13 pixels tall.
    const int margin = static_cast<int>(std::ceil((a + t) * scale)) + 2;
    const int widthPx = static_cast<int>(std::ceil((cellWidth + t) * scale)) + 2 * margin;
    const int heightPx = 2 * margin + 1;
    QImage canvas(widthPx, heightPx, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Translating before scaling keeps the margin and the phase in device pixels, while the
        // line itself is given in units.
        painter.translate(margin + fraction.x(), margin + fraction.y());
        painter.scale(scale, scale);
        QPen pen(Qt::black);
        pen.setWidthF(t);
        switch (kind) {
        case Kind::dotted:
            // Dots of length a, gaps of 2a (pen-width units in Qt).
            pen.setCapStyle(Qt::RoundCap);
            pen.setDashPattern({ a / t, 2 * a / t });
            painter.setPen(pen);
            painter.drawLine(QPointF(0, 0), QPointF(cellWidth, 0));
            break;
        case Kind::dashed: {
            // The pattern counts in pen widths: t 0.5 gives a dash of 2 and the pattern 4, 4,
            // while t 3 gives 6 and 2, 2.
            const double dash = std::max(2.0, 2 * t);
            pen.setCapStyle(Qt::FlatCap);
            pen.setDashPattern({ dash / t, dash / t });
            painter.setPen(pen);
            painter.drawLine(QPointF(0, 0), QPointF(cellWidth, 0));
            break;
        }
        case Kind::curly: {
            const double period = std::max(4.0, 4 * t);
            QPainterPath path;
            path.moveTo(0, 0);
            // The period is 4a, so the samples fall on zero, crest, zero and trough, joined by
            // straight pieces. The minus sign puts the first crest above the line, as y grows
            // downwards.
            for (double x = 0; x <= cellWidth; x += a)
                path.lineTo(x, -std::sin(x / period * 2 * std::numbers::pi) * a);
            // Butt ends: the wave stops at the cell's edge, not half a pen width past it.
            pen.setCapStyle(Qt::FlatCap);
            painter.setPen(pen);
            painter.drawPath(path);
            break;
        }
        }
    }
    // Cropped to the line, so laying it down touches as few pixels as possible.
    QRect box;
    for (int y = 0; y < heightPx; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(canvas.constScanLine(y));
        for (int x = 0; x < widthPx; ++x) {
            if (qAlpha(line[x]) != 0)
                box |= QRect(x, y, 1, 1);
        }
    }
    patterns_.push_back(
        Pattern { kind, cellWidth, t, scale, fraction, box.topLeft() - QPoint(margin, margin), canvas.copy(box), {} });
    return patterns_.back();
}

const QPixmap& UnderlinePatterns::tile(Pattern& pattern, const QColor& color, int pitch)
{
    const QRgb key = color.rgba();
    for (const Tile& tile : pattern.tiles) {
        if (tile.color == key && tile.pitch == pitch)
            return tile.pixmap;
    }
    // Tiles are in order of creation, so the older half goes and the recent ones survive.
    if (pattern.tiles.size() >= maximumTiles)
        pattern.tiles.erase(pattern.tiles.begin(), pattern.tiles.begin() + maximumTiles / 2);

    // On a tile of one pitch, what sticks out of one cell lands at the edge of its neighbour's.
    QImage image(pitch > 0 ? pitch : pattern.mask.width(), pattern.mask.height(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        if (pitch > 0) {
            // With pitch 10 and a mask over columns -1 to 10, the copy shifted by 10 puts column
            // -1 at 9, and the one shifted by -10 puts column 10 at 0.
            for (const int shift : { -pitch, 0, pitch })
                painter.drawImage(pattern.topLeft.x() + shift, 0, pattern.mask);
        } else {
            painter.drawImage(0, 0, pattern.mask);
        }
        // SourceIn keeps the mask's coverage and replaces its black, so one mask serves many
        // colours.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap pixmap = QPixmap::fromImage(image);
    pixmap.setDevicePixelRatio(pattern.scale);
    pattern.tiles.push_back(Tile { key, pitch, std::move(pixmap) });
    return pattern.tiles.back().pixmap;
}

void UnderlinePatterns::draw(QPainter& painter, Kind kind, std::span<const QPointF> positions, double offset,
    double cellWidth, double t, const QColor& color, double scale)
{
    // Written as negations so that NaN is turned away too.
    if (!(scale > 0) || !(t > 0) || !(cellWidth > 0))
        return;
    std::size_t first = 0;
    while (first < positions.size()) {
        // Cells a whole number of device pixels apart on one line take one tiled fill.
        std::size_t last = first;
        double pitchPx = 0;
        if (first + 1 < positions.size() && positions[first + 1].y() == positions[first].y())
            pitchPx = (positions[first + 1].x() - positions[first].x()) * scale;
        // At scale 1.5, cells 8 apart give 12 pixels and can be tiled, while cells 7 apart give
        // 10.5 and are drawn one by one.
        const bool wholePitch = pitchPx >= 1 && pitchPx < 65536 && std::abs(pitchPx - std::round(pitchPx)) < 1e-6;
        if (wholePitch) {
            while (last + 1 < positions.size() && positions[last + 1].y() == positions[first].y()
                && std::abs((positions[last + 1].x() - positions[last].x()) * scale - pitchPx) < 1e-6)
                ++last;
        }
        const QPointF origin(positions[first].x() * scale, (positions[first].y() + offset) * scale);
        if (!std::isfinite(origin.x()) || !std::isfinite(origin.y()))
            return;
        // floor, unlike truncation, keeps the remainder from going negative for origins left of or
        // above zero. An x of 10.26 gives pixel 10 and phase 17/64.
        const QPointF whole(std::floor(origin.x()), std::floor(origin.y()));
        // Phases are kept to 1/64 of a pixel, finer than the rasterizer tells apart.
        const QPointF fraction(
            std::round((origin.x() - whole.x()) * 64) / 64, std::round((origin.y() - whole.y()) * 64) / 64);
        Pattern& found = pattern(kind, cellWidth, t, scale, fraction);
        if (!found.mask.isNull()) {
            const double top = (whole.y() + found.topLeft.y()) / scale;
            if (wholePitch) {
                const int pitch = static_cast<int>(std::round(pitchPx));
                const double count = static_cast<double>(last - first + 1);
                // The tile already contains the mask's left offset, so the fill starts at the
                // whole pixel itself. Three cells of 12 pixels at scale 1.5 fill 24 units.
                painter.drawTiledPixmap(QRectF(whole.x() / scale, top, count * pitch / scale, found.mask.height() / scale),
                    tile(found, color, pitch));
            } else {
                painter.drawPixmap(QPointF((whole.x() + found.topLeft.x()) / scale, top), tile(found, color, 0));
            }
        }
        first = last + 1;
    }
}

} // namespace Marrowick
