#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace Marrowick {

// What one box-drawing character is made of, on the cell's device-pixel grid: x grows to the
// right from the left edge, y grows downwards from the top edge. Straight lines and dashes are
// whole-pixel rectangles; only a rounded corner's arc and the diagonals are smooth shapes.
// Kept apart from painting so the geometry can be checked without rasterising.
struct BoxGlyphGeometry {
    // Pixels [x0, x1) x [y0, y1), already clamped to the cell and never empty.
    struct PixelRect {
        int64_t x0 = 0;
        int64_t y0 = 0;
        int64_t x1 = 0;
        int64_t y1 = 0;

        bool operator==(const PixelRect&) const = default;
    };

    // A quarter ring around (centerX, centerY): the ring between radius - halfThickness and
    // radius + halfThickness (a full disc when the inner radius is not positive), clipped to
    // [clipX0, clipX1] x [clipY0, clipY1].
    struct Arc {
        double centerX = 0;
        double centerY = 0;
        double radius = 0;
        double halfThickness = 0;
        double clipX0 = 0;
        double clipY0 = 0;
        double clipX1 = 0;
        double clipY1 = 0;

        bool operator==(const Arc&) const = default;
    };

    // A straight stroke with butt caps; its ends may lie just outside the cell.
    struct Diagonal {
        double x0 = 0;
        double y0 = 0;
        double x1 = 0;
        double y1 = 0;
        double lineWidth = 0;

        bool operator==(const Diagonal&) const = default;
    };

    std::vector<PixelRect> rects; // in drawing order; they may overlap where arms meet
    std::optional<Arc> arc;
    std::vector<Diagonal> diagonals;
};

// The shapes of one character of U+2500 to U+257F in a cell of widthPx x heightPx device pixels
// (each at least 1), with the base line thickness and the minimum thickness (one point) in device
// pixels. A code point outside the range yields no shapes.
BoxGlyphGeometry boxGlyphGeometry(uint32_t codePoint, int64_t widthPx, int64_t heightPx, int64_t baseThicknessPx,
    int64_t minThicknessPx);

} // namespace Marrowick
