/*
 * Renders box drawing characters into single cells, rows of cells and undersized cells, and
 * compares the painted pixels with positions computed independently in bandPositions. Most checks
 * read alpha along one row or column, or group the painted pixels into connected components to
 * find gaps and stray pieces. Several use a colour with alpha 128, so that a pixel painted twice
 * differs from one painted once. Cell sizes are in device pixels and are divided by the pixel
 * ratio for the painter. The remaining tests cover bad input, the painter's state after a call and
 * the base line thickness.
 */
#include "Marrowick/View/BoxArms.h"
#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/BoxGlyphGeometry.h"

#include "PixelCanvas.h"

#include <QColor>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace Marrowick {
namespace {

using S = BoxLineStyle;
using Testing::alphaAt;
using Testing::coverageRows;
using Testing::rowsFromRects;
using Testing::transparentCanvas;

struct Cell {
    int widthPx;
    int heightPx;
    qreal dpr;
    qreal underlineThickness = 1.0; // of the font, in points

    // Base thickness in device pixels, handed to the drawing call. An underline of 2 at ratio 1
    // gives 3, as the last test in this group shows.
    int64_t base() const { return boxDrawingBaseThicknessPx(underlineThickness, dpr); }
    // The light line thickness in device pixels.
    int light() const { return int(std::max<int64_t>(std::max<int64_t>(1, std::llround(dpr)), base())); }

    // Identifies the cell in failure messages. The thickness is printed as the computed base, not
    // as the underline it came from.
    std::string describe() const
    {
        std::ostringstream out;
        out << widthPx << "x" << heightPx << " px at " << dpr << ", base " << base();
        return out.str();
    }
};

const std::vector<Cell>& cells()
{
    // Built once and shared by the tests. Those that need further sizes copy the list and extend
    // the copy, so the others are unaffected.
    static const std::vector<Cell> all = {
        {8, 16, 1},
        {9, 18, 1},
        {10, 21, 1},
        {16, 32, 2},
        {18, 36, 2},
        {20, 42, 2},
        {15, 30, 1.5},
        {13, 26, 1, 2.0}, // a bold font's underline: three-pixel lines
    };
    return all;
}

std::string hexName(uint32_t codePoint)
{
    // A local stream keeps the hex and uppercase settings away from the stream of the failure
    // message.
    std::ostringstream out;
    out << "U+" << std::hex << std::uppercase << codePoint;
    return out.str();
}

QImage renderBox(uint32_t codePoint, const Cell& cell, QColor color = Qt::black)
{
    QImage image = transparentCanvas(cell.widthPx, cell.heightPx, cell.dpr);
    QPainter painter(&image);
    // Smoothing is off on entry, so a shape that needs soft edges has to switch it on itself.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBoxCharacter(codePoint, painter, color, cell.base(), 0, 0, cell.widthPx / cell.dpr, cell.heightPx / cell.dpr,
        cell.dpr);
    return image;
}

// Pixel positions across a line of the given style, centred in a length of `length` pixels.
std::vector<int> bandPositions(S style, int length, int t)
{
    // Positions come out in ascending order, which matters because callers compare them directly
    // with the lists from paintedAlongRow and paintedAlongColumn and use front() and back() as the
    // outer strokes.
    std::vector<int> positions;
    auto add = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            positions.push_back(i);
    };
    // An odd remainder goes to the far side, since the division rounds down: t = 1 in 18 pixels
    // starts at (18 - 1) / 2 = 8. The max keeps the start at 0 when the line is thicker than the
    // length.
    const int lightStart = std::max(0, length - t) / 2;
    switch (style) {
    // An absent arm gives an empty list, which matches an edge with nothing painted on it.
    case S::none:
        break;
    case S::light:
        add(lightStart, t);
        break;
    case S::heavy:
        // Heavy is twice the light thickness and is centred by itself, so with t = 1 in 18 pixels
        // it takes 8 and 9.
        add(std::max(0, length - 2 * t) / 2, 2 * t);
        break;
    case S::double_:
        // The two strokes lie either side of where a light line would be, with a gap of t between
        // them. For t = 3 in 13 pixels the light start is 5, so the strokes are 2 to 4 and 8 to
        // 10.
        add(lightStart - t, t);
        add(lightStart + t, t);
        break;
    }
    return positions;
}

