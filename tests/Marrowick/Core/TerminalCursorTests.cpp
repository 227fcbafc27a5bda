/*
 * Feeds escape sequences to a terminal and checks where the cursor, the scroll region, the margins
 * and the affected rows end up. Most checks are rows of one table: a parameterized test builds a
 * fresh 80x24 terminal per row, sets the modes, feeds a setup string and then the input, and
 * compares the final position. The tests after the table cover effects that a position alone can't
 * show, such as refused regions, wrap flags, dirty rows and line generations. Sequences count rows
 * and columns from 1, while the expected values count from 0.
 */
#include "TerminalFixture.h"

#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

// The table's numbers rest on this size: 79 is the last column and 23 the last row.
TerminalOptions screen80x24()
{
    TerminalOptions options;
    options.cols = 80;
    options.rows = 24;
    return options;
}

// One row of the table. The initializers there are positional, so reordering these fields would
// silently swap values of the same type, such as the two modes or the two strings.
struct CursorCase {
    // Also becomes the test's name through the generator at the end of the table, so it must be
    // unique and hold only characters that googletest accepts in names.
    const char* name;
    bool origin;
    bool margins; // left/right margin mode
    // Fed before the input to place the cursor, region, margins or tab stops. When empty, the case
    // starts from a new terminal with the cursor at 0, 0.
    std::string setup;
    std::string input;
    // Can be 80, one past the last column, while a wrap is pending: an x printed at column 79
    // leaves the cursor there, and the next printed character would go to the next row.
    std::int64_t x;
    // Counts from the top of the screen even in origin mode. With region 5;10, a move to 2;3 ends
    // at y = 4 + 1 = 5 and x = 2.
    std::int64_t y;
};

// Googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// CursorCase. Without it, a failure would print the struct's raw bytes.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

class CursorMotion : public ::testing::TestWithParam<CursorCase> { };

TEST_P(CursorMotion, EndsWhereExpected)
{
    const CursorCase& c = GetParam();
    TerminalHarness h(screen80x24());
    // The modes come before the setup because they change how it is read: CSI s sets margins only
    // in margin mode, and in origin mode with margins 11;30 a move to 1;5 lands on column 10 + 4 =
    // 14.
    h.t().originMode = c.origin;
    h.t().marginMode = c.margins;
    h.buffer().marginMode = c.margins;
    h.feed(c.setup);
    h.feed(c.input);
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { c.x, c.y }));
}

