/*
 * Checks the block element table and the drawing built on it against expectations worked out
 * separately here. For the table, one helper turns a character's Unicode name into an eight by
 * eight grid of alphas and another paints the table's rectangles into the same kind of grid, so
 * that the two compare directly. For the drawing, characters are painted on a transparent canvas
 * and the tests read back the alpha of device pixels. Cell sizes are held in device pixels and
 * divided by the pixel ratio before they reach the painter.
 */
#include "Marrowick/View/BlockElements.h"

#include "PixelCanvas.h"

#include <QColor>
#include <QPainter>

#include "UnicodeNames.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::unicodeName;

using Testing::alphaAt;
using Testing::coverageRows;
using Testing::rowsFromRects;
using Testing::transparentCanvas;

using EighthGrid = std::array<std::array<double, 8>, 8>; // [row][column], alpha per eighth

// What a block element's Unicode name says it covers, on a grid of eighths.
EighthGrid gridFromName(const std::string& name)
{
    EighthGrid grid {};
    // Ranges are half open, and a cell is set rather than added to, so overlapping fills of the
    // same alpha leave that alpha.
    auto fill = [&](int x0, int x1, int y0, int y1, double alpha) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x)
                grid[std::size_t(y)][std::size_t(x)] = alpha;
        }
    };
    std::istringstream words(name);
    std::vector<std::string> w;
    for (std::string word; words >> word;)
        w.push_back(word);

    // HALF stands for four eighths because the word after it is BLOCK, which leaves the multiplier
    // below at 1. "LEFT THREE QUARTERS BLOCK" gives 3 * 2 = 6. A number word not listed here makes
    // at() throw instead of passing as zero.
    const std::map<std::string, int> counts = {{"ONE", 1}, {"TWO", 2}, {"THREE", 3}, {"FOUR", 4}, {"FIVE", 5},
        {"SIX", 6}, {"SEVEN", 7}, {"HALF", 4}};
    const std::map<std::string, double> shades = {{"LIGHT", 0.25}, {"MEDIUM", 0.5}, {"DARK", 0.75}};

    // This name has two words and no fraction, so none of the later branches would take it; it has
    // to be matched whole.
    if (name == "FULL BLOCK") {
        fill(0, 8, 0, 8, 1.0);
    } else if (w.size() == 2 && w[1] == "SHADE") {
        fill(0, 8, 0, 8, shades.at(w[0]));
    } else if (w.size() >= 3 && w.back() == "BLOCK") {
        // "ONE EIGHTH", "THREE QUARTERS", "HALF": a count of eighths.
        const int n = counts.at(w[1]) * (w[2].starts_with("QUARTER") ? 2 : 1);
        // Row 0 is the top, so a lower block is measured back from 8: "LOWER ONE QUARTER BLOCK"
        // has n = 2 and fills rows 6 and 7.
        if (w[0] == "UPPER")
            fill(0, 8, 0, n, 1.0);
        else if (w[0] == "LOWER")
            fill(0, 8, 8 - n, 8, 1.0);
        else if (w[0] == "LEFT")
            fill(0, n, 0, 8, 1.0);
        else if (w[0] == "RIGHT")
            fill(8 - n, 8, 0, 8, 1.0);
    } else if (!w.empty() && w[0] == "QUADRANT") {
        // Each step of three takes a vertical and a horizontal word and skips the AND that
        // follows. "QUADRANT UPPER LEFT AND LOWER RIGHT" is read at i = 1 and i = 4.
        for (std::size_t i = 1; i + 1 < w.size(); i += 3) {
            const bool upper = w[i] == "UPPER";
            const bool left = w[i + 1] == "LEFT";
            fill(left ? 0 : 4, left ? 4 : 8, upper ? 0 : 4, upper ? 4 : 8, 1.0);
        }
    }
    // A name that fits no branch yields a grid of zeros.
    return grid;
}

