/*
 * Works out the shapes of a box-drawing character as numbers on the cell's pixel grid, without
 * painting. boxGlyphGeometry derives the light and heavy thicknesses, picks the routine for the
 * code point and returns what a BoxGlyphBuilder collected. Dashes, arcs and diagonals have
 * routines of their own; the other characters are looked up with boxArmsForCodePoint and built arm
 * by arm. Straight pieces pass through fillPixelRect, which cuts them to the cell.
 */
#include "Marrowick/View/BoxGlyphGeometry.h"

#include "Marrowick/View/BoxArms.h"

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// Thicknesses far beyond any cell would only risk overflow; they draw the same clamped shapes.
constexpr int64_t maxThicknessPx = int64_t(1) << 24;

// Collects the shapes of one character in geometry until take() moves them out, so take() comes
// last. Width and height are at least 1, which keeps the diagonal routines' divisions defined.
class BoxGlyphBuilder {
public:
    BoxGlyphBuilder(int64_t widthPx, int64_t heightPx, int64_t minThicknessPx)
        : W(std::max<int64_t>(1, widthPx))
        , H(std::max<int64_t>(1, heightPx))
        , minThicknessPx(std::clamp<int64_t>(minThicknessPx, 1, maxThicknessPx))
    {
    }

    BoxGlyphGeometry take() { return std::move(geometry); }

    void fillPixelRect(int64_t x0, int64_t y0, int64_t x1, int64_t y1)
    {
        // Clamping first lets callers pass spans that stick out of the cell or are reversed: in a
        // cell 10 wide, 8 to 12 becomes 8 to 10, while 6 to 4 is dropped as empty.
        x0 = std::clamp<int64_t>(x0, 0, W);
        x1 = std::clamp<int64_t>(x1, 0, W);
        y0 = std::clamp<int64_t>(y0, 0, H);
        y1 = std::clamp<int64_t>(y1, 0, H);
        if (x0 >= x1 || y0 >= y1)
            return;
        geometry.rects.push_back({x0, y0, x1, y1});
    }

    void fillHorizontalSegment(int64_t x0, int64_t x1, int64_t y, int64_t thickness)
    {
        fillPixelRect(x0, y, x1, y + thickness);
    }

    void fillVerticalSegment(int64_t y0, int64_t y1, int64_t x, int64_t thickness)
    {
        fillPixelRect(x, y0, x + thickness, y1);
    }

    void drawBoxLines(BoxArms arms, int64_t baseThicknessPx);
    void drawHorizontalDashes(int64_t count, int64_t thickness, int64_t maxGap, int64_t fallbackThickness);
    void drawVerticalDashes(int64_t count, int64_t thickness, int64_t maxGap, int64_t fallbackThickness);
    void drawRoundedCorner(uint32_t codePoint, int64_t thickness);
    void drawDiagonalRising(int64_t thickness);
    void drawDiagonalFalling(int64_t thickness);

private:
    // Evenly spaced dashes along a length, each followed by one gap; returns false when the length
    // is too short for them.
    template<typename Fill>
    bool placeDashes(int64_t length, int64_t count, int64_t maxGap, bool startAfterHalfGap, Fill fill);

    double diagonalWidth(int64_t thickness) const
    {
        int64_t w = std::max(thickness, minThicknessPx);
        if (w > 1)
            w += 1;
        return double(w);
    }

    const int64_t W;
    const int64_t H;
    const int64_t minThicknessPx;
    BoxGlyphGeometry geometry;
};