std::vector<int> paintedAlongRow(const QImage& image, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x) {
        // Any alpha above zero counts as painted, so faint smoothed edges and translucent colours
        // are included.
        if (alphaAt(image, x, y) > 0)
            xs.push_back(x);
    }
    return xs;
}

std::vector<int> paintedAlongColumn(const QImage& image, int x)
{
    std::vector<int> ys;
    for (int y = 0; y < image.height(); ++y) {
        if (alphaAt(image, x, y) > 0)
            ys.push_back(y);
    }
    return ys;
}

// The 4-connected groups of painted pixels; for each, whether it touches the cell's border.
std::vector<bool> componentsTouchingBorder(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    // Flood fill over the pixels, where -1 means not yet reached. The size of the result is the
    // number of groups, and a blank image gives an empty result.
    std::vector<int> label(std::size_t(w * h), -1);
    std::vector<bool> touches;
    for (int start = 0; start < w * h; ++start) {
        if (label[std::size_t(start)] >= 0 || alphaAt(image, start % w, start / w) == 0)
            continue;
        const int id = int(touches.size());
        touches.push_back(false);
        std::vector<int> stack = {start};
        // A pixel is labelled when it is pushed, not when it is popped, so it cannot enter the
        // stack twice.
        label[std::size_t(start)] = id;
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int x = p % w;
            const int y = p / w;
            if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                touches[std::size_t(id)] = true;
            // Only side neighbours count. Two pixels that touch at a corner belong to different
            // groups.
            const int nx[4] = {x - 1, x + 1, x, x};
            const int ny[4] = {y, y, y - 1, y + 1};
            for (int i = 0; i < 4; ++i) {
                // The bounds test has to come first: at x = 0 the left neighbour's index would
                // otherwise wrap to the end of the row above.
                if (nx[i] < 0 || ny[i] < 0 || nx[i] >= w || ny[i] >= h)
                    continue;
                const int q = ny[i] * w + nx[i];
                if (label[std::size_t(q)] < 0 && alphaAt(image, nx[i], ny[i]) > 0) {
                    label[std::size_t(q)] = id;
                    stack.push_back(q);
                }
            }
        }
    }
    return touches;
}

bool rowFullyPainted(const QImage& image, int y)
{
    return int(paintedAlongRow(image, y).size()) == image.width();
}

bool columnFullyPainted(const QImage& image, int x)
{
    return int(paintedAlongColumn(image, x).size()) == image.height();
}

TEST(BoxDrawingTest, StraightLinesAreCentredBandsOfWholeDevicePixels)
{
    struct LineCase {
        uint32_t codePoint;
        S style;
        bool horizontal;
    };
    const std::vector<LineCase> lines = {
        {0x2500, S::light, true}, // ─
        {0x2501, S::heavy, true}, // ━
        {0x2550, S::double_, true}, // ═
        {0x2502, S::light, false}, // │
        {0x2503, S::heavy, false}, // ┃
        {0x2551, S::double_, false}, // ║
    };
    for (const Cell& cell : cells()) {
        for (const LineCase& line : lines) {
            const QImage image = renderBox(line.codePoint, cell);
            std::vector<QRect> expected;
            // The band is centred across the line, so a horizontal line is measured against the
            // cell's height and a vertical one against its width.
            const int length = line.horizontal ? cell.heightPx : cell.widthPx;
            for (int p : bandPositions(line.style, length, cell.light())) {
                expected.push_back(
                    line.horizontal ? QRect(0, p, cell.widthPx, 1) : QRect(p, 0, 1, cell.heightPx));
            }
            EXPECT_EQ(coverageRows(image), rowsFromRects(cell.widthPx, cell.heightPx, expected))
                << std::hex << line.codePoint << std::dec << " in " << cell.describe();
        }
    }
}