EighthGrid gridFromRects(std::span<const BlockElementRect> rects)
{
    EighthGrid grid {};
    // The rectangle's edges are used as half-open indexes without a bounds check, so they must lie
    // within 0 to 8. Overlaps within one character do not show here, since the later rectangle
    // overwrites the earlier one.
    for (const BlockElementRect& r : rects) {
        for (int y = r.y0; y < r.y1; ++y) {
            for (int x = r.x0; x < r.x1; ++x)
                grid[std::size_t(y)][std::size_t(x)] = blockAlphaRawValue(r.alpha);
        }
    }
    return grid;
}

TEST(BlockAlphaTest, OnlyTheFourFractionsNameACase)
{
    for (BlockAlpha alpha : {BlockAlpha::full, BlockAlpha::dark, BlockAlpha::medium, BlockAlpha::light})
        EXPECT_EQ(blockAlphaFromRawValue(blockAlphaRawValue(alpha)), alpha);
    EXPECT_EQ(blockAlphaRawValue(BlockAlpha::dark), 0.75);
    EXPECT_EQ(blockAlphaRawValue(BlockAlpha::light), 0.25);
    // 1.0000001 is in the list to show that the lookup takes exact values only, with no tolerance.
    for (double raw : {0.0, 0.3, -0.25, 1.0000001, 2.0})
        EXPECT_FALSE(blockAlphaFromRawValue(raw).has_value()) << raw;
}

TEST(BlockElementTableTest, EveryBlockElementCoversWhatItsUnicodeNameSays)
{
    for (uint32_t cp = 0x2580; cp <= 0x259F; ++cp) {
        const auto rects = blockElementRects(cp);
        // These two stop the test on failure, because the optional is dereferenced straight
        // afterwards.
        ASSERT_TRUE(rects.has_value()) << std::hex << cp;
        ASSERT_FALSE(rects->empty()) << std::hex << cp;
        const std::string name = unicodeName(cp);
        // Comparing doubles exactly works because 0.25, 0.5, 0.75 and 1 have exact binary forms.
        EXPECT_EQ(gridFromRects(*rects), gridFromName(name)) << name;
    }
    // 0x257F and 0x25A0 are the direct neighbours of the range, so an off-by-one at either end
    // shows up.
    for (uint32_t cp : {0u, 0x41u, 0x257Fu, 0x25A0u, 0x10FFFFu, 0xFFFFFFFFu})
        EXPECT_FALSE(blockElementRects(cp).has_value()) << std::hex << cp;
}

struct BlockCell {
    int widthPx;
    int heightPx;
    qreal dpr;
};

// The code point must be in the table, as the lookup result is dereferenced unchecked. A
// columnWidth of 2 draws one character across two cells, and the canvas grows to fit it.
QImage renderBlock(uint32_t codePoint, BlockCell cell, int columnWidth = 1, QColor color = Qt::black,
    bool antiAlias = false, int cellsWide = 0)
{
    const int canvasCells = std::max(cellsWide, columnWidth);
    QImage image = transparentCanvas(cell.widthPx * canvasCells, cell.heightPx, cell.dpr);
    QPainter painter(&image);
    drawBlockElementRects(painter, *blockElementRects(codePoint), color, 0, 0,
        columnWidth * cell.widthPx / cell.dpr, cell.heightPx / cell.dpr, cell.dpr, antiAlias);
    return image;
}

struct SnapCase {
    // Expected rectangles may share pixels, as the two for 0x2599 do in column 4.
    uint32_t codePoint;
    BlockCell cell;
    int columnWidth;
    std::vector<QRect> expected; // device pixels
};