// Finds the edges of the light, heavy and double bands in both directions, then how far the arms
// reach past the centre, and last fills arm by arm. With W = 10, H = 20 and t = 2 the rows are
// light 9 to 11, heavy 8 to 12 and double 7 to 13; the columns are light 4 to 6, heavy 3 to 7 and
// double 2 to 8.
void BoxGlyphBuilder::drawBoxLines(BoxArms arms, int64_t baseThicknessPx)
{
    using S = BoxLineStyle;
    const int64_t t = std::max({int64_t(1), baseThicknessPx, minThicknessPx});

    // An odd remainder leaves its spare pixel below the line: H = 19 and t = 2 give rows 8 to 10,
    // with 8 pixels above and 9 below. A thickness beyond the cell fills it from 0 to H.
    const int64_t lightTop = std::max<int64_t>(0, H - t) / 2;
    const int64_t lightBottom = std::min(lightTop + t, H);
    const int64_t heavyTop = std::max<int64_t>(0, H - 2 * t) / 2;
    const int64_t heavyBottom = std::min(heavyTop + 2 * t, H);
    // A double line is two strokes, one on each side of the light band, which stays open between
    // them: rows 7 to 9 and 11 to 13 in the 10 by 20 cell.
    const int64_t doubleTop = std::max<int64_t>(0, lightTop - t);
    const int64_t doubleBottom = std::min(lightBottom + t, H);

    const int64_t lightLeft = std::max<int64_t>(0, W - t) / 2;
    const int64_t lightRight = std::min(lightLeft + t, W);
    const int64_t heavyLeft = std::max<int64_t>(0, W - 2 * t) / 2;
    const int64_t heavyRight = std::min(heavyLeft + 2 * t, W);
    const int64_t doubleLeft = std::max<int64_t>(0, lightLeft - t);
    const int64_t doubleRight = std::min(lightRight + t, W);

    const S up = arms.up();
    const S right = arms.right();
    const S down = arms.down();
    const S left = arms.left();
    const bool hasHorizontal = left != S::none || right != S::none;
    const bool hasVertical = up != S::none || down != S::none;

    // How far the vertical arms reach into the horizontal band, and the reverse: a heavy crossing
    // line lets the other pass through its band, a lone half line reaches across the centre.
    int64_t upEnd = lightBottom;
    int64_t downStart = lightTop;
    if (left == S::heavy || right == S::heavy) {
        upEnd = heavyBottom;
        downStart = heavyTop;
    } else if (left == right && up != down) {
        // When left and right match but up and down differ, a vertical arm stops at the near edge
        // of the light band (row 9 for up, 11 for down). With no horizontal arms there is nothing
        // to stop at, so it crosses the centre to the far edge (11 for up, 9 for down).
        upEnd = hasHorizontal ? lightTop : lightBottom;
        downStart = hasHorizontal ? lightBottom : lightTop;
    } else if (left == S::double_ || right == S::double_) {
        upEnd = doubleBottom;
        downStart = doubleTop;
    }

    // The same rules with the axes swapped: rightStart and leftEnd are columns in place of rows.
    int64_t rightStart = lightLeft;
    int64_t leftEnd = lightRight;
    if (up == S::heavy || down == S::heavy) {
        rightStart = heavyLeft;
        leftEnd = heavyRight;
    } else if (up == down && left != right) {
        rightStart = hasVertical ? lightRight : lightLeft;
        leftEnd = hasVertical ? lightLeft : lightRight;
    } else if (up == S::double_ || down == S::double_) {
        rightStart = doubleLeft;
        leftEnd = doubleRight;
    }

    // Double lines: the stroke on the inside of a corner or T stops at the other line's near
    // stroke, so the strokes nest.
    switch (up) {
    case S::none:
        break;
    case S::light:
        fillPixelRect(lightLeft, 0, lightRight, upEnd);
        break;
    case S::heavy:
        fillPixelRect(heavyLeft, 0, heavyRight, upEnd);
        break;
    case S::double_:
        fillPixelRect(doubleLeft, 0, lightLeft, left == S::double_ ? lightTop : upEnd);
        fillPixelRect(lightRight, 0, doubleRight, right == S::double_ ? lightTop : upEnd);
        break;
    }
    switch (right) {
    case S::none:
        break;
    case S::light:
        fillPixelRect(rightStart, lightTop, W, lightBottom);
        break;
    case S::heavy:
        fillPixelRect(rightStart, heavyTop, W, heavyBottom);
        break;
    case S::double_:
        // The upper stroke gives way to a double up arm, the lower one to a double down arm, by
        // starting beyond the light band. With just right and down double in the 10 by 20 cell,
        // the outer strokes meet at column 2, row 7 and the inner ones at column 6, row 11.
        fillPixelRect(up == S::double_ ? lightRight : rightStart, doubleTop, W, lightTop);
        fillPixelRect(down == S::double_ ? lightRight : rightStart, lightBottom, W, doubleBottom);
        break;
    }
    switch (down) {
    case S::none:
        break;
    case S::light:
        fillPixelRect(lightLeft, downStart, lightRight, H);
        break;
    case S::heavy:
        fillPixelRect(heavyLeft, downStart, heavyRight, H);
        break;
    case S::double_:
        fillPixelRect(doubleLeft, left == S::double_ ? lightBottom : downStart, lightLeft, H);
        fillPixelRect(lightRight, right == S::double_ ? lightBottom : downStart, doubleRight, H);
        break;
    }
    switch (left) {
    case S::none:
        break;
    case S::light:
        fillPixelRect(0, lightTop, leftEnd, lightBottom);
        break;
    case S::heavy:
        fillPixelRect(0, heavyTop, leftEnd, heavyBottom);
        break;
    case S::double_:
        fillPixelRect(0, doubleTop, up == S::double_ ? lightLeft : leftEnd, lightTop);
        fillPixelRect(0, lightBottom, down == S::double_ ? lightLeft : leftEnd, doubleBottom);
        break;
    }
}

