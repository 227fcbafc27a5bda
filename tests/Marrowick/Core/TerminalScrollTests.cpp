/*
 * Checks how lines move when output passes the bottom of the screen or of a scroll region, and
 * what becomes of them. Line feeds, wraps, index, reverse index and the scroll requests are fed to
 * terminals of chosen size, and the tests then read the screen, the scrollback and the delegate's
 * record. The lines live in a ring of screen rows plus scrollback: yBase is where the screen
 * starts in it, yDisp where the view starts, and linesTop counts the lines already dropped from
 * its front. Several tests fill that ring first, because a full one reuses old line objects for
 * new lines.
 */
#include "EditingTestSupport.h"
#include "TerminalFixture.h"

#include "Marrowick/Core/CellBlockAllocator.h"

#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

// The ring a terminal built from this can grow to holds rows + scrollback lines; screen(20, 5, 3)
// gives 8.
TerminalOptions screen(std::int64_t cols, std::int64_t rows, std::int64_t scrollback)
{
    TerminalOptions options;
    options.cols = cols;
    options.rows = rows;
    options.scrollback = scrollback;
    return options;
}

TEST(Scrolling, TheHostHearsOfScrollingOncePerFeedWithTheOffsetAtItsEnd)
{
    TerminalHarness h(screen(80, 24, 500));
    // On 24 rows the first 23 line feeds only move the cursor down; the other 7 scroll.
    h.feed(std::string(30, '\n'));
    EXPECT_EQ(h.delegate.details("scrolled"), std::vector<std::string> { "7" }) << "seven lines scrolled, one report";
    // Text that wraps past the bottom scrolls through the buffer's own callback: still one report.
    h.feed(std::string(80 * 3, 'x'));
    // The 240 characters start on the bottom row, fill it and wrap twice, so the offset goes from
    // 7 to 9. The wrap after the last character stays pending.
    EXPECT_EQ(h.delegate.details("scrolled"), (std::vector<std::string> { "7", "9" }));
    h.feed("\x1b[Hno scroll");
    EXPECT_EQ(h.delegate.count("scrolled"), 2u) << "a feed that scrolled nothing reports nothing";
    // Outside a feed a scroll is reported at once.
    h.t().scroll(false);
    EXPECT_EQ(h.delegate.details("scrolled").back(), "10");
}

TEST(Scrolling, LineFeedsFillTheScreenThenTheScrollback)
{
    TerminalHarness h(screen(80, 24, 500));
    for (int i = 0; i < 30; ++i)
        h.feed("\n");
    EXPECT_EQ(h.buffer().yBase(), 7);
    EXPECT_EQ(h.buffer().yDisp(), 7);
    EXPECT_EQ(h.delegate.count("linefeed"), 30u);
    EXPECT_EQ(h.delegate.details("scrolled").back(), "7");

    // The user scrolled back: the view stays on the lines they read.
    h.t().userScrolling = true;
    // A view above the base, combined with the user flag, is what holds it still while yBase grows
    // from 7 to 9.
    h.buffer().setYDisp(5);
    h.feed("\n\n");
    EXPECT_EQ(h.buffer().yBase(), 9);
    EXPECT_EQ(h.buffer().yDisp(), 5) << "the user's view stays where it was";

    // Back at the bottom, by any way, the view follows the output again.
    h.buffer().setYDisp(9);
    // The flag is not touched here; being at the base is enough for the view to follow again.
    h.feed("\n\n");
    EXPECT_EQ(h.buffer().yDisp(), 11);
    h.buffer().setYDisp(3);
    // Clears the scrollback while the view is inside it, which must bring the view and the base
    // together.
    h.feed("\x1b[3J");
    ASSERT_EQ(h.buffer().yDisp(), h.buffer().yBase()) << "no history left to read";
    h.feed("\n\n");
    EXPECT_EQ(h.buffer().yDisp(), h.buffer().yBase());
}