// Eighths that fall between device pixels grow outwards to whole pixels.
TEST(BlockElementDrawingTest, FillsTheEighthsWidenedToWholeDevicePixels)
{
    // Start edges round down and end edges round up. The lowest eighth of an 18 pixel cell starts
    // at 18 * 7 / 8 = 15.75, so it fills rows 15 to 17; at ratio 2 the 36 pixel cell gives 31.5,
    // hence row 31 and five rows.
    const std::vector<SnapCase> cases = {
        {0x2580, {8, 16, 1}, 1, {QRect(0, 0, 8, 8)}}, // ▀
        {0x2584, {9, 18, 1}, 1, {QRect(0, 9, 9, 9)}}, // ▄
        {0x2581, {9, 18, 1}, 1, {QRect(0, 15, 9, 3)}}, // ▁ from 15.75
        {0x2594, {10, 21, 1}, 1, {QRect(0, 0, 10, 3)}}, // ▔ to 2.625
        {0x258F, {9, 18, 1}, 1, {QRect(0, 0, 2, 18)}}, // ▏ to 1.125
        {0x2595, {10, 21, 1}, 1, {QRect(8, 0, 2, 21)}}, // ▕ from 8.75
        {0x258C, {9, 18, 1}, 1, {QRect(0, 0, 5, 18)}}, // ▌ to 4.5
        {0x2590, {9, 18, 1}, 1, {QRect(4, 0, 5, 18)}}, // ▐ from 4.5
        {0x2597, {9, 18, 1}, 1, {QRect(4, 9, 5, 9)}}, // ▗
        {0x2599, {9, 18, 1}, 1, {QRect(0, 0, 5, 18), QRect(4, 9, 5, 9)}}, // ▙
        {0x259A, {10, 21, 1}, 1, {QRect(0, 0, 5, 11), QRect(5, 10, 5, 11)}}, // ▚ rows meet at 10.5
        {0x2581, {18, 36, 2}, 1, {QRect(0, 31, 18, 5)}}, // ▁ from 31.5 device pixels
        {0x2589, {20, 42, 2}, 1, {QRect(0, 0, 18, 42)}}, // ▉ to 17.5
        {0x2586, {15, 30, 1.5}, 1, {QRect(0, 7, 15, 23)}}, // ▆ from 7.5
        {0x258C, {9, 18, 1}, 2, {QRect(0, 0, 9, 18)}}, // wide ▌ covers exactly its first cell
        {0x2590, {9, 18, 1}, 2, {QRect(9, 0, 9, 18)}}, // wide ▐ its second
        {0x2595, {8, 16, 2}, 2, {QRect(14, 0, 2, 16)}}, // wide ▕: an eighth of the double width
    };
    for (const SnapCase& c : cases) {
        const QImage image = renderBlock(c.codePoint, c.cell, c.columnWidth);
        EXPECT_EQ(coverageRows(image), rowsFromRects(image.width(), image.height(), c.expected))
            << std::hex << c.codePoint << std::dec << " in " << c.cell.widthPx << "x" << c.cell.heightPx << " at "
            << c.cell.dpr << " x" << c.columnWidth;
    }
}

// A grid of full blocks must tile the area: no pixel left empty, none painted twice. A
// translucent colour makes a double paint visible. Fractional ratios put cell edges at positions
// that are whole device pixels only up to rounding noise.
TEST(BlockElementDrawingTest, FullBlocksTileWithoutGapsOrOverlaps)
{
    const std::vector<BlockCell> cells
        = {{8, 16, 1}, {9, 18, 1}, {10, 21, 1}, {16, 32, 2}, {18, 36, 2}, {8, 16, 1.25}, {11, 23, 1.5}, {7, 15, 1.75}};
    const QColor translucent(20, 40, 60, 128);
    constexpr int columns = 23;
    constexpr int rows = 7;
    for (const BlockCell& cell : cells) {
        QImage image = transparentCanvas(cell.widthPx * columns, cell.heightPx * rows, cell.dpr);
        {
            // The painter lives in its own scope so that painting has ended before the pixels are
            // read.
            QPainter painter(&image);
            const qreal w = cell.widthPx / cell.dpr;
            const qreal h = cell.heightPx / cell.dpr;
            for (int row = 0; row < rows; ++row) {
                for (int column = 0; column < columns; ++column)
                    drawBlockElementRects(painter, *blockElementRects(0x2588), translucent, column * w, row * h, w, h,
                        cell.dpr, false);
            }
        }
        // Wrong pixels are counted, giving one message per cell size rather than one per pixel.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                wrong += alphaAt(image, x, y) != 128;
        }
        EXPECT_EQ(wrong, 0) << cell.widthPx << "x" << cell.heightPx << " at " << cell.dpr;
    }
}

