// The drawn screen, probed at known cells: backgrounds, foreground colours and their rules,
// decorations, box drawing on the pixel grid, wide characters, clusters and emoji, selection
// and double-width rows.
#include "DrawingTestSupport.h"
#include "GuiText/CellGlyphCache.h"

#include "Marrowick/View/BoxDrawing.h"
#include "Marrowick/View/NewGlyphBudget.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace Marrowick {
namespace {

using Testing::DrawingFixture;

constexpr int cw = DrawingFixture::cellWidth;
constexpr int ch = DrawingFixture::cellHeight;

// Pixel rows of a cell from its top, where the row's baseline lies.
int baselineRow(const TerminalView& view)
{
    const QFontMetricsF metrics(view.fontSet().normal);
    return ch - static_cast<int>(std::ceil(metrics.descent() + std::max(0.0, metrics.leading())));
}

// The image of one cell.
QImage cellImage(const QImage& image, int col, int row, int span = 1)
{
    return image.copy(DrawingFixture::cellRect(col, row, span));
}

// Runs of consecutive pixels of the colour along one pixel row of an area, as (start, length).
std::vector<std::pair<int, int>> runsAlong(const QImage& image, int y, int left, int width, const QColor& color)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = left; x < left + width; ++x) {
        if (image.pixelColor(x, y) != color)
            continue;
        if (!runs.empty() && runs.back().first + runs.back().second == x - left)
            ++runs.back().second;
        else
            runs.push_back({ x - left, 1 });
    }
    return runs;
}

std::vector<int> nonZeroIndexes(const std::vector<int>& counts)
{
    std::vector<int> indexes;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] != 0)
            indexes.push_back(static_cast<int>(i));
    }
    return indexes;
}

TEST(TerminalDrawingScreen, BackgroundsOfPaletteDirectAndDefaultColours)
{
    DrawingFixture f;
    f.view.feed("\x1b[41m \x1b[48;5;196m \x1b[48;2;10;20;30m \x1b[0m \x1b[101m ");
    const QImage image = f.render();
    EXPECT_EQ(DrawingFixture::cellCentre(image, 0, 0), f.palette(1));
    EXPECT_EQ(DrawingFixture::cellCentre(image, 1, 0), f.palette(196));
    EXPECT_EQ(DrawingFixture::cellCentre(image, 2, 0), QColor(10, 20, 30));
    EXPECT_EQ(DrawingFixture::cellCentre(image, 3, 0), f.background());
    EXPECT_EQ(DrawingFixture::cellCentre(image, 4, 0), f.palette(9));
    // Each fill stays inside its cell.
    EXPECT_EQ(DrawingFixture::pixel(image, cw - 1, ch - 1), f.palette(1));
    EXPECT_EQ(DrawingFixture::pixel(image, cw, 0), f.palette(196));
    EXPECT_EQ(DrawingFixture::pixel(image, 0, ch), f.background());
}

TEST(TerminalDrawingScreen, LastColumnBackgroundFillsTheGridsLeftoverButNotTheScrollerMargin)
{
    DrawingFixture f(20, 4);
    // Four pixels more than 20 columns and the scroller's margin.
    f.view.resize(f.view.width() + 4, f.view.height());
    ASSERT_EQ(f.view.getTerminal().cols(), 20);
    f.view.feed("\x1b[44m\x1b[20G \x1b[0m");
    const QImage image = f.render();
    const int margin = image.width() - static_cast<int>(TerminalView::scrollerWidth);
    EXPECT_EQ(DrawingFixture::pixel(image, 20 * cw + 3, 5), f.palette(4)) << "the leftover past the last column";
    for (const int x : { margin, margin + 7, image.width() - 1 })
        EXPECT_EQ(DrawingFixture::pixel(image, x, 5), f.background()) << "the margin at x " << x;
    EXPECT_EQ(DrawingFixture::pixel(image, 20 * cw + 3, ch + 5), f.background());
}