// Lines drawn in neighbouring cells must continue without a gap or a doubly painted seam, also
// where cell edges fall on device pixels only up to rounding noise.
TEST(BoxDrawingTest, LinesInNeighbouringCellsJoinSeamlessly)
{
    // Copied, because the shared list must not gain these sizes. Eight pixels at ratio 1.25 are
    // 6.4 units, so the edges of later cells are products such as 3 * 6.4.
    std::vector<Cell> seams = cells();
    seams.push_back({8, 16, 1.25});
    seams.push_back({11, 23, 1.5});
    const QColor translucent(0, 0, 0, 128);
    constexpr int count = 9;
    for (const Cell& cell : seams) {
        const qreal w = cell.widthPx / cell.dpr;
        const qreal h = cell.heightPx / cell.dpr;
        // Each horizontal line with its vertical counterpart.
        for (auto [codePoint, vertical] : {std::pair {0x2500u, 0x2502u}, {0x2501u, 0x2503u}, {0x2550u, 0x2551u}}) {
            QImage row = transparentCanvas(cell.widthPx * count, cell.heightPx, cell.dpr);
            QImage column = transparentCanvas(cell.widthPx, cell.heightPx * count, cell.dpr);
            {
                // Both painters go out of scope before the pixels are checked.
                QPainter across(&row);
                QPainter down(&column);
                for (int i = 0; i < count; ++i) {
                    drawBoxCharacter(codePoint, across, translucent, cell.base(), i * w, 0, w, h, cell.dpr);
                    drawBoxCharacter(vertical, down, translucent, cell.base(), 0, i * h, w, h, cell.dpr);
                }
            }
            // The vertical partner has the same style, so one value serves both images.
            const S style = codePoint == 0x2500 ? S::light : codePoint == 0x2501 ? S::heavy : S::double_;
            const std::vector<int> rows = bandPositions(style, cell.heightPx, cell.light());
            const std::vector<int> columns = bandPositions(style, cell.widthPx, cell.light());
            for (int y = 0; y < row.height(); ++y) {
                // Within the band each pixel must be exactly 128: a gap would read 0 and a seam
                // painted twice would read higher. The first wrong pixel ends the test, which
                // avoids a flood of messages.
                const bool inBand = std::find(rows.begin(), rows.end(), y) != rows.end();
                for (int x = 0; x < row.width(); ++x)
                    ASSERT_EQ(alphaAt(row, x, y), inBand ? 128 : 0)
                        << std::hex << codePoint << std::dec << " at " << x << "," << y << " in " << cell.describe();
            }
            for (int x = 0; x < column.width(); ++x) {
                const bool inBand = std::find(columns.begin(), columns.end(), x) != columns.end();
                for (int y = 0; y < column.height(); ++y)
                    ASSERT_EQ(alphaAt(column, x, y), inBand ? 128 : 0) << std::hex << vertical << std::dec
                                                                       << " at " << x << "," << y << " in "
                                                                       << cell.describe();
            }
        }
    }
}