TEST(Scrolling, AFullRingRecyclesItsOldestLine)
{
    TerminalHarness h(screen(20, 5, 3));
    // Of the seven line feeds four move down and three scroll, which fills the ring to 5 + 3 = 8
    // lines without dropping one yet.
    for (int i = 0; i < 7; ++i)
        h.feed("line " + std::to_string(i) + "\r\n");
    ASSERT_EQ(h.buffer().lines().count(), 8);
    ASSERT_EQ(h.buffer().yBase(), 3);
    EXPECT_EQ(h.buffer().linesTop, 0);

    h.feed("line 7\r\n");
    EXPECT_EQ(h.buffer().yBase(), 3) << "a full ring stops growing";
    EXPECT_EQ(h.buffer().linesTop, 1);
    EXPECT_EQ(h.row(h.buffer(), -3), "line 1");
    EXPECT_EQ(h.row(3), "line 7");
    EXPECT_EQ(h.row(4), "");
    // The invariant row number includes dropped lines: with linesTop at 1, number 1 is the ring's
    // first line.
    EXPECT_EQ(h.t().lineAtScrollInvariantRow(1), &h.buffer().lines().read(0));

    h.t().userScrolling = true;
    h.buffer().setYDisp(1);
    // Two more lines are dropped. The view goes from 1 to 0 with its text, then has to stop at 0
    // as that text is gone.
    h.feed("\r\n\r\n");
    EXPECT_EQ(h.buffer().linesTop, 3);
    EXPECT_EQ(h.buffer().yDisp(), 0) << "moves back with the text, not below 0";
}

// Each line of output keeps the cells of its text, not of the terminal's width: 10,000 lines of
// scrollback in a wide window cost the memory of what was printed, in every way it is printed.
TEST(Scrolling, ScrollbackLinesHoldTheirTextNotTheWidth)
{
    struct Case {
        const char* name;
        std::string line;
        // Columns taken by the text. In "wide text" it is 2 + 2 for the ideographs, 1 for the
        // space, 1 for the letter with its accent, 1 for the space and 2 for the emoji, 9 in all.
        std::int64_t cells;
    };
    const Case cases[] = {
        { "plain", std::string(79, 'p'), 79 },
        { "colours and erase", "\x1b[1;38;5;3mword\x1b[0m \x1b[48;5;4mcell\x1b[0m\x1b[K", 9 },
        { "wide text", "\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 \xf0\x9f\x98\x80", 9 },
    };
    for (const Case& c : cases) {
        TerminalHarness h(screen(150, 10, 200));
        for (int i = 0; i < 400; ++i)
            h.feed(c.line + "\r\n");
        const auto& lines = h.buffer().lines();
        ASSERT_EQ(lines.count(), 210) << c.name;
        // Covers the 200 scrollback lines and leaves out the 10 on the screen. The capacity limit
        // of 100 allows some spare room but not the 150 columns of the window.
        for (std::int64_t row = 0; row < 200; ++row) {
            ASSERT_EQ(lines.read(row).writtenCells(), c.cells) << c.name << " row " << row;
            ASSERT_LT(lines.read(row).capacity(), 100) << c.name << " row " << row;
        }
    }
}

// A line that scrolls into the scrollback is packed when its cells allow, and reads exactly as it
// did on the screen, however it was printed.
TEST(Scrolling, ScrollbackLinesPackWithoutChangingACell)
{
    struct Case {
        const char* name;
        std::string line;
        // Whether the line ends up in packed form. A line that does not must still read back the
        // same.
        bool packs;
    };
    const Case cases[] = {
        { "plain", "make: Entering directory '/src'", true },
        { "one colour", "\x1b[1;31merror: expected ';'\x1b[0m", true },
        { "wide and joined", "\xe4\xb8\xad\xe6\x96\x87 e\xcc\x81 \xf0\x9f\x98\x80 \xe2\x9d\xa4\xef\xb8\x8f caf\xc3\xa9", true },
        { "tab and overwrite", "a\tb\bB\rA", true },
        { "erase after the text", "abcdef\r\x1b[3C\x1b[K", true },
        { "coloured erase first", "\x1b[44m\x1b[K\x1b[0mtext", true },
        { "inserted", "abc\r\x1b[4h12\x1b[4l", true },
        { "two colours", "plain \x1b[32mgreen\x1b[0m", false },
        { "coloured wide text", "\x1b[35m\xe4\xb8\xad\xe6\x96\x87\x1b[0m", false },
        { "link", "\x1b]8;;https://example.com\x1b\\site\x1b]8;;\x1b\\", false },
    };
    for (const Case& c : cases) {
        // The same line on a screen tall enough to keep it, and pushed into the scrollback.
        TerminalHarness kept(screen(60, 20, 0));
        kept.feed(c.line);
        TerminalHarness scrolled(screen(60, 3, 50));
        // On three rows the first two line feeds move down and the other two scroll, which puts
        // the line under test at index 0 of the ring.
        scrolled.feed(c.line + "\r\n\r\n\r\n\r\n");
        const BufferLine& old = scrolled.buffer().lines().read(0);
        ASSERT_GE(scrolled.buffer().yBase(), 1) << c.name;
        EXPECT_EQ(old.isPacked(), c.packs) << c.name;
        EXPECT_EQ(old.text(true, 0, -1, true), kept.buffer().lines().read(0).text(true, 0, -1, true)) << c.name;
        // Comparing cells as well as text catches a lost colour, width or payload that would not
        // show in the characters.
        EXPECT_EQ(old.cells(), kept.buffer().lines().read(0).cells()) << c.name;
    }
}