TEST(TerminalDrawingScreen, ForegroundColourRules)
{
    // Full blocks fill their cell with the foreground colour, so the colour shows exactly.
    struct Case {
        const char* sgr;
        bool useBrightColors;
        std::function<QColor(DrawingFixture&)> expected;
    };
    const std::vector<Case> cases {
        { "31", true, [](DrawingFixture& f) { return f.palette(1); } },
        { "1;31", true, [](DrawingFixture& f) { return f.palette(9); } },
        { "1;37", true, [](DrawingFixture& f) { return f.palette(7); } },
        { "91", true, [](DrawingFixture& f) { return f.palette(9); } },
        { "91", false, [](DrawingFixture& f) { return f.palette(1); } },
        { "1;38;5;196", false, [](DrawingFixture& f) { return f.palette(196); } },
        { "38;2;200;100;50", true, [](DrawingFixture&) { return QColor(200, 100, 50); } },
        { "2;38;2;255;255;255;48;2;0;0;0", true, [](DrawingFixture&) { return QColor::fromRgbF(0.5, 0.5, 0.5); } },
        { "7", true, [](DrawingFixture& f) { return TerminalView::complement(f.view.nativeForegroundColor()); } },
        { "7;31;42", true, [](DrawingFixture& f) { return f.palette(2); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sgr);
        DrawingFixture f;
        f.view.setUseBrightColors(c.useBrightColors);
        f.view.feed(std::string("\x1b[") + c.sgr + "m\u2588");
        const QColor drawn = DrawingFixture::cellCentre(f.render(), 0, 0);
        const QColor expected = c.expected(f);
        EXPECT_NEAR(drawn.red(), expected.red(), 1);
        EXPECT_NEAR(drawn.green(), expected.green(), 1);
        EXPECT_NEAR(drawn.blue(), expected.blue(), 1);
    }
}

TEST(TerminalDrawingScreen, InverseCellsSwapTheirColours)
{
    DrawingFixture f;
    f.view.feed("\x1b[7mI\x1b[0m \x1b[7;31;42m \x1b[0m");
    const QImage image = f.render();
    // Default colours invert to the complements of the view's colours: the background of the
    // cell is the complement of the view's background.
    EXPECT_EQ(DrawingFixture::pixel(image, 0, 0), TerminalView::complement(f.view.nativeBackgroundColor()));
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 0), DrawingFixture::pixel(image, 0, 0)), 0);
    EXPECT_EQ(DrawingFixture::cellCentre(image, 2, 0), f.palette(1));
}

TEST(TerminalDrawingScreen, ConcealedCellsShowOnlyTheirBackground)
{
    DrawingFixture f;
    f.view.feed("W\x1b[8mW\x1b[4mW\x1b[9m\u2588\u2500\x1b[0;8;41mW");
    const QImage image = f.render();
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 0), f.background()), 0);
    for (int col = 1; col <= 4; ++col) {
        SCOPED_TRACE(col);
        EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(col, 0), f.background()), 0);
    }
    EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(5, 0), f.palette(1)), 0);
}