// Quadrants snapped outwards share a pixel column in odd-sized cells; it must not be painted twice.
TEST(BlockElementDrawingTest, OverlappingQuadrantsOfOneCharacterPaintOnce)
{
    const QImage image = renderBlock(0x259B, {9, 18, 1}, 1, QColor(0, 0, 0, 128)); // ▛
    for (int y = 0; y < 18; ++y) {
        for (int x = 0; x < 9; ++x) {
            // The left half of 9 pixels ends at 4.5 and widens to columns 0 to 4, while the right
            // half starts at column 4. The shared column 4 must still read 128 in the upper rows.
            const bool covered = y < 9 || x < 5;
            EXPECT_EQ(alphaAt(image, x, y), covered ? 128 : 0) << x << "," << y;
        }
    }
}

TEST(BlockElementDrawingTest, ShadesFillTheWholeCellAtTheirFractionOfTheColourAlpha)
{
    struct ShadeCase {
        uint32_t codePoint;
        int colourAlpha;
        int expectedAlpha;
    };
    // The expected alpha is the colour's alpha times the shade: 255 * 0.25 = 63.75 gives 64, and
    // 128 * 0.75 gives 96. The check below allows a difference of 1 for rounding.
    const std::vector<ShadeCase> cases = {
        {0x2591, 255, 64}, // ░
        {0x2592, 255, 128}, // ▒
        {0x2593, 255, 191}, // ▓
        {0x2593, 128, 96},
        {0x2588, 128, 128},
    };
    for (const ShadeCase& c : cases) {
        for (BlockCell cell : {BlockCell {9, 18, 1}, BlockCell {20, 42, 2}}) {
            const QImage image = renderBlock(c.codePoint, cell, 1, QColor(200, 10, 10, c.colourAlpha));
            int outside = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    outside += std::abs(alphaAt(image, x, y) - c.expectedAlpha) > 1;
            }
            EXPECT_EQ(outside, 0) << std::hex << c.codePoint << std::dec << " alpha " << c.colourAlpha;
        }
    }
}

TEST(BlockElementDrawingTest, AntiAliasingKeepsFractionalEdgesPartial)
{
    const BlockCell cell {9, 18, 1};
    // With smoothing on, row 15 is covered only from 15.75 down, so its alpha lies strictly
    // between 0 and 255. Row 14 stays empty and row 16 is full, whereas the snapped version fills
    // row 15 completely.
    const QImage smooth = renderBlock(0x2581, cell, 1, Qt::black, true); // ▁ from 15.75
    const QImage snapped = renderBlock(0x2581, cell, 1, Qt::black, false);
    for (int x = 0; x < 9; ++x) {
        EXPECT_EQ(alphaAt(smooth, x, 14), 0);
        EXPECT_GT(alphaAt(smooth, x, 15), 0);
        EXPECT_LT(alphaAt(smooth, x, 15), 255);
        EXPECT_EQ(alphaAt(smooth, x, 16), 255);
        EXPECT_EQ(alphaAt(snapped, x, 15), 255);
    }
    // The last argument asks for the smoothed form, which keeps the fraction: 18 * 7 / 8 = 15.75,
    // leaving a height of 2.25.
    const QRectF exact = blockElementRectInCell((*blockElementRects(0x2581))[0], 0, 0, 9, 18, 1, true);
    EXPECT_EQ(exact, QRectF(0, 15.75, 9, 2.25));
}

TEST(BlockElementDrawingTest, LeavesThePainterAsItFoundIt)
{
    QImage image = transparentCanvas(9, 18, 1);
    QPainter painter(&image);
    // The hint is off beforehand and the drawing call asks for smoothing, so a hint left switched
    // on would be noticed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    drawBlockElementRects(painter, *blockElementRects(0x2592), Qt::black, 0, 0, 9, 18, 1, true);
    EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing));
}

} // namespace
} // namespace Marrowick