// Recycling packed lines trades storage between them: a full ring of output takes no new memory
// however long it runs, and with the lines' own objects a fraction of what their cells would.
TEST(Scrolling, AFullRingOfPackedLinesRecyclesItsMemory)
{
    if (!CellBlockAllocator::usesChunks)
        GTEST_SKIP() << "blocks come from the heap in this build";
    const auto blockBytes = [] { return CellBlockAllocator::usage().blockBytes; };
    // Other objects may already hold blocks, so the measurements are differences from this
    // starting point.
    const std::size_t before = blockBytes();
    {
        TerminalHarness h(screen(150, 10, 1000));
        const std::string text(79, 'x');
        // The ring holds 1010 lines, so 1200 fill it and start the recycling before the figure is
        // taken. The 3000 after that replace each line more than once.
        for (int i = 0; i < 1200; ++i)
            h.feed(text + "\r\n");
        const std::size_t full = blockBytes() - before;
        for (int i = 0; i < 3000; ++i)
            h.feed(text + "\r\n");
        EXPECT_EQ(blockBytes() - before, full) << "recycled lines take no new memory";
        // The lines' objects come from the blocks too, so that they are faulted in ahead as well.
        EXPECT_GE(full, std::size_t { 1000 } * sizeof(BufferLine)) << "the lines' objects are in the blocks";
        EXPECT_LT(full, std::size_t { 1000 } * 79 * sizeof(CharData) / 4) << "packed lines take a fraction of their cells";
        // Checks the newest scrollback line and the oldest one, so that the saving is not bought
        // with lost text.
        EXPECT_EQ(h.row(h.buffer(), -1), text);
        EXPECT_EQ(rowTextOf(h.t(), h.buffer().lines().read(0)), text);
    }
    // The inner scope has ended the terminal by now, so the bytes in use must be back at the
    // starting value.
    EXPECT_EQ(blockBytes(), before) << "a terminal gives its packed lines back";
}

// The line a full ring recycles is a new one: its prompt mark and double width stay behind.
TEST(Scrolling, ARecycledLineComesWithoutThePromptMarkOrDrawingOfItsPast)
{
    TerminalHarness h(screen(12, 3, 2));
    // Marks a prompt and makes the line double width before printing it, so every printed line
    // carries both properties into the ring of five.
    for (int i = 0; i < 8; ++i)
        h.feed("\x1b]133;A\x07\x1b#6line" + std::to_string(i) + "\r\n");
    ASSERT_EQ(h.buffer().lines().count(), h.buffer().lines().maxLength());
    // Six feeds are more than the ring's five lines, so each marked line is recycled and no prompt
    // row may remain at the end.
    for (int i = 0; i < 6; ++i) {
        h.feed("\r\n");
        const BufferLine& fresh = *h.t().line(2);
        EXPECT_FALSE(fresh.promptMark) << i;
        EXPECT_EQ(fresh.renderMode, BufferLine::RenderLineMode::single) << i;
    }
    EXPECT_TRUE(h.t().promptMarkRows().empty());
}

TEST(Scrolling, ARegionBelowTheTopKeepsTheScrollbackAndTheRowsOutside)
{
    TerminalHarness h(screen(20, 12, 100));
    numberRows(h);
    // The region covers indices 4 to 9. The feed on its last row drops r4, moves r5 to r9 up and
    // leaves index 9 blank.
    h.feed("\x1b[5;10r\x1b[10;1H\n");
    EXPECT_EQ(h.screen(), "r0|r1|r2|r3|r5|r6|r7|r8|r9||r10|r11");
    EXPECT_EQ(h.buffer().yBase(), 0) << "nothing went to the scrollback";
}

TEST(Scrolling, ARegionAtTheTopFeedsTheScrollback)
{
    TerminalHarness h(screen(20, 12, 100));
    numberRows(h);
    // A region starting at the top row sends its first line to the scrollback even though it ends
    // above the screen's bottom; r10 and r11 do not move.
    h.feed("\x1b[1;10r\x1b[10;1H\n");
    EXPECT_EQ(h.buffer().yBase(), 1);
    EXPECT_EQ(h.row(h.buffer(), -1), "r0");
    EXPECT_EQ(h.screen(), "r1|r2|r3|r4|r5|r6|r7|r8|r9||r10|r11");
}