TEST(TerminalDrawingScreen, UnderlineStylesInTheUnderlineColour)
{
    // Three underlined spaces in pure red per row; rows 0 to 4: single, double, curly, dotted,
    // dashed.
    DrawingFixture f;
    f.view.feed("\x1b[58;2;255;0;0m\x1b[4:1m   \r\n\x1b[4:2m   \r\n\x1b[4:3m   \r\n\x1b[4:4m   \r\n\x1b[4:5m   \x1b[0m");
    const QImage image = f.render();
    const QColor red(255, 0, 0);
    const int underline = baselineRow(f.view) + static_cast<int>(std::floor(QFontMetricsF(f.view.fontSet().normal).underlinePos()));
    const auto linesOf = [&](int row) { return DrawingFixture::rowCounts(image, DrawingFixture::cellRect(0, row, 3), red); };

    // Single: one full line just under the baseline.
    const std::vector<int> single = linesOf(0);
    ASSERT_EQ(nonZeroIndexes(single).size(), 1u);
    const int singleRow = nonZeroIndexes(single)[0];
    EXPECT_EQ(single[static_cast<std::size_t>(singleRow)], 3 * cw);
    EXPECT_GE(singleRow, baselineRow(f.view));
    EXPECT_NEAR(singleRow, underline, 1);

    // Double: two full lines with a gap, both inside the cell.
    const std::vector<int> doubled = linesOf(1);
    const std::vector<int> doubledRows = nonZeroIndexes(doubled);
    ASSERT_EQ(doubledRows.size(), 2u);
    EXPECT_GT(doubledRows[1] - doubledRows[0], 1);
    EXPECT_EQ(doubled[static_cast<std::size_t>(doubledRows[0])], 3 * cw);
    EXPECT_EQ(doubled[static_cast<std::size_t>(doubledRows[1])], 3 * cw);

    // Curly: a wave over several pixel rows, no row filled through.
    const std::vector<int> curly = linesOf(2);
    EXPECT_GE(nonZeroIndexes(curly).size(), 3u);
    for (const int count : curly)
        EXPECT_LT(count, 3 * cw);

    // Dotted and dashed: one broken line, restarting at each cell; dashes are longer than dots.
    for (const int row : { 3, 4 }) {
        SCOPED_TRACE(row);
        const std::vector<int> counts = linesOf(row);
        ASSERT_EQ(nonZeroIndexes(counts).size(), 1u);
        const int y = row * ch + nonZeroIndexes(counts)[0];
        for (int col = 0; col < 3; ++col) {
            const auto runs = runsAlong(image, y, col * cw, cw, red);
            ASSERT_GE(runs.size(), 2u);
            EXPECT_EQ(runs[0].first, 0);
            int longest = 0;
            for (const auto& run : runs)
                longest = std::max(longest, run.second);
            if (row == 3)
                EXPECT_LE(longest, 2);
            else
                EXPECT_EQ(longest, 2);
        }
    }
    const int dotted = linesOf(3)[static_cast<std::size_t>(nonZeroIndexes(linesOf(3))[0])];
    const int dashed = linesOf(4)[static_cast<std::size_t>(nonZeroIndexes(linesOf(4))[0])];
    EXPECT_LT(dotted, dashed);
    EXPECT_LT(dashed, 3 * cw);
}

TEST(TerminalDrawingScreen, UnderlinesEndAtTheirCellsEdges)
{
    // One underlined space between plain ones: nothing of its line reaches a neighbouring cell.
    const std::pair<const char*, const char*> styles[] = {
        { "single", "4:1" }, { "double", "4:2" }, { "curly", "4:3" }, { "dashed", "4:5" } };
    for (const auto& [name, sgr] : styles) {
        SCOPED_TRACE(name);
        DrawingFixture f;
        f.view.feed(std::string("  \x1b[58;2;255;0;0m\x1b[") + sgr + "m \x1b[0m  ");
        const QImage image = f.render();
        EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(2, 0), f.background()), 0);
        EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(1, 0), f.background()), 0);
        EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(3, 0), f.background()), 0);
    }
}

TEST(TerminalDrawingScreen, UnderlinesTakeTheTextColourAndSpanWideCharacters)
{
    DrawingFixture f;
    f.view.feed("\x1b[4;38;2;0;255;0m \u4e2d \x1b[0m");
    const QImage image = f.render();
    const std::vector<int> counts = DrawingFixture::rowCounts(image, DrawingFixture::cellRect(0, 0, 5), QColor(0, 255, 0));
    const std::vector<int> rows = nonZeroIndexes(counts);
    ASSERT_FALSE(rows.empty());
    // Under the space, both halves of the wide character and the space after it.
    EXPECT_EQ(counts[static_cast<std::size_t>(rows.back())], 4 * cw);
}