template<typename Fill>
bool BoxGlyphBuilder::placeDashes(int64_t length, int64_t count, int64_t maxGap, bool startAfterHalfGap, Fill fill)
{
    if (length < 2 * count)
        return false;
    // Gaps take at most half of the length, so no dash comes out empty. A length of 16 with 3
    // dashes and maxGap 4 gives gap 2 and 10 pixels for dashes, split 4, 3, 3 because the first
    // ones take the remainder. Started after half a gap they cover 1 to 5, 7 to 10 and 12 to 15.
    const int64_t gap = std::min(length / (2 * count), maxGap);
    const int64_t total = length - count * gap;
    const int64_t dash = total / count;
    const int64_t longer = total % count;
    int64_t position = startAfterHalfGap ? gap / 2 : 0;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t dashLength = dash + (i < longer ? 1 : 0);
        fill(position, position + dashLength);
        position += dashLength + gap;
    }
    return true;
}

void BoxGlyphBuilder::drawHorizontalDashes(int64_t count, int64_t thickness, int64_t maxGap, int64_t fallbackThickness)
{
    const int64_t row = std::max<int64_t>(0, H - thickness) / 2;
    // Starting after half a gap splits one gap between the cell's two ends, so a run of such cells
    // keeps an even rhythm. drawVerticalDashes starts at the top edge and leaves its whole last
    // gap at the bottom.
    const bool placed = placeDashes(W, count, maxGap, true,
        [&](int64_t x0, int64_t x1) { fillHorizontalSegment(x0, x1, row, thickness); });
    if (!placed) {
        const int64_t solid = std::max<int64_t>(1, fallbackThickness);
        fillHorizontalSegment(0, W, std::max<int64_t>(0, H - solid) / 2, solid);
    }
}

void BoxGlyphBuilder::drawVerticalDashes(int64_t count, int64_t thickness, int64_t maxGap, int64_t fallbackThickness)
{
    const int64_t column = std::max<int64_t>(0, W - thickness) / 2;
    const bool placed = placeDashes(H, count, maxGap, false,
        [&](int64_t y0, int64_t y1) { fillVerticalSegment(y0, y1, column, thickness); });
    if (!placed) {
        const int64_t solid = std::max<int64_t>(1, fallbackThickness);
        fillVerticalSegment(0, H, std::max<int64_t>(0, W - solid) / 2, solid);
    }
}

// Joins two straight pieces with a quarter ring. For U+256D with W = 10, H = 20 and t = 2 the
// lines cross at (5, 10) and r is 3, so the ring is centred on (8, 13) with radii 2 to 4; its left
// side lands on columns 4 to 6, where the vertical piece continues from row 13.
void BoxGlyphBuilder::drawRoundedCorner(uint32_t codePoint, int64_t thickness)
{
    const int64_t t = std::max<int64_t>(1, thickness);
    const double a = double(std::min(W, H));
    const double half = double(t) * 0.5;
    const int64_t column = std::max<int64_t>(0, W - t) / 2;
    const int64_t row = std::max<int64_t>(0, H - t) / 2;
    const double cx = double(column) + half;
    const double cy = double(row) + half;
    // The radius drops to 0 once the thickness reaches the cell's shorter side; the ring then
    // becomes a disc.
    const double r = std::min(a * 0.3, std::max(0.0, a * 0.5 - half));

    const bool goesDown = codePoint == 0x256D || codePoint == 0x256E;
    const bool goesRight = codePoint == 0x256D || codePoint == 0x2570;
    const double centerX = goesRight ? cx + r : cx - r;
    const double centerY = goesDown ? cy + r : cy - r;

    // Rounding towards the arc makes a fractional joint overlap it rather than leave a gap.
    if (goesDown)
        fillVerticalSegment(int64_t(std::floor(cy + r)), H, column, t);
    else
        fillVerticalSegment(0, int64_t(std::ceil(cy - r)), column, t);
    if (goesRight)
        fillHorizontalSegment(int64_t(std::floor(cx + r)), W, row, t);
    else
        fillHorizontalSegment(0, int64_t(std::ceil(cx - r)), row, t);

    // The quarter between the arc's centre and the corner it bends around.
    const double w = double(W);
    const double h = double(H);
    BoxGlyphGeometry::Arc arc;
    arc.centerX = centerX;
    arc.centerY = centerY;
    arc.radius = r;
    arc.halfThickness = half;
    arc.clipX0 = goesRight ? 0.0 : std::clamp(centerX, 0.0, w);
    arc.clipX1 = goesRight ? std::clamp(centerX, 0.0, w) : w;
    arc.clipY0 = goesDown ? 0.0 : std::clamp(centerY, 0.0, h);
    arc.clipY1 = goesDown ? std::clamp(centerY, 0.0, h) : h;
    geometry.arc = arc;
}