// Every character made of arms: each arm leaves the cell centred on its edge with its own
// weight, arms meet with neither a gap nor a doubly painted pixel, and crossings follow the
// join rules (a line passes straight through unless a double line forms a nested corner or T).
TEST(BoxDrawingTest, EveryLineCharacterJoinsItsArmsCleanly)
{
    const QColor translucent(0, 0, 0, 128);
    for (uint32_t cp = 0x2500; cp <= 0x257F; ++cp) {
        // Code points without an arm description are skipped here.
        const auto arms = boxArmsForCodePoint(cp);
        if (!arms)
            continue;
        for (const Cell& cell : cells()) {
            const QImage image = renderBox(cp, cell, translucent);
            const std::string where = hexName(cp) + " in " + cell.describe();
            const int w = cell.widthPx;
            const int h = cell.heightPx;
            const int t = cell.light();

            int unevenPixels = 0;
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    const int a = alphaAt(image, x, y);
                    // Only untouched and painted-once values are accepted. This catches overlaps
                    // where arms meet and also any smoothed edge.
                    unevenPixels += a != 0 && a != 128;
                }
            }
            EXPECT_EQ(unevenPixels, 0) << where;

            // The first and last rows are compared with the vertical arms across the width, the
            // first and last columns with the horizontal arms across the height. An arm of style
            // none requires its edge to be empty.
            EXPECT_EQ(paintedAlongRow(image, 0), bandPositions(arms->up(), w, t)) << "up edge of " << where;
            EXPECT_EQ(paintedAlongRow(image, h - 1), bandPositions(arms->down(), w, t)) << "down edge of " << where;
            EXPECT_EQ(paintedAlongColumn(image, 0), bandPositions(arms->left(), h, t)) << "left edge of " << where;
            EXPECT_EQ(paintedAlongColumn(image, w - 1), bandPositions(arms->right(), h, t))
                << "right edge of " << where;

            const bool hasDouble = arms->up() == S::double_ || arms->right() == S::double_
                || arms->down() == S::double_ || arms->left() == S::double_;
            const std::vector<bool> components = componentsTouchingBorder(image);
            // Without a double arm all the pixels must hang together. With one the number varies,
            // as ═ alone is two separate strokes, so only the border check below applies.
            if (!hasDouble) {
                EXPECT_EQ(components.size(), 1u) << where;
            }
            // A group that touches no edge of the cell belongs to no arm.
            for (bool touches : components)
                EXPECT_TRUE(touches) << "a stray fragment in " << where;

            // Straight through, or broken where a double arm turns off.
            if (arms->left() == arms->right() && arms->left() != S::none) {
                const std::vector<int> band = bandPositions(arms->left(), h, t);
                if (arms->left() != S::double_) {
                    for (int y : band)
                        EXPECT_TRUE(rowFullyPainted(image, y)) << "row " << y << " of " << where;
                } else {
                    // The front of the band is the upper stroke and the back is the lower one. In
                    // ╦ the double arm goes down, so the lower stroke opens while the upper one
                    // runs through; in ╪ the vertical line is single and both run through.
                    EXPECT_EQ(rowFullyPainted(image, band.front()), arms->up() != S::double_) << where;
                    EXPECT_EQ(rowFullyPainted(image, band.back()), arms->down() != S::double_) << where;
                }
            }
            // The same rule turned by a quarter: front is the left stroke and back the right. In ╠
            // the right stroke opens for the double arm and the left one stays whole.
            if (arms->up() == arms->down() && arms->up() != S::none) {
                const std::vector<int> band = bandPositions(arms->up(), w, t);
                if (arms->up() != S::double_) {
                    for (int x : band)
                        EXPECT_TRUE(columnFullyPainted(image, x)) << "column " << x << " of " << where;
                } else {
                    EXPECT_EQ(columnFullyPainted(image, band.front()), arms->left() != S::double_) << where;
                    EXPECT_EQ(columnFullyPainted(image, band.back()), arms->right() != S::double_) << where;
                }
            }
        }
    }
}

// Runs of consecutive positions: their count and the longest gap between them.
struct Runs {
    int count = 0;
    int longestGap = 0;
};

// Positions must be ascending. {0, 1, 2, 5, 6} gives two runs and a longest gap of 5 - 2 - 1 = 2.
// Space before the first or after the last position is not counted, and an empty list gives zero
// for both.
Runs runsOf(const std::vector<int>& positions)
{
    Runs runs;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (i == 0 || positions[i] != positions[i - 1] + 1) {
            ++runs.count;
            if (i > 0)
                runs.longestGap = std::max(runs.longestGap, positions[i] - positions[i - 1] - 1);
        }
    }
    return runs;
}