// Region 5;10 is rows 4–9; margins 11;30 are columns 10–29.
INSTANTIATE_TEST_SUITE_P(Table, CursorMotion,
    ::testing::Values(
        CursorCase { "cupWithoutParametersHomes", false, false, "\x1b[5;5H", "\x1b[H", 0, 0 },
        CursorCase { "cupZeroZeroHomes", false, false, "\x1b[5;5H", "\x1b[0;0H", 0, 0 },
        CursorCase { "cupClampsToTheScreen", false, false, "", "\x1b[999;999H", 79, 23 },
        CursorCase { "cupInOriginModeClampsToTheRegion", true, false, "\x1b[5;10r", "\x1b[999;999H", 79, 9 },
        CursorCase { "cupInOriginModeCountsFromTheRegion", true, false, "\x1b[5;10r", "\x1b[2;3H", 2, 5 },
        CursorCase { "originHomeWithMargins", true, true, "\x1b[5;10r\x1b[11;30s", "\x1b[H", 10, 4 },
        CursorCase { "hvpInOriginModeIsLimitedToTheScreen", true, false, "\x1b[5;10r", "\x1b[999;1f", 0, 23 },
        CursorCase { "cudCancelsThePendingWrap", false, false, "\x1b[1;80Hx", "\x1b[B", 79, 1 },
        CursorCase { "vprCancelsThePendingWrap", false, false, "\x1b[1;80Hx", "\x1b[e", 79, 1 },
        CursorCase { "cufFromThePendingWrap", false, false, "\x1b[1;80Hx", "\x1b[C", 79, 0 },
        CursorCase { "cubFromThePendingWrap", false, false, "\x1b[1;80Hx", "\x1b[D", 79, 0 },
        CursorCase { "cuuKeepsThePendingWrap", false, false, "\x1b[2;80Hx", "\x1b[A", 80, 0 },
        CursorCase { "cuuStopsAtTheRegionTop", false, false, "\x1b[5;10r\x1b[8;1H", "\x1b[99A", 0, 4 },
        CursorCase { "cuuAboveTheRegionStopsAtRowZero", false, false, "\x1b[5;10r\x1b[3;1H", "\x1b[99A", 0, 0 },
        CursorCase { "cudStopsAtTheRegionBottom", false, false, "\x1b[5;10r\x1b[6;1H", "\x1b[99B", 0, 9 },
        CursorCase { "cudBelowTheRegionStopsAtTheLastRow", false, false, "\x1b[5;10r\x1b[12;1H", "\x1b[99B", 0, 23 },
        CursorCase { "cudZeroCountsAsOne", false, false, "", "\x1b[0B", 0, 1 },
        CursorCase { "cha", false, false, "", "\x1b[10G", 9, 0 },
        CursorCase { "chaZero", false, false, "\x1b[1;5H", "\x1b[0G", 0, 0 },
        CursorCase { "chaClamps", false, false, "", "\x1b[999G", 79, 0 },
        CursorCase { "chaInOriginModeAddsTheLeftMargin", true, true, "\x1b[11;30s", "\x1b[5G", 14, 0 },
        CursorCase { "chaInOriginModeStaysOnTheScreen", true, true, "\x1b[71;80s", "\x1b[80G", 79, 0 },
        CursorCase { "hpa", false, false, "", "\x1b[5`", 4, 0 },
        CursorCase { "hpaClamps", false, false, "", "\x1b[999`", 79, 0 },
        CursorCase { "hpr", false, false, "\x1b[1;11H", "\x1b[5a", 15, 0 },
        CursorCase { "hprClamps", false, false, "\x1b[1;11H", "\x1b[999a", 79, 0 },
        CursorCase { "vpaIgnoresOriginMode", true, false, "\x1b[5;10r", "\x1b[3d", 0, 2 },
        CursorCase { "vpaClamps", false, false, "", "\x1b[99d", 0, 23 },
        CursorCase { "cnl", false, false, "\x1b[3;5H", "\x1b[2E", 0, 4 },
        CursorCase { "cplGoesToTheLeftMargin", false, true, "\x1b[11;30s\x1b[5;15H", "\x1b[2F", 10, 2 },
        CursorCase { "backspaceAtColumnZero", false, false, "", "\x08", 0, 0 },
        CursorCase { "backspaceAfterThePendingWrap", false, false, "\x1b[1;80Hx", "\x08", 78, 0 },
        CursorCase { "crToTheLeftMargin", false, true, "\x1b[11;30s\x1b[1;21H", "\r", 10, 0 },
        CursorCase { "crLeftOfTheMargin", false, true, "\x1b[11;30s\x1b[1;6H", "\r", 0, 0 },
        CursorCase { "tab", false, false, "", "\t", 8, 0 },
        CursorCase { "tabStopsAtTheLastColumn", false, false, "\x1b[1;78H", "\t", 79, 0 },
        CursorCase { "tabWithinMargins", false, true, "\x1b[11;30s\x1b[1;13H", "\t", 16, 0 },
        CursorCase { "tabClearAllThenTab", false, false, "\x1b[3g", "\t", 79, 0 },
        CursorCase { "tabClearOne", false, false, "\x1b[1;9H\x1b[g\x1b[1;1H", "\t", 16, 0 },
        CursorCase { "tabSet", false, false, "\x1b[1;4H\x1bH\x1b[1;1H", "\t", 3, 0 },
        CursorCase { "tabSetEightBit", false, false, "\x1b[1;4H\x1b[\x88\x1b[1;1H", "\t", 3, 0 },
        CursorCase { "cht", false, false, "", "\x1b[3I", 24, 0 },
        CursorCase { "chtStopsAtTheRightLimit", false, false, "", "\x1b[99I", 79, 0 },
        CursorCase { "chtWithinMargins", false, true, "\x1b[11;30s\x1b[1;13H", "\x1b[99I", 29, 0 },
        CursorCase { "cbt", false, false, "\x1b[1;30H", "\x1b[2Z", 16, 0 },
        CursorCase { "cbtLeftOfEveryStop", false, false, "\x1b[3g\x1b[1;6H", "\x1b[Z", 0, 0 },
        CursorCase { "cufStopsAtTheRightMargin", false, true, "\x1b[11;30s\x1b[1;13H", "\x1b[99C", 29, 0 },
        CursorCase { "cufBeyondTheMarginUsesTheScreen", false, true, "\x1b[11;30s\x1b[1;36H", "\x1b[99C", 79, 0 },
        CursorCase { "cubStopsAtTheLeftMargin", false, true, "\x1b[11;30s\x1b[1;16H", "\x1b[99D", 10, 0 },
        CursorCase { "cubLeftOfTheMarginUsesTheScreen", false, true, "\x1b[11;30s\x1b[1;6H", "\x1b[99D", 0, 0 },
        CursorCase { "nextLineInOriginAndMarginModes", true, true, "\x1b[11;30s\x1b[1;5H", "\x1b" "E", 10, 1 },
        CursorCase { "decstbmHomesTheCursor", false, false, "\x1b[3;3H", "\x1b[5;5r", 0, 0 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CursorRegion, RegionAndMarginParameters)
{
    TerminalHarness h(screen80x24());
    // The second request must leave the first one in force, so rows 4 to 9 remain the region.
    h.feed("\x1b[5;10r\x1b[5;5r");
    EXPECT_EQ(h.buffer().scrollTop(), 4) << "a one-row region is refused";
    EXPECT_EQ(h.buffer().scrollBottom(), 9);
    h.feed("\x1b[3;99r");
    EXPECT_EQ(h.buffer().scrollTop(), 2);
    EXPECT_EQ(h.buffer().scrollBottom(), 23) << "a bottom beyond the screen means the full height";
    h.feed("\x1b[?1;2r");
    EXPECT_EQ(h.buffer().scrollTop(), 2) << "intermediates make it something else";

    h.t().marginMode = true;
    // A right margin of 0 gives column 0, and the left margin, asked for as column 4, ends at 0
    // too instead of lying to its right.
    h.feed("\x1b[5;0s");
    EXPECT_EQ(h.buffer().marginLeft(), 0);
    EXPECT_EQ(h.buffer().marginRight(), 0);
    // With the right parameter left out, the margin falls on the last column, 79.
    h.feed("\x1b[5s");
    EXPECT_EQ(h.buffer().marginLeft(), 4);
    EXPECT_EQ(h.buffer().marginRight(), 79);
}

TEST(CursorBackspace, ReverseWraparoundWrapsWithinTheRegion)
{
    TerminalHarness h(screen80x24());
    h.t().reverseWraparound = true;
    // Row 5 is the region's top, so the backspace at column 0 goes round to row 9, not up to row
    // 3.
    h.feed("\x1b[5;10r\x1b[5;1H\x08");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 79, 9 })) << "from the region's top to its bottom";

    // Of the 85 characters, 80 fill row 0 and 5 run over into row 1, which marks row 1 as wrapped.
    h.feed("\x1b[1;1H");
    for (int i = 0; i < 85; ++i)
        h.feed("w");
    // Stops the test here if the flag is missing, since the later check that it was cleared would
    // then prove nothing.
    ASSERT_TRUE(h.t().line(1)->isWrapped);
    // Resetting the region homes the cursor, so the move to row 2 has to be repeated after it.
    h.feed("\x1b[2;1H\x1b[r\x1b[2;1H\x08");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 79, 0 }));
    EXPECT_FALSE(h.t().line(1)->isWrapped) << "backing over the wrap undoes it";

    h.feed("\x1b[1;1H\x08");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 79, 23 })) << "row 0 is the full region's top";
}