void BoxGlyphBuilder::drawDiagonalRising(int64_t thickness)
{
    const double w = double(W);
    const double h = double(H);
    // The ends go past the corners along the line's own slope: 10 by 20 gives ex = 0.5 and ey = 1,
    // so the stroke runs from (10.25, -0.5) to (-0.25, 20.5), still through both corners.
    const double ex = std::min(w / h, 1.0);
    const double ey = std::min(h / w, 1.0);
    geometry.diagonals.push_back({w + ex / 2, -ey / 2, -ex / 2, h + ey / 2, diagonalWidth(thickness)});
}

void BoxGlyphBuilder::drawDiagonalFalling(int64_t thickness)
{
    const double w = double(W);
    const double h = double(H);
    const double ex = std::min(w / h, 1.0);
    const double ey = std::min(h / w, 1.0);
    geometry.diagonals.push_back({-ex / 2, -ey / 2, w + ex / 2, h + ey / 2, diagonalWidth(thickness)});
}

} // namespace

BoxGlyphGeometry boxGlyphGeometry(uint32_t codePoint, int64_t widthPx, int64_t heightPx, int64_t baseThicknessPx,
    int64_t minThicknessPx)
{
    BoxGlyphBuilder builder(widthPx, heightPx, minThicknessPx);
    if (codePoint < 0x2500 || codePoint > 0x257F)
        return builder.take();

    // The cap comes before the doubling, so heavy can't overflow. A base of 3 and a minimum of 2
    // give light 3, heavy 6 and spacedGap 4.
    const int64_t base = std::clamp<int64_t>(baseThicknessPx, 0, maxThicknessPx);
    const int64_t light = std::max(std::clamp<int64_t>(minThicknessPx, 1, maxThicknessPx), base);
    const int64_t heavy = 2 * light;
    const int64_t spacedGap = std::max<int64_t>(light, 4);

    switch (codePoint) {
    case 0x2504:
    case 0x2505:
        builder.drawHorizontalDashes(3, codePoint == 0x2504 ? light : heavy, spacedGap, base);
        break;
    case 0x2508:
    case 0x2509:
        builder.drawHorizontalDashes(4, codePoint == 0x2508 ? light : heavy, spacedGap, base);
        break;
    case 0x254C:
    case 0x254D:
        builder.drawHorizontalDashes(2, codePoint == 0x254C ? light : heavy, codePoint == 0x254C ? light : heavy, base);
        break;
    case 0x2506:
    case 0x2507:
        builder.drawVerticalDashes(3, codePoint == 0x2506 ? light : heavy, spacedGap, base);
        break;
    case 0x250A:
    case 0x250B:
        builder.drawVerticalDashes(4, codePoint == 0x250A ? light : heavy, spacedGap, base);
        break;
    case 0x254E:
    case 0x254F:
        builder.drawVerticalDashes(2, codePoint == 0x254E ? light : heavy, heavy, base);
        break;
    case 0x256D:
    case 0x256E:
    case 0x256F:
    case 0x2570:
        builder.drawRoundedCorner(codePoint, light);
        break;
    case 0x2571:
        builder.drawDiagonalRising(light);
        break;
    case 0x2572:
        builder.drawDiagonalFalling(light);
        break;
    case 0x2573:
        builder.drawDiagonalRising(light);
        builder.drawDiagonalFalling(light);
        break;
    default:
        // drawBoxLines raises the base to the minimum itself, so its t equals light here. A code
        // point without arms leaves the geometry empty.
        if (auto arms = boxArmsForCodePoint(codePoint))
            builder.drawBoxLines(*arms, base);
        break;
    }
    return builder.take();
}

} // namespace Marrowick