TEST(TerminalDrawingScreen, HighlightedLinksShowADashedUnderlineInTheirColour)
{
    DrawingFixture f;
    f.view.setLinkHighlightMode(LinkHighlightMode::always);
    f.view.feed("\x1b[38;2;255;0;255mlink\x1b[0m");
    const auto payload = TinyAtom::registerPayload(";https://example.com");
    ASSERT_TRUE(payload);
    Buffer& buffer = f.view.getTerminal().buffer();
    for (int col = 0; col < 4; ++col)
        buffer.lines()[buffer.yBase()].update(col, [&](CharData& cell) { cell.payload = *payload; });
    const QImage image = f.render();
    TinyAtom::release(*payload);

    const QColor magenta(255, 0, 255);
    const int underline = baselineRow(f.view) + static_cast<int>(std::floor(QFontMetricsF(f.view.fontSet().normal).underlinePos()));
    for (int col = 0; col < 4; ++col) {
        const auto runs = runsAlong(image, underline, col * cw, cw, magenta);
        ASSERT_GE(runs.size(), 2u) << col;
        EXPECT_EQ(runs[0], std::make_pair(0, 2)) << col;
    }
    // Text without a link has no underline.
    EXPECT_TRUE(runsAlong(image, underline, 4 * cw, cw, magenta).empty());
}

TEST(TerminalDrawingScreen, StrikethroughCrossesAboveTheBaseline)
{
    DrawingFixture f;
    f.view.feed("\x1b[9;38;2;0;0;255m   \x1b[0m");
    const QImage image = f.render();
    const std::vector<int> counts = DrawingFixture::rowCounts(image, DrawingFixture::cellRect(0, 0, 3), QColor(0, 0, 255));
    const std::vector<int> rows = nonZeroIndexes(counts);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(counts[static_cast<std::size_t>(rows[0])], 3 * cw);
    const QFontMetricsF metrics(f.view.fontSet().normal);
    EXPECT_NEAR(rows[0], baselineRow(f.view) - (metrics.xHeight() + 1) / 2, 1);
}

TEST(TerminalDrawingScreen, BoxLinesSitOnWholePixelsInTheCellCentre)
{
    DrawingFixture f;
    f.view.feed("\x1b[38;2;255;255;0m\u2500\u2502\u253c\u2501\x1b[0m");
    const QImage image = f.render();
    const QColor yellow(255, 255, 0);
    // No pixel of the straight lines is blended.
    for (int y = 0; y < ch; ++y) {
        for (int x = 0; x < 4 * cw; ++x) {
            const QColor c = image.pixelColor(x, y);
            ASSERT_TRUE(c == yellow || c == f.background()) << x << "," << y;
        }
    }
    const std::vector<int> horizontal = DrawingFixture::rowCounts(image, DrawingFixture::cellRect(0, 0), yellow);
    const std::vector<int> band = nonZeroIndexes(horizontal);
    ASSERT_FALSE(band.empty());
    const int thickness = static_cast<int>(band.size());
    EXPECT_EQ(band.front(), (ch - thickness) / 2);
    EXPECT_EQ(band.back() - band.front() + 1, thickness);
    for (const int y : band)
        EXPECT_EQ(horizontal[static_cast<std::size_t>(y)], cw);

    const std::vector<int> vertical = DrawingFixture::columnCounts(image, DrawingFixture::cellRect(1, 0), yellow);
    const std::vector<int> columns = nonZeroIndexes(vertical);
    ASSERT_EQ(static_cast<int>(columns.size()), thickness);
    EXPECT_EQ(columns.front(), (cw - thickness) / 2);
    for (const int x : columns)
        EXPECT_EQ(vertical[static_cast<std::size_t>(x)], ch);

    // The cross is both lines at the same places; the heavy line is twice as thick.
    const std::vector<int> crossRows = DrawingFixture::rowCounts(image, DrawingFixture::cellRect(2, 0), yellow);
    for (const int y : band)
        EXPECT_EQ(crossRows[static_cast<std::size_t>(y)], cw);
    EXPECT_EQ(DrawingFixture::columnCounts(image, DrawingFixture::cellRect(2, 0), yellow)[static_cast<std::size_t>(columns.front())], ch);
    EXPECT_EQ(nonZeroIndexes(DrawingFixture::rowCounts(image, DrawingFixture::cellRect(3, 0), yellow)).size(),
        static_cast<std::size_t>(2 * thickness));
}