TEST(BoxDrawingTest, DashedLinesHaveTheirNumberOfDashesWithBoundedGaps)
{
    struct DashCase {
        uint32_t codePoint;
        int dashes;
        bool heavy;
        bool horizontal;
    };
    const std::vector<DashCase> dashes = {
        {0x2504, 3, false, true}, // ┄
        {0x2505, 3, true, true}, // ┅
        {0x2508, 4, false, true}, // ┈
        {0x2509, 4, true, true}, // ┉
        {0x254C, 2, false, true}, // ╌
        {0x254D, 2, true, true}, // ╍
        {0x2506, 3, false, false}, // ┆
        {0x2507, 3, true, false}, // ┇
        {0x250A, 4, false, false}, // ┊
        {0x250B, 4, true, false}, // ┋
        {0x254E, 2, false, false}, // ╎
        {0x254F, 2, true, false}, // ╏
    };
    std::vector<Cell> sizes = cells();
    sizes.push_back({5, 7, 1}); // too short for three or four dashes across
    for (const Cell& cell : sizes) {
        for (const DashCase& d : dashes) {
            const QImage image = renderBox(d.codePoint, cell);
            const int t = cell.light();
            const int thickness = d.heavy ? 2 * t : t;
            const int length = d.horizontal ? cell.widthPx : cell.heightPx;
            const int across = d.horizontal ? cell.heightPx : cell.widthPx;
            // Each dash needs at least one painted and one empty pixel. In the 5x7 cell three
            // dashes across need 6 pixels and become solid, while three dashes down still fit in
            // 7.
            const bool solid = length < 2 * d.dashes;
            // The solid fallback uses the base thickness for heavy characters as well, not twice
            // the light one.
            const int expectedThickness = solid ? int(std::max<int64_t>(1, cell.base())) : thickness;
            // First pixel of the centred band, so sampling along this row or column is sure to
            // meet the dashes.
            const int middle = std::max(0, across - expectedThickness) / 2;
            const std::vector<int> along
                = d.horizontal ? paintedAlongRow(image, middle) : paintedAlongColumn(image, middle);
            // The thickness is read at the first painted pixel, because position 0 may fall in a
            // gap. If nothing was painted it falls back to 0, which keeps the index valid and lets
            // the checks below fail normally.
            const std::vector<int> band = d.horizontal ? paintedAlongColumn(image, along.empty() ? 0 : along.front())
                                                       : paintedAlongRow(image, along.empty() ? 0 : along.front());
            const Runs runs = runsOf(along);
            const std::string where = hexName(d.codePoint) + " in " + cell.describe();
            EXPECT_EQ(runs.count, solid ? 1 : d.dashes) << where;
            // The order of the tests matters, since 0x254C would also satisfy the second one. With
            // t = 3 the limits are 3 for 0x254C, 6 for 0x254D to 0x254F and 4 for the three and
            // four dash characters.
            const int maxGap = d.codePoint == 0x254C ? t
                : d.codePoint >= 0x254C              ? 2 * t
                                                     : std::max(t, 4);
            EXPECT_LE(runs.longestGap, maxGap) << where;
            EXPECT_EQ(int(band.size()), expectedThickness) << where;
            // The middle is never negative, so the -1 used for an empty band always fails.
            EXPECT_EQ(band.empty() ? -1 : band.front(), middle) << where;
            if (solid) {
                // A single run could still stop short of the edges, hence the check on the full
                // length.
                EXPECT_EQ(int(along.size()), length) << where;
            }
        }
    }
}

TEST(BoxDrawingTest, RoundedCornersMeetTheEdgeMidpointsAndCurveInside)
{
    struct CornerCase {
        uint32_t codePoint;
        // These name the cell edges that the corner's two ends reach.
        bool up, right, down, left;
    };
    const std::vector<CornerCase> corners = {
        {0x256D, false, true, true, false}, // ╭
        {0x256E, false, false, true, true}, // ╮
        {0x256F, true, false, false, true}, // ╯
        {0x2570, true, true, false, false}, // ╰
    };
    for (const Cell& cell : cells()) {
        for (const CornerCase& c : corners) {
            const QImage image = renderBox(c.codePoint, cell);
            const std::string where = hexName(c.codePoint) + " in " + cell.describe();
            const int w = cell.widthPx;
            const int h = cell.heightPx;
            const int t = cell.light();
            // Edges that the corner does not reach must be entirely empty, and the others carry a
            // light band, so the corner joins a straight line in the next cell.
            EXPECT_EQ(paintedAlongRow(image, 0), c.up ? bandPositions(S::light, w, t) : std::vector<int> {}) << where;
            EXPECT_EQ(paintedAlongRow(image, h - 1), c.down ? bandPositions(S::light, w, t) : std::vector<int> {})
                << where;
            EXPECT_EQ(paintedAlongColumn(image, 0), c.left ? bandPositions(S::light, h, t) : std::vector<int> {})
                << where;
            EXPECT_EQ(paintedAlongColumn(image, w - 1), c.right ? bandPositions(S::light, h, t) : std::vector<int> {})
                << where;
            // Straight parts at the edges are solid whole pixels.
            for (int x : bandPositions(S::light, w, t))
                EXPECT_EQ(alphaAt(image, x, c.up ? 0 : h - 1), 255) << where;

            // Faint pixels count as painted here, so the smoothed arc may be soft where it meets
            // the straight parts but may not leave a gap.
            EXPECT_EQ(componentsTouchingBorder(image).size(), 1u) << "arc and arms must join in " << where;

            // Rounded, not square: the outer corner of the square where the two bands cross is at
            // most touched by the anti-aliased edge, and the ring at 45 degrees is painted.
            const int column = std::max(0, w - t) / 2 + (c.right ? 0 : t - 1);
            // For t = 3 in a 13x26 cell the bands cross in columns 5 to 7 and rows 11 to 13. The
            // outer corner is pixel 5,11 for ╭ and 7,13 for ╯.
            const int row = std::max(0, h - t) / 2 + (c.down ? 0 : t - 1);
            EXPECT_LT(alphaAt(image, column, row), 128) << where;
            // Computed from the same cell and base thickness as the drawing and used in device
            // pixels, so it tells where the arc should have been painted.
            const BoxGlyphGeometry geometry = boxGlyphGeometry(c.codePoint, w, h, cell.base(), std::llround(cell.dpr));
            ASSERT_TRUE(geometry.arc.has_value());
            // At 45 degrees the horizontal and vertical offsets from the centre are both the
            // radius divided by the square root of 2. The centre lies on the side the arms point
            // to, so for ╭ the curve is up and to the left of it and both offsets are negative.
            const double step = geometry.arc->radius / std::sqrt(2.0);
            const double px = geometry.arc->centerX + (c.right ? -step : step);
            const double py = geometry.arc->centerY + (c.down ? -step : step);
            EXPECT_GT(alphaAt(image, int(px), int(py)), 0) << where;
            // The two corners away from the curve stay empty.
            EXPECT_EQ(alphaAt(image, c.right ? 0 : w - 1, c.down ? 0 : h - 1), 0) << where;
            // The corner enclosed between the two arms; for ╭ it is the bottom right one.
            EXPECT_EQ(alphaAt(image, c.right ? w - 1 : 0, c.down ? h - 1 : 0), 0) << where;
        }
    }
}