TEST(CursorScreen, AlignmentTestFillsTheScreenAndHomes)
{
    TerminalHarness h;
    // Bold is set so that the check below can tell that the fill takes the current colors but
    // drops the style.
    h.t().curAttr = Attribute(Attribute::Color::ansi256(1), Attribute::Color::ansi256(2), CharacterStyle::bold);
    h.feed("\x1b[3;4H\x1b#8");
    EXPECT_EQ(h.screen(), std::string(20, 'E') + "|" + std::string(20, 'E') + "|" + std::string(20, 'E') + "|"
            + std::string(20, 'E') + "|" + std::string(20, 'E'));
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 0, 0 }));
    // The bottom right cell, the last one a fill of this 20x5 screen reaches.
    const CharData cell = h.cell(19, 4);
    EXPECT_EQ(cell.attribute, Attribute(Attribute::Color::ansi256(1), Attribute::Color::ansi256(2))) << "no style";
    EXPECT_EQ(h.t().dirtyRange(), (Terminal::RowRange { 0, 5 }));
}

TEST(CursorScreen, LineRenderModes)
{
    TerminalHarness h;
    // The order matters: single comes last, so it has to replace the doubleWidth left by the case
    // before it.
    const struct {
        const char* sequence;
        BufferLine::RenderLineMode mode;
    } cases[] = {
        { "\x1b#3", BufferLine::RenderLineMode::doubledTop },
        { "\x1b#4", BufferLine::RenderLineMode::doubledDown },
        { "\x1b#6", BufferLine::RenderLineMode::doubleWidth },
        { "\x1b#5", BufferLine::RenderLineMode::single },
    };
    h.feed("\x1b[2;1H");
    for (const auto& c : cases) {
        // Read anew for each case, so that every sequence must raise the generation by itself.
        const std::uint64_t before = h.t().line(1)->generation();
        h.feed(c.sequence);
        EXPECT_EQ(h.t().line(1)->renderMode, c.mode) << c.sequence;
        EXPECT_GT(h.t().line(1)->generation(), before) << "the renderer must redraw the line";
    }
}

} // namespace
} // namespace Marrowick::Testing