TEST(TerminalDrawingScreen, LinesKeepToWholeDevicePixelsAtTwiceTheScale)
{
    // Cells of 20 x 40 device pixels: box lines take the base thickness in device pixels and
    // sit in the centre; the underline is a whole number of device pixels thick.
    DrawingFixture f(20, 4, 0, 2);
    f.view.feed("\x1b[38;2;255;255;0m\u2500\u2502\x1b[0m\r\n\x1b[4;38;2;0;255;0m  \x1b[0m");
    const QImage image = f.render();
    const QColor yellow(255, 255, 0);
    const QFontMetricsF metrics(f.view.fontSet().normal);
    const int thickness = static_cast<int>(boxDrawingBaseThicknessPx(metrics.lineWidth(), 2));
    ASSERT_GE(thickness, 2);

    const std::vector<int> horizontal = DrawingFixture::rowCounts(image, QRect(0, 0, 2 * cw, 2 * ch), yellow);
    std::vector<int> expectedRows;
    for (int y = (2 * ch - thickness) / 2; y < (2 * ch - thickness) / 2 + thickness; ++y)
        expectedRows.push_back(y);
    EXPECT_EQ(nonZeroIndexes(horizontal), expectedRows);
    for (const int y : expectedRows)
        EXPECT_EQ(horizontal[static_cast<std::size_t>(y)], 2 * cw);
    const std::vector<int> vertical = DrawingFixture::columnCounts(image, QRect(2 * cw, 0, 2 * cw, 2 * ch), yellow);
    EXPECT_EQ(static_cast<int>(nonZeroIndexes(vertical).size()), thickness);
    EXPECT_EQ(nonZeroIndexes(vertical).front(), (2 * cw - thickness) / 2);

    const std::vector<int> underline = DrawingFixture::rowCounts(image, QRect(0, 2 * ch, 4 * cw, 2 * ch), QColor(0, 255, 0));
    const std::vector<int> underlineRows = nonZeroIndexes(underline);
    ASSERT_FALSE(underlineRows.empty());
    EXPECT_EQ(underlineRows.size(), static_cast<std::size_t>(std::max(1.0, std::round(metrics.lineWidth() * 2))));
    for (const int y : underlineRows)
        EXPECT_EQ(underline[static_cast<std::size_t>(y)], 4 * cw);
}

TEST(TerminalDrawingScreen, BlockElementsFillTheirEighths)
{
    DrawingFixture f;
    f.view.feed("\x1b[38;2;0;255;255m\u2580\u2590\u2592");
    const QImage image = f.render();
    const QColor cyan(0, 255, 255);
    const std::vector<int> upper = DrawingFixture::rowCounts(image, DrawingFixture::cellRect(0, 0), cyan);
    EXPECT_EQ(nonZeroIndexes(upper), (std::vector<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    const std::vector<int> right = DrawingFixture::columnCounts(image, DrawingFixture::cellRect(1, 0), cyan);
    EXPECT_EQ(nonZeroIndexes(right), (std::vector<int> { 5, 6, 7, 8, 9 }));
    // The medium shade is the colour at half its alpha over the background.
    const QColor shade = DrawingFixture::cellCentre(image, 2, 0);
    EXPECT_NEAR(shade.green(), 128, 2);
    EXPECT_NEAR(shade.red(), 0, 1);
}

TEST(TerminalDrawingScreen, CustomGlyphsOffDrawsTheFontsGlyphsInTheSameCells)
{
    DrawingFixture f;
    f.view.setCustomBlockGlyphs(false);
    f.view.feed("\x1b[38;2;255;255;0m\u2588x");
    const QImage image = f.render();
    // The font's full block is antialiased text, not an exact fill, but stays in its cell.
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 0), f.background()), 0);
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(1, 0), f.background()), 0);
}