TEST(BoxDrawingTest, DiagonalsReachTheCornersTheyJoin)
{
    for (const Cell& cell : cells()) {
        const int w = cell.widthPx;
        const int h = cell.heightPx;
        const QImage rising = renderBox(0x2571, cell); // ╱
        const QImage falling = renderBox(0x2572, cell); // ╲
        const QImage cross = renderBox(0x2573, cell); // ╳
        const std::string where = cell.describe();
        // Corners only have to be touched, so partial coverage is enough, but the two corners off
        // the line must have no paint at all.
        EXPECT_GT(alphaAt(rising, w - 1, 0), 0) << where;
        EXPECT_GT(alphaAt(rising, 0, h - 1), 0) << where;
        EXPECT_EQ(alphaAt(rising, 0, 0), 0) << where;
        EXPECT_EQ(alphaAt(rising, w - 1, h - 1), 0) << where;
        EXPECT_GT(alphaAt(falling, 0, 0), 0) << where;
        EXPECT_GT(alphaAt(falling, w - 1, h - 1), 0) << where;
        EXPECT_EQ(alphaAt(falling, w - 1, 0), 0) << where;
        EXPECT_EQ(alphaAt(falling, 0, h - 1), 0) << where;
        // The cross has to reach all four corners and also cover the middle of the cell.
        for (auto [x, y] : {std::pair {0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 2}})
            EXPECT_GT(alphaAt(cross, x, y), 0) << x << "," << y << " " << where;
        // As groups join only through sides, a diagonal made of pixels that meet just at their
        // corners would fall apart into many groups and fail.
        EXPECT_EQ(componentsTouchingBorder(rising).size(), 1u) << where;
        EXPECT_EQ(componentsTouchingBorder(falling).size(), 1u) << where;
    }
}

TEST(BoxDrawingTest, NothingIsDrawnOutsideTheCell)
{
    // Thick lines in tiny cells: every shape is kept inside the cell.
    struct Tiny {
        int w, h;
        int64_t base;
    };
    // The base thickness exceeds the cell's width in all but the first case, and a heavy line is
    // asked to be thicker still.
    for (Tiny tiny : {Tiny {1, 1, 1}, Tiny {2, 2, 5}, Tiny {3, 5, 7}, Tiny {4, 8, 9}}) {
        for (uint32_t cp = 0x2500; cp <= 0x257F; ++cp) {
            // An empty border of 4 pixels around the cell catches paint that spills over any side.
            // The ratio is 1, so painter units and pixels are the same.
            constexpr int margin = 4;
            QImage image = transparentCanvas(tiny.w + 2 * margin, tiny.h + 2 * margin, 1);
            {
                QPainter painter(&image);
                drawBoxCharacter(cp, painter, Qt::black, tiny.base, margin, margin, tiny.w, tiny.h, 1);
            }
            int outside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const bool inCell = x >= margin && x < margin + tiny.w && y >= margin && y < margin + tiny.h;
                    outside += !inCell && alphaAt(image, x, y) != 0;
                }
            }
            EXPECT_EQ(outside, 0) << "U+" << std::hex << cp << std::dec << " in " << tiny.w << "x" << tiny.h;
        }
    }
}