TEST(Scrolling, IndexBelowTheRegionScrollsItWhileLineFeedMovesDown)
{
    TerminalHarness h(screen(20, 12, 100));
    numberRows(h);
    // The escape is a literal of its own because D is a hex digit and would otherwise be read as
    // part of it. The cursor is one row below the region, and index scrolls that region without
    // moving the cursor.
    h.feed("\x1b[5;10r\x1b[11;3H\x1b" "D");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 2, 10 }));
    EXPECT_EQ(h.screen(), "r0|r1|r2|r3|r5|r6|r7|r8|r9||r10|r11");
    h.feed("\n\n\n");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 2, 11 })) << "stays on the last row";
    EXPECT_EQ(h.row(11), "r11");
}

TEST(Scrolling, LineFeedModeAndPendingWrap)
{
    TerminalHarness h;
    // Printing in column 20 leaves the cursor waiting to wrap. The line feed must put it on index
    // 19 of the next row, not one column past the edge.
    h.feed("\x1b[1;20Hx\n");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 19, 1 })) << "the pending wrap is cancelled";
    h.t().lineFeedMode = true;
    h.feed("\rabc\n");
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 0, 2 }));

    h.t().originMode = true;
    h.t().marginMode = true;
    // The terminal and its buffer each hold a margin mode flag; tests that set it directly set
    // both so that they agree.
    h.buffer().marginMode = true;
    h.feed("\x1b[6;15s\x1b[1;3H\n");
    EXPECT_EQ(h.cursor().x, 5) << "to the left margin in origin and margin mode";
}

TEST(Scrolling, WrappingPastTheBottomMarksTheNewLine)
{
    TerminalHarness h;
    // Of the 25 characters 20 fill the bottom row and 5 wrap, which scrolls once. Only the line
    // that continues the text is marked; a later line feed must bring in an unmarked one.
    h.feed("\x1b[5;1H" + std::string(25, 'w'));
    EXPECT_EQ(h.buffer().yBase(), 1);
    EXPECT_TRUE(h.t().line(4)->isWrapped);
    EXPECT_FALSE(h.t().line(3)->isWrapped);
    h.feed("\r\n");
    EXPECT_FALSE(h.t().line(4)->isWrapped);
}

TEST(Scrolling, ReverseIndexAtTheRegionTopInsertsABlankLine)
{
    TerminalHarness h(screen(20, 12, 100));
    numberRows(h);
    // At the region's top row reverse index pushes the region down: r9 drops out and r10 below it
    // stays. Above the region it only moves the cursor up, and at row 0 it does nothing.
    h.feed("\x1b[5;10r\x1b[5;1H\x1bM");
    EXPECT_EQ(h.screen(), "r0|r1|r2|r3||r4|r5|r6|r7|r8|r10|r11");
    EXPECT_EQ(h.cursor().y, 4);

    h.feed("\x1b[1;1H\x1bM");
    EXPECT_EQ(h.cursor().y, 0) << "above the region at row 0 nothing happens";
    EXPECT_EQ(h.row(0), "r0");
    h.feed("\x1b[3;1H\x1bM");
    EXPECT_EQ(h.cursor().y, 1);
}

TEST(Scrolling, ScrollUpAndDownAreCappedAndBlankTheRegion)
{
    TerminalHarness h(screen(20, 6, 100));
    numberRows(h);
    // The region covers indices 1 to 3. Scrolling up loses r1, and scrolling down afterwards
    // brings in a blank line, not r1.
    h.feed("\x1b[2;4r\x1b[S");
    EXPECT_EQ(h.screen(), "r0|r2|r3||r4|r5");
    h.feed("\x1b[T");
    EXPECT_EQ(h.screen(), "r0||r2|r3|r4|r5");
    // A count beyond the region's height has the effect of clearing it, and the rows outside keep
    // their text.
    h.feed("\x1b[100T");
    EXPECT_EQ(h.screen(), "r0||||r4|r5");
    h.feed("\x1b[r");
    numberRows(h);
    h.feed("\x1b[100S");
    EXPECT_EQ(h.screen(), "|||||");
    EXPECT_EQ(h.buffer().yBase(), 0) << "scroll up never feeds the scrollback";
}