TEST(TerminalDrawingScreen, WideCharacterBackgroundCoversTwoCellsAndTheNextGlyphKeepsItsCell)
{
    DrawingFixture f;
    f.view.feed("x\r\n\x1b[41m\u4e2d\x1b[0mx");
    const QImage image = f.render();
    EXPECT_EQ(DrawingFixture::pixel(image, 0, ch), f.palette(1));
    EXPECT_EQ(DrawingFixture::pixel(image, 2 * cw - 1, ch), f.palette(1));
    EXPECT_EQ(DrawingFixture::pixel(image, 2 * cw, ch), f.background());
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 1, 2), f.palette(1)), 0);
    // The x after it is drawn exactly as an x in column 0.
    EXPECT_EQ(cellImage(image, 2, 1), cellImage(image, 0, 0));
    EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(3, 1), f.background()), 0);
}

TEST(TerminalDrawingScreen, ClustersKeepTheFollowingGlyphsInTheirCells)
{
    // A base with a combining mark (precomposed or not), a base with marks that cannot
    // compose, and a joined emoji sequence: each is one cell (two for the emoji) and the x after
    // it is drawn exactly like an x in column 0.
    struct Case {
        const char* text;
        int xColumn;
    };
    for (const Case& c : { Case { "e\u0301x", 1 }, Case { "q\u0323\u0301x", 1 },
             Case { "\U0001F468\u200D\U0001F469\u200D\U0001F467x", 2 } }) {
        SCOPED_TRACE(c.text);
        DrawingFixture f;
        f.view.feed(std::string("x\r\n") + c.text);
        const QImage image = f.render();
        EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 1, c.xColumn), f.background()), 0);
        EXPECT_EQ(cellImage(image, c.xColumn, 1), cellImage(image, 0, 0));
        EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(c.xColumn + 1, 1, 3), f.background()), 0);
    }
}

TEST(TerminalDrawingScreen, MarksWithoutAPrecomposedFormSitOnTheirBase)
{
    // x with a low line, a with an overline, o with a tilde overlay: the mark's ink lies over the
    // base's cell, none of it in the next cell.
    for (const char* text : { "x\u0332", "a\u0305", "o\u0334" }) {
        SCOPED_TRACE(text);
        DrawingFixture f;
        f.view.feed(std::string(text) + "\r\n" + std::string(text, 1));
        const QImage image = f.render();
        const int withMark = DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 0), f.background());
        const int base = DrawingFixture::inkIn(image, DrawingFixture::cellRect(0, 1), f.background());
        EXPECT_GT(withMark, base) << "the mark is drawn in its base's cell";
        EXPECT_EQ(DrawingFixture::inkIn(image, DrawingFixture::cellRect(1, 0, 3), f.background()), 0);
    }
}

TEST(TerminalDrawingScreen, CellsAreShapedOncePerFontWithEveryGlyphOfTheirCluster)
{
    DrawingFixture f;
    const TerminalView::FontSet& fonts = f.view.fontSet();
    CellGlyphCache cache;
    cache.useFonts({ fonts.normal, fonts.bold, fonts.italic, fonts.boldItalic });
    // A base whose marks cannot compose keeps a glyph per mark: the case that used to push
    // later glyphs into the wrong cells.
    EXPECT_GT(cache.glyphs(QString::fromUtf8("q\u0323\u0301"), 0).size(), 1u);
    const auto x = cache.glyphs(QStringLiteral("x"), 0);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_EQ(cache.glyphs(QStringLiteral("x"), 0).data(), x.data());
    EXPECT_EQ(cache.shapedCount(), 2u);
    cache.glyphs(QStringLiteral("x"), 1);
    EXPECT_EQ(cache.shapedCount(), 3u);
    cache.useFonts({ fonts.bold, fonts.bold, fonts.italic, fonts.boldItalic });
    EXPECT_EQ(cache.shapedCount(), 0u);
}

TEST(TerminalDrawingScreen, EmojiAreDrawnInColour)
{
    DrawingFixture f;
    if (!QFontDatabase::families().contains(QStringLiteral("Noto Color Emoji")))
        GTEST_SKIP() << "no colour emoji font installed (fonts-noto-color-emoji)";
    f.view.feed("\U0001F600x");
    const QImage image = f.render();
    int coloured = 0;
    const QRect emoji = DrawingFixture::cellRect(0, 0, 2);
    for (int y = emoji.top(); y <= emoji.bottom(); ++y) {
        for (int x = emoji.left(); x <= emoji.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - c.blue()) > 60)
                ++coloured;
        }
    }
    EXPECT_GT(coloured, 10);
    EXPECT_GT(DrawingFixture::inkIn(image, DrawingFixture::cellRect(2, 0), f.background()), 0);
}