TEST(BoxDrawingTest, IgnoresOtherCodePointsAndUnusableScales)
{
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal inf = std::numeric_limits<qreal>::infinity();
    struct Call {
        uint32_t codePoint;
        qreal width;
        qreal scale;
    };
    // 0x24FF and 0x2580 are the direct neighbours of the range. A width of 1e300 is finite yet far
    // beyond any integer pixel count, so a check for NaN and infinity alone would not stop it.
    for (Call call : {Call {0x24FF, 9, 1}, Call {0x2580, 9, 1}, Call {0x2588, 9, 1}, Call {0x2500, 9, 0},
             Call {0x2500, 9, -1}, Call {0x2500, 9, nan}, Call {0x2573, 9, inf}, Call {0x256D, nan, 1},
             Call {0x2500, 1e300, 1}}) {
        // Each call gets a fresh canvas, so paint from one case cannot hide in the next.
        QImage image = transparentCanvas(9, 18, 1);
        {
            QPainter painter(&image);
            drawBoxCharacter(call.codePoint, painter, Qt::black, 1, 0, 0, call.width, 18, call.scale);
        }
        // An empty list of rectangles means that nothing may have been painted.
        EXPECT_EQ(coverageRows(image), rowsFromRects(9, 18, {}))
            << std::hex << call.codePoint << std::dec << " width " << call.width << " scale " << call.scale;
    }
}

// The arc's clip and the diagonal's pen must not leak into whatever the caller draws next.
TEST(BoxDrawingTest, LeavesThePainterAsItFoundIt)
{
    QImage image = transparentCanvas(18, 36, 2);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen unlike the painter's default, so that a reset to the default does not pass for a
    // restore.
    const QPen pen(Qt::red, 0);
    painter.setPen(pen);
    // The shift makes the transform differ from the identity; otherwise a call that reset it
    // instead of restoring it would go unnoticed.
    painter.translate(0.5, 0);
    const QTransform transform = painter.transform();
    // A rounded corner, a diagonal cross and a double line, each drawn on the same painter so that
    // leftovers would also add up.
    for (uint32_t cp : {0x256Du, 0x2573u, 0x2550u}) {
        drawBoxCharacter(cp, painter, Qt::black, 2, 0, 0, 9, 18, 2);
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
        EXPECT_FALSE(painter.hasClipping());
        EXPECT_EQ(painter.pen(), pen);
        EXPECT_EQ(painter.transform(), transform);
    }
    // Removes the test's own shift so that the fill lines up with the canvas. The 9x18 units are
    // 18x36 pixels at ratio 2, and a clip still in force would leave some of them unpainted.
    painter.resetTransform();
    painter.fillRect(QRectF(0, 0, 9, 18), Qt::blue);
    // Painting has to be finished before the image is read.
    painter.end();
    EXPECT_EQ(coverageRows(image), rowsFromRects(18, 36, {QRect(0, 0, 18, 36)}));
}

TEST(BoxDrawingTest, BaseThicknessIsOnePointAtLeastAndFollowsTheUnderline)
{
    struct ThicknessCase {
        qreal underline;
        qreal scale;
        int64_t expected;
    };
    // The expected values follow 1.35 times underline times scale, rounded, but never less than
    // one point in whole pixels. For 0.1 at 2.5 the product rounds to 0 and the point gives 3.
    // Zero, negative and NaN underlines also end up at one point.
    for (ThicknessCase c : {
             ThicknessCase {0.5, 2, 2}, // round(1.35) = 1, one point is 2 pixels
             ThicknessCase {1, 1, 1},
             ThicknessCase {1, 2, 3}, // round(2.7)
             ThicknessCase {2, 1, 3},
             ThicknessCase {0, 1, 1},
             ThicknessCase {0.1, 2.5, 3}, // one point at 2.5 rounds away from zero
             ThicknessCase {-4, 1, 1},
             ThicknessCase {std::numeric_limits<qreal>::quiet_NaN(), 2, 2},
         }) {
        EXPECT_EQ(boxDrawingBaseThicknessPx(c.underline, c.scale), c.expected) << c.underline << " at " << c.scale;
    }
}

} // namespace
} // namespace Marrowick