TEST(Scrolling, BlankLinesTakeTheirBackgroundFromTheirOperation)
{
    TerminalHarness h;
    h.t().curAttr = Attribute(Attribute::Color::defaultColor(), Attribute::Color::ansi256(4), CharacterStyle::bold);
    h.feed("\x1b[5;1H\n");
    // The new bottom line takes the pen's background but not its bold style.
    const CharData fed = h.cell(3, 4);
    EXPECT_EQ(fed.attribute.bg(), Attribute::Color::ansi256(4)) << "line feed paints the current background";
    EXPECT_EQ(fed.attribute.style, CharacterStyle::none);

    h.feed("\x1b[S");
    EXPECT_EQ(h.cell(3, 4), CharData::nullCell) << "scroll up leaves default cells";
    h.feed("\x1b[T");
    EXPECT_EQ(h.cell(3, 0), CharData::nullCell);
    h.feed("\x1b[1;1H\x1bM");
    EXPECT_EQ(h.cell(3, 0).attribute.bg(), Attribute::Color::ansi256(4)) << "reverse index paints it";
}

// Every line of a buffer as text, oldest first, joined by '|'.
std::string ringText(TerminalHarness& h, const Buffer& buffer)
{
    std::string text;
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
        text += rowTextOf(h.t(), buffer.lines().read(i)) + "|";
    // Each line ends with a bar, so empty lines count in a comparison too.
    return text;
}

// The line a scroll brings in at the region's bottom may be a line object that left the ring
// (the region's old top, or the oldest scrollback line), so nothing of that line may survive:
// not its cells, its wrap flag, its render mode nor its prompt mark.
TEST(Scrolling, NewRegionLinesAreBlankWhateverLineTheyReplace)
{
    struct Case {
        const char* name;
        const char* region;
    };
    // The two regions give up their top line differently: one passes it to the scrollback, the
    // other discards it. Both paths must yield a blank line.
    for (const Case& c : { Case { "top region feeding the scrollback", "\x1b[1;5r" }, Case { "region below the top", "\x1b[2;5r" } }) {
        TerminalHarness h(screen(12, 6, 4));
        // A full ring of double-width, prompt-marked, coloured lines, some wrapped.
        for (int i = 0; i < 12; ++i)
            h.feed("\x1b]133;A\x07\x1b#6\x1b[41mline" + std::to_string(i) + (i % 3 == 0 ? "-wraps-over" : "") + "\x1b[0m\r\n");
        // Leaves a status line below the region, puts the cursor on the region's last row and sets
        // a blue background, which the new lines must show in place of the old red.
        h.feed(std::string(c.region) + "\x1b[6;1Hstatus\x1b[5;1H\x1b[44m");
        for (int i = 0; i < 9; ++i) {
            h.feed("\r\n");
            const BufferLine& fresh = *h.t().line(4);
            EXPECT_EQ(rowTextOf(h.t(), fresh), "") << c.name << " " << i;
            EXPECT_FALSE(fresh.isWrapped) << c.name << " " << i;
            EXPECT_EQ(fresh.renderMode, BufferLine::RenderLineMode::single) << c.name << " " << i;
            EXPECT_FALSE(fresh.promptMark) << c.name << " " << i;
            EXPECT_FALSE(fresh.images.has_value()) << c.name << " " << i;
            EXPECT_EQ(fresh.dataSize(), 12) << c.name << " " << i;
            for (const CharData& cell : fresh.cellSpan())
                ASSERT_EQ(cell, (CharData { .code = 0, .width = 1, .attribute = Attribute(Attribute::Color::defaultColor(), Attribute::Color::ansi256(4)) }))
                    << c.name << " " << i;
            // Writes on the new line so that the following scrolls also meet lines with content.
            // After the last pass x8 is on index 4 and x7 above it.
            h.feed("x" + std::to_string(i));
        }
        EXPECT_EQ(h.row(5), "status") << c.name;
        EXPECT_EQ(h.row(3), "x7") << c.name;
        h.feed("\x1b[5;1H" + std::string(14, 'w'));
        EXPECT_TRUE(h.t().line(4)->isWrapped) << c.name << ": a wrap past the region's bottom marks the new line";
    }
}