TEST(TerminalDrawingScreen, SelectedCellsTakeTheSelectionColourOverTheirOwn)
{
    DrawingFixture f(20, 4);
    f.view.setSelectedTextBackgroundColor(QColor(0, 0, 200));
    f.view.feed("a\x1b[41mb\x1b[0mcd");
    const std::int64_t row = f.view.getTerminal().buffer().yDisp();
    f.view.selection = std::pair { Position { 0, row }, Position { 3, row } };
    const QImage image = f.render();
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(DrawingFixture::pixel(image, col * cw + 1, 1), QColor(0, 0, 200)) << col;
    EXPECT_EQ(DrawingFixture::pixel(image, 3 * cw + 1, 1), f.background());
}

TEST(TerminalDrawingScreen, DoubleWidthRowsDrawEveryCellTwiceAsWide)
{
    DrawingFixture f;
    f.view.feed("\x1b#6\x1b[38;2;0;255;0ma\u2588");
    const QImage image = f.render();
    const std::vector<int> columns = DrawingFixture::columnCounts(image, DrawingFixture::cellRect(0, 0, 6), QColor(0, 255, 0));
    EXPECT_EQ(columns[static_cast<std::size_t>(2 * cw - 1)], 0);
    for (int x = 2 * cw; x < 4 * cw; ++x)
        EXPECT_EQ(columns[static_cast<std::size_t>(x)], ch) << x;
    EXPECT_EQ(columns[static_cast<std::size_t>(4 * cw)], 0);
}

TEST(TerminalDrawingScreen, StripBelowTheLastRowShowsTheBackground)
{
    // Scrolled back one line, the line after the last whole row exists but must not show in the
    // 7-pixel strip under it.
    DrawingFixture f(20, 4, 7);
    for (int i = 0; i < 10; ++i)
        f.view.feed("\r\n\x1b[34m\u2588\u2588\u2588\x1b[0m");
    f.view.scrollUp(1);
    const QImage image = f.render();
    EXPECT_EQ(DrawingFixture::pixel(image, 1, 3 * ch + 1), f.palette(4));
    for (int y = 4 * ch; y < image.height(); ++y)
        EXPECT_EQ(DrawingFixture::pixel(image, 1, y), f.background()) << y;
}

