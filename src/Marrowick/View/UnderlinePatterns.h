#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointF>

#include <cstdint>
#include <span>
#include <vector>

class QPainter;

namespace Marrowick {

// Draws the broken and wavy underlines (dotted, dashed, curly) of many cells cheaply. Every
// cell's line is the same one-cell picture, restarting at the cell's left edge, so it is
// stroked once (per cell width, thickness, scale and pixel phase), kept as a mask, and laid down
// as tiles: one tiled fill per stretch of evenly spaced cells instead of one stroke per cell.
class UnderlinePatterns {
public:
    enum class Kind : std::uint8_t { dotted, dashed, curly };

    // Lines of kind `kind` and thickness `t`, one cell width long, starting at each position
    // (a baseline origin) `offset` below it, aliased, in `scale` device pixels per unit.
    void draw(QPainter& painter, Kind kind, std::span<const QPointF> positions, double offset, double cellWidth,
        double t, const QColor& color, double scale);

private:
    struct Tile {
        QRgb color;
        int pitch; // 0: the mask alone
        QPixmap pixmap;
    };
    struct Pattern {
        Kind kind;
        double cellWidth;
        double thickness;
        double scale;
        QPointF fraction; // the origin's offset inside its device pixel
        QPoint topLeft; // of the mask, in device pixels from the origin pixel
        QImage mask; // opaque where the line is
        std::vector<Tile> tiles;
    };

    Pattern& pattern(Kind kind, double cellWidth, double t, double scale, QPointF fraction);
    const QPixmap& tile(Pattern& pattern, const QColor& color, int pitch);

    std::vector<Pattern> patterns_;
};

} // namespace Marrowick