// Lines leaving the ring during synchronized output are still shown by the frozen snapshot:
// taking them over for new lines must not change what the snapshot holds.
TEST(Scrolling, RegionScrollsLeaveASynchronizedSnapshotAsItWas)
{
    for (const char* region : { "\x1b[1;5r", "\x1b[2;5r" }) {
        TerminalHarness h(screen(12, 6, 4));
        for (int i = 0; i < 12; ++i)
            h.feed("line" + std::to_string(i) + "\r\n");
        h.feed(std::string(region) + "\x1b[6;1Hstatus\x1b[5;1H");
        h.feed("\x1b[?2026h");
        ASSERT_TRUE(h.t().synchronizedOutputActive());
        const std::string frozen = ringText(h, h.t().displayBuffer());
        // Twelve scrolls are more than the ring's 6 + 4 lines, so the live buffer has ample chance
        // to reuse lines that the snapshot still shows.
        for (int i = 0; i < 12; ++i)
            h.feed("\r\nnew" + std::to_string(i));
        EXPECT_EQ(ringText(h, h.t().displayBuffer()), frozen) << region;
        // Without this the check above would also pass if nothing had scrolled.
        EXPECT_NE(ringText(h, h.buffer()), frozen) << region;
        h.feed("\x1b[?2026l");
        EXPECT_EQ(h.row(4), "new11") << region;
    }
}

TEST(Scrolling, MarginsConfineScrollingToTheirColumns)
{
    TerminalHarness h(screen(20, 4, 100));
    h.t().marginMode = true;
    h.buffer().marginMode = true;
    for (std::int64_t r = 0; r < 4; ++r)
        h.feed("\x1b[" + std::to_string(r + 1) + ";1H" + std::string(20, static_cast<char>('a' + r)));
    // Margins 11 to 15 are indices 10 to 14; the rows before it were written at full width.
    h.feed("\x1b[11;15s");

    h.feed("\x1b[4;6H\n");
    EXPECT_EQ(h.row(0), std::string(20, 'a')) << "outside the margins at the bottom nothing moves";

    // From column 12 only the five columns inside the margins move up, and the bottom row gets
    // five blanks. A partial line is no scrollback line, so yBase stays 0.
    h.feed("\x1b[4;12H\n");
    EXPECT_EQ(h.row(0), "aaaaaaaaaabbbbbaaaaa");
    EXPECT_EQ(h.row(3), "dddddddddd     ddddd");
    EXPECT_EQ(h.buffer().yBase(), 0);

    // Reverse index moves the same columns down again: row 1 gets back its own letters, and the
    // a's that scrolled out are replaced by blanks.
    h.feed("\x1b[1;12H\x1bM");
    EXPECT_EQ(h.row(0), "aaaaaaaaaa     aaaaa");
    EXPECT_EQ(h.row(1), "bbbbbbbbbbbbbbbbbbbb");
}

TEST(Scrolling, LineFeedAfterTheLastColumnScrollsInMarginMode)
{
    TerminalHarness h(screen(10, 3, 100));
    h.t().marginMode = true;
    h.buffer().marginMode = true;
    // Ten digits leave x one past the last column. Read as it stands, that would be outside the
    // margins and the line feed would not scroll. The X then lands in the last column.
    h.feed("\x1b[3;1H0123456789\nX");
    EXPECT_EQ(h.buffer().yBase(), 1) << "the pending wrap stands on the last column, inside the margins";
    EXPECT_EQ(h.screen(), "|0123456789|         X");
}

TEST(Scrolling, HorizontalIndexShiftsTheRegionColumnsAtTheMargins)
{
    TerminalHarness h(screen(10, 2, 100));
    h.feed("0123456789\r\nabcdefghij");
    h.t().marginMode = true;
    h.buffer().marginMode = true;
    // On the left margin this shifts columns 3 to 7 right on both rows, so the 6 and the g are
    // pushed out at the right margin. The digit is a separate literal to keep it out of the hex
    // escape.
    h.feed("\x1b[3;7s\x1b[1;3H\x1b" "6");
    EXPECT_EQ(h.row(0), "01 2345789");
    EXPECT_EQ(h.row(1), "ab cdefhij");
    EXPECT_EQ(h.cell(2, 0).attribute, Attribute::defaultAttribute) << "a blank, not an inverted block";

    // On the right margin the shift goes left: the blank opened before is the column removed, and
    // a new one appears at index 6.
    h.feed("\x1b[1;7H\x1b" "9");
    EXPECT_EQ(h.row(0), "012345 789");
    // Between the margins the two only move the cursor, one right and one left, so it ends where
    // it started.
    h.feed("\x1b[1;5H\x1b" "9\x1b" "6");
    EXPECT_EQ(h.cursor().x, 4);
}

} // namespace
} // namespace Marrowick::Testing