// Texts never painted before take at most a paint's share of time, one at least: the row is
// painted without the rest, a paint comes a frame interval later with more of them, and the
// settled screen is the one a paint without a share shows.
TEST(TerminalDrawingScreen, NewGlyphsArePaintedWithinAPaintsShare)
{
    Testing::ManualScheduler scheduler;
    // Every reading moves this clock 3 ms on: each new text costs 3 ms, so the share is spent
    // once the texts every paint draws whatever they cost are drawn.
    std::uint64_t nowNs = scheduler.nowNs;
    Testing::FixedCellView<> view(QSizeF(cw, ch), 1.0,
        QRect(0, 0, 24 * cw + static_cast<int>(TerminalView::scrollerWidth), 3 * ch), std::nullopt, nullptr,
        TerminalViewTiming { &scheduler, [&] { return nowNs += 3'000'000; } });
    view.feed("ab");
    view.grab();
    ASSERT_EQ(view.cellsDeferredLastPaint(), 0);
    const std::size_t tasks = scheduler.pendingCount();
    // 21 new letters after the two known ones.
    static_assert(NewGlyphBudget::textsAtLeast == 16);
    view.feed("cdefghijklmnopqrstuvw\r\nab");
    const QColor background = view.nativeBackgroundColor();
    const auto inked = [&](const QImage& image, int col, int row) {
        return DrawingFixture::inkIn(image, DrawingFixture::cellRect(col, row), background) > 0;
    };

    const QImage first = view.grab().toImage();
    EXPECT_EQ(view.cellsDeferredLastPaint(), 5);
    for (int col = 0; col < 23; ++col)
        EXPECT_EQ(inked(first, col, 0), col < 18) << col;
    EXPECT_TRUE(inked(first, 0, 1) && inked(first, 1, 1)) << "texts painted before cost nothing";
    // The paint that brings the rest is asked for a frame interval later, once.
    ASSERT_EQ(scheduler.pendingCount(), tasks + 1);
    const std::vector<double> delays = scheduler.pendingDelaysMs();
    EXPECT_TRUE(std::ranges::any_of(delays, [](double ms) { return std::abs(ms - 1000.0 / 60) < 0.01; }));

    const QImage settled = view.grab().toImage();
    EXPECT_EQ(view.cellsDeferredLastPaint(), 0);
    EXPECT_EQ(scheduler.pendingCount(), tasks) << "nothing is owed: no paint is asked for";

    // The text's cells (the caret, a widget of its own, is beside them).
    DrawingFixture unlimited(24, 3);
    unlimited.view.feed("abcdefghijklmnopqrstuvw\r\nab");
    const QImage whole = unlimited.render();
    for (const QRect& cells : { DrawingFixture::cellRect(0, 0, 23), DrawingFixture::cellRect(0, 1, 2) })
        EXPECT_EQ(settled.copy(cells).convertToFormat(QImage::Format_ARGB32_Premultiplied), whole.copy(cells));
}

// Output that comes faster than frames (more than a screenful since the last paint) is soon drawn
// over: its paint takes half the share of new glyphs, and a key typed elsewhere waits less for it.
TEST(TerminalDrawingScreen, APaintOfMoreThanAScreenfulTakesHalfTheShareOfNewGlyphs)
{
    static_assert(NewGlyphBudget::floodSeconds == NewGlyphBudget::seconds / 2);
    // 60 letters never painted before, each 0.1 ms on this clock: 40 fit the whole share, 20 half.
    const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    const struct {
        std::string output;
        std::int64_t deferred;
    } cases[] = {
        { letters, 20 },
        // Carriage returns move nothing but are output all the same: 100 bytes, more than 24 x 4.
        { std::string(40, '\r') + letters, 40 },
    };
    for (const auto& [output, deferred] : cases) {
        Testing::ManualScheduler scheduler;
        std::uint64_t nowNs = scheduler.nowNs;
        Testing::FixedCellView<> view(QSizeF(cw, ch), 1.0,
            QRect(0, 0, 24 * cw + static_cast<int>(TerminalView::scrollerWidth), 4 * ch), std::nullopt, nullptr,
            TerminalViewTiming { &scheduler, [&] { return nowNs += 100'000; } });
        view.grab();
        view.feed(output);
        view.grab();
        EXPECT_EQ(view.cellsDeferredLastPaint(), deferred) << output.size() << " bytes";
    }
}

// However slow the machine, a paint draws a keystroke's echo or a short line of new glyphs whole.
TEST(TerminalDrawingScreen, AShortLineOfNewGlyphsIsPaintedWholeWhateverTheyCost)
{
    Testing::ManualScheduler scheduler;
    std::uint64_t nowNs = scheduler.nowNs;
    Testing::FixedCellView<> view(QSizeF(cw, ch), 1.0,
        QRect(0, 0, 10 * cw + static_cast<int>(TerminalView::scrollerWidth), 3 * ch), std::nullopt, nullptr,
        TerminalViewTiming { &scheduler, [&] { return nowNs += 3'000'000; } });
    view.feed("row five");
    const QImage painted = view.grab().toImage();
    EXPECT_EQ(view.cellsDeferredLastPaint(), 0);
    const QColor background = view.nativeBackgroundColor();
    for (const int col : { 0, 1, 2, 4, 5, 6, 7 })
        EXPECT_GT(DrawingFixture::inkIn(painted, DrawingFixture::cellRect(col, 0), background), 0) << col;
}

} // namespace
} // namespace Marrowick
