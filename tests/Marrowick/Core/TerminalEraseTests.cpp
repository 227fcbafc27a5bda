/*
 * Drives the sequences that erase, insert, delete, repeat and scroll, and compares the resulting
 * cells, wrapped flags, history and image counts. Three parameterized tables cover plain cell
 * edits, line edits inside a scroll region, and counts far beyond the screen. The fixture tests
 * between them look at what a picture of the text does not show: attributes, whether a row
 * continues the one above, dirty rows and the scrollback. Where two terminals are compared, both
 * get the same preparation and only the final count differs.
 */
#include "EditingTestSupport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace Marrowick::Testing {
namespace {

// In the pictures a dot is an empty cell and a bar separates two rows.
struct EditCase {
    const char* name;
    const char* input; // fed after the screen was filled, cursor placed first
    const char* expected; // pictures of the five rows
};

// Names the case in failure messages in place of a dump of its pointers.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class CellEditing : public ::testing::TestWithParam<EditCase> { };

// A 10 x 5 screen of letter rows; every input first places the cursor itself.
TEST_P(CellEditing, ChangesOnlyTheCellsItNames)
{
    TerminalHarness h(sized(10, 5));
    letterRows(h);
    h.feed(GetParam().input);
    const auto cursor = h.cursor();
    EXPECT_EQ(pictures(h), GetParam().expected);
    EXPECT_EQ(h.cursor(), cursor) << "the cursor never moves";
}

INSTANTIATE_TEST_SUITE_P(EraseInsertDelete, CellEditing,
    ::testing::Values(
        EditCase { "eraseBelow", "\x1b[2;4H\x1b[J", "AAAAAAAAAA|BBB.......|..........|..........|.........." },
        EditCase { "eraseAbove", "\x1b[2;4H\x1b[1J", "..........|....BBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseAll", "\x1b[2;4H\x1b[2J", "..........|..........|..........|..........|.........." },
        EditCase { "privateMarkerIsIgnored", "\x1b[2;4H\x1b[?2J", "..........|..........|..........|..........|.........." },
        EditCase { "unknownDisplayMode", "\x1b[2;4H\x1b[9J", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseBelowFromPendingWrap", "\x1b[2;1H0123456789\x1b[J", "AAAAAAAAAA|0123456789|..........|..........|.........." },
        EditCase { "eraseLineRight", "\x1b[2;4H\x1b[K", "AAAAAAAAAA|BBB.......|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseLineLeft", "\x1b[2;4H\x1b[1K", "AAAAAAAAAA|....BBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseLineWhole", "\x1b[2;4H\x1b[2K", "AAAAAAAAAA|..........|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "unknownLineMode", "\x1b[2;4H\x1b[5K", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseChars", "\x1b[2;4H\x1b[3X", "AAAAAAAAAA|BBB...BBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseCharsStopsAtTheEdge", "\x1b[2;8H\x1b[5X", "AAAAAAAAAA|BBBBBBB...|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "eraseCharsAtPendingWrap", "\x1b[2;1H0123456789\x1b[5X", "AAAAAAAAAA|0123456789|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "insertChars", "\x1b[2;1HABCDEFGHIJ\x1b[2;6H\x1b[3@", "AAAAAAAAAA|ABCDE...FG|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "insertCharsAtPendingWrapActsOnTheLastColumn", "\x1b[2;1HABCDEFGHIJ\x1b[2@",
            "AAAAAAAAAA|ABCDEFGHI.|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "deleteChars", "\x1b[2;1HABCDEFGHIJ\x1b[2;3H\x1b[3P", "AAAAAAAAAA|ABFGHIJ...|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" },
        EditCase { "deleteCharsAtPendingWrap", "\x1b[2;1HABCDEFGHIJ\x1b[3P", "AAAAAAAAAA|ABCDEFGHIJ|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, ErasedAndInsertedCellsCarryOnlyTheCurrentBackground)
{
    makeTerminal(sized(10, 3));
    feed("abcdefghij");
    // Set after the text was written, so a cell showing this background can only have got it from
    // one of the operations.
    t().curAttr = redOnGreen;
    // col and row name one cell the operation must have blanked. For deleting characters that is
    // the last column, because the gap opens at the right edge: removing three cells at column 0
    // blanks columns 7 to 9. Each operation works on what the one before it left.
    const struct {
        const char* input;
        std::int64_t col;
        std::int64_t row;
    } operations[] = {
        { "\x1b[1;3H\x1b[K", 5, 0 },
        { "\x1b[1;1H\x1b[2@", 0, 0 },
        { "\x1b[1;1H\x1b[3P", 9, 0 },
        { "\x1b[1;5H\x1b[X", 4, 0 },
        { "\x1b[2;1H\x1b[L", 0, 1 },
    };
    for (const auto& operation : operations) {
        feed(operation.input);
        EXPECT_EQ(cell(operation.col, operation.row), erasedUnder(redOnGreen)) << operation.input;
    }
    feed("\x1b[2J");
    for (std::int64_t col = 0; col < 10; ++col)
        EXPECT_EQ(cell(col, 2), erasedUnder(redOnGreen)) << col;
}

TEST_F(TerminalFixture, EraseInDisplayClearsTheWrappedFlagsItReaches)
{
    makeTerminal(sized(10, 5));
    // Rows 1 and 2 continue row 0; row 4 continues row 3.
    feed(std::string(25, 'w') + "\x1b[4;1H" + std::string(20, 'v'));
    ASSERT_TRUE(t().line(1)->isWrapped);
    ASSERT_TRUE(t().line(2)->isWrapped);
    ASSERT_TRUE(t().line(4)->isWrapped);

    // Row 2, column 5: rows 0 and 1 are erased whole and row 2 from its start through the cursor,
    // so neither row 1 nor row 2 has a beginning left that continues anything.
    feed("\x1b[3;6H\x1b[1J");
    EXPECT_FALSE(t().line(2)->isWrapped) << "the erased row is cut from the one above";
    EXPECT_FALSE(t().line(1)->isWrapped);

    // Column 9 is the last one, so row 3 is erased completely and row 4 has nothing left to
    // continue.
    feed("\x1b[4;10H\x1b[1J");
    EXPECT_FALSE(t().line(4)->isWrapped) << "erasing up to the last column cuts the next row loose";

    makeTerminal(sized(10, 5));
    feed(std::string(25, 'w'));
    // Row 1 is erased from its middle and keeps its tie to row 0; row 2 is erased from column 0
    // and loses its own.
    feed("\x1b[2;6H\x1b[J");
    EXPECT_TRUE(t().line(1)->isWrapped) << "erasing from column 5 keeps the row's own flag";
    EXPECT_FALSE(t().line(2)->isWrapped);
    feed("\x1b[2;1H\x1b[J");
    EXPECT_FALSE(t().line(1)->isWrapped) << "erasing from column 0 clears it";
}

// Erasing in a line cuts the same ties as erasing in the display: a row erased from its start no
// longer continues the row above, and a row erased whole is continued by nothing. A program
// that erases and rewrites its rows line by line then gets rows of their own, which a resize
// re-wraps as it wrote them.
TEST_F(TerminalFixture, EraseInLineClearsTheWrappedFlagsItReaches)
{
    struct Case {
        const char* erase; // at row 2 (which continues row 1 and is continued by row 3)
        bool rowContinues;
        bool nextContinues;
    };
    // The row's own flag goes when an erase in line covers column 0, the next row's flag when it
    // covers the whole row. ESC [ 1 K at column 5 therefore clears only the first, and at column 9
    // it clears both. Erasing characters with X clears neither, even from column 0.
    const Case cases[] = {
        { "\x1b[2;1H\x1b[2K", false, false },
        { "\x1b[2;6H\x1b[2K", false, false },
        { "\x1b[2;1H\x1b[K", false, false },
        { "\x1b[2;6H\x1b[K", true, true },
        { "\x1b[2;6H\x1b[1K", false, true },
        { "\x1b[2;10H\x1b[1K", false, false },
        { "\x1b[2;1H\x1b[X", true, true },
    };
    for (const Case& c : cases) {
        makeTerminal(sized(10, 5));
        // 35 letters on 10 columns fill three rows and half of a fourth, so the row under test has
        // a neighbour it continues and one that continues it.
        feed(std::string(35, 'w'));
        ASSERT_TRUE(t().line(1)->isWrapped && t().line(2)->isWrapped);
        feed(c.erase);
        // The + 1 skips the ESC byte so that the message shows readable text.
        EXPECT_EQ(t().line(1)->isWrapped, c.rowContinues) << c.erase + 1;
        EXPECT_EQ(t().line(2)->isWrapped, c.nextContinues) << c.erase + 1;
    }
}

// zsh's line editor, its text reaching the right edge, writes a space to wrap, returns and
// erases the row it wrapped into before it writes the rest of the line there: that row still
// continues the line, so a wider window joins it back. A row the cursor left and came back to
// is erased as a row of its own.
TEST_F(TerminalFixture, ALineEditorErasingTheRowItWrappedIntoKeepsItsLineWhole)
{
    // joined tells whether the two rows still count as one line after the erase.
    struct Case {
        const char* name;
        const char* written; // after "$ echo abc" fills the 10-column row
        bool joined;
    };
    const Case cases[] = {
        { "erase in line", " \r\x1b[Kefgh", true },
        { "erase in display", " \r\x1b[Jefgh", true },
        { "the cursor left the row and came back", " \r\x1b[A\x1b[B\x1b[Kefgh", false },
        { "a resize in between", " \r", false },
    };
    for (const Case& c : cases) {
        makeTerminal(sized(10, 5));
        // Exactly ten characters: the row is full and the wrap still pending. The space at the
        // start of each written text is what carries the cursor into row 1.
        feed("$ echo abc");
        feed(c.written);
        if (std::string_view(c.name) == "a resize in between") {
            // Changing the width and back leaves the same text on screen but has to end the link
            // between the wrap and the erase, just as leaving the row does.
            t().resize(12, 5);
            t().resize(10, 5);
            feed("\x1b[Kefgh");
        }
        // At width 10 the joined and the separate lines look alike; the difference is only in the
        // wrapped flag, which the resize below brings out.
        ASSERT_EQ(row(1), "efgh") << c.name;
        // The command ran: its line is above the next prompt when the window widens.
        feed("\r\n$ ");
        // At 20 columns the joined line fits on one row, 10 + 4 = 14 characters. Separate lines
        // stay on their own rows.
        t().resize(20, 5);
        if (c.joined) {
            EXPECT_EQ(row(0), "$ echo abcefgh") << c.name;
        } else {
            EXPECT_EQ(row(0), "$ echo abc") << c.name;
            EXPECT_EQ(row(1), "efgh") << c.name;
        }
    }
}

TEST_F(TerminalFixture, EraseLineResetsTheRowFlags)
{
    makeTerminal(sized(10, 3));
    feed(std::string(15, 'w'));
    // lines() is indexed from the top of the history, so row 1 of the screen is found at yBase +
    // 1.
    BufferLine& row1 = buffer().lines()[buffer().yBase() + 1];
    row1.promptMark = true;
    row1.renderMode = BufferLine::RenderLineMode::doubleWidth;
    const auto generation = t().line(1)->generation();
    // Forgets the rows touched by the feed, so the range checked at the end comes from the erase
    // alone.
    t().clearDirtyRanges();

    t().eraseLine(1, false);
    const BufferLine& line = *t().line(1);
    EXPECT_FALSE(line.isWrapped);
    EXPECT_FALSE(line.promptMark);
    EXPECT_EQ(line.renderMode, BufferLine::RenderLineMode::single);
    EXPECT_EQ(picture(line), "..........");
    // The generation has to grow with the change, or a reader comparing it with a remembered value
    // would take the row for unchanged.
    EXPECT_GT(line.generation(), generation);
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 1, 1 }));
}

// The smallest image the interface allows. The tests only ask whether a line holds one, so its
// size and column are constants and setCol does nothing.
class FixedImage final : public TerminalImage {
public:
    std::int64_t pixelWidth() const override { return 1; }
    std::int64_t pixelHeight() const override { return 1; }
    std::int64_t col() const override { return 0; }
    void setCol(std::int64_t) override { }
};

TEST_F(TerminalFixture, EraseDisplayKeepsTheScrollbackTextButDropsItsImages)
{
    makeTerminal(sized(10, 3));
    for (int i = 0; i < 6; ++i)
        feed("line" + std::to_string(i) + "\r\n");
    feed("x");
    // Six lines and the row with "x" make seven rows; three fit on the screen, so four are
    // history.
    ASSERT_EQ(buffer().yBase(), 4);
    buffer().lines()[0].images = BufferLine::Images { std::make_shared<FixedImage>() };
    // The image was put into the line directly and not through attachImage, so the count has to be
    // brought up to date by hand.
    buffer().recountLinesWithImages();
    const auto cursorBefore = cursor();

    feed("\x1b[2J");
    EXPECT_EQ(row(buffer(), -4), "line0") << "the history stays";
    EXPECT_FALSE(buffer().lines().read(0).images.has_value());
    EXPECT_EQ(buffer().linesWithImagesCount(), 0);
    EXPECT_EQ(screen(), "||");
    EXPECT_EQ(cursor(), cursorBefore);
}

TEST_F(TerminalFixture, EraseScrollbackDropsTheHistoryAndKeepsTheScreen)
{
    makeTerminal(sized(10, 4, 200));
    for (int i = 0; i < 103; ++i)
        feed("\r\nline" + std::to_string(i));
    // The first row plus 103 line feeds make 104 rows; less the 4 on screen that is 100, well
    // under the 200 lines of history allowed, so none has been dropped yet.
    ASSERT_EQ(buffer().yBase(), 100);
    const std::string before = screen();
    t().userScrolling = true;
    buffer().setYDisp(40);
    t().clearDirtyRanges();

    feed("\x1b[3J");
    EXPECT_EQ(buffer().yBase(), 0);
    EXPECT_EQ(buffer().yDisp(), 0);
    EXPECT_EQ(buffer().linesTop, 0);
    EXPECT_EQ(buffer().lines().count(), 4);
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 })) << "the view moved: it is redrawn";

    feed("\x1b[3J");
    EXPECT_EQ(screen(), before) << "no history left: nothing happens";
}

// Rows are separated by bars and an empty row is an empty string, so "r2|||r3" holds two blank
// rows.
struct LineCase {
    const char* name;
    const char* input;
    const char* expected; // rows 0 to 11; rows 10 and 11 lie below the region
};

// Gives the failing case its name in the test output.
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

class LineEditing : public ::testing::TestWithParam<LineCase> { };

// Twelve numbered rows, the scroll region rows 0 to 9.
TEST_P(LineEditing, MovesRowsInsideTheRegionOnly)
{
    TerminalHarness h(sized(20, 12));
    numberRows(h);
    // Setting the region also sends the cursor home, which is why each input begins by placing it.
    h.feed("\x1b[1;10r");
    h.feed(GetParam().input);
    const auto cursor = h.cursor();
    EXPECT_EQ(h.screen(), GetParam().expected);
    EXPECT_EQ(h.cursor(), cursor);
    EXPECT_EQ(h.buffer().yBase(), 0) << "nothing enters the scrollback";
}

// Inserting two lines at row 3 pushes r8 and r9 out at the bottom of the region, and deleting two
// brings blank rows in there, while r10 and r11 stay put. A count larger than the space left acts
// like that space: five lines at row 7 clear only rows 7 to 9. With the cursor below the region
// nothing happens.
INSTANTIATE_TEST_SUITE_P(InsertDeleteLines, LineEditing,
    ::testing::Values(
        LineCase { "insertTwo", "\x1b[4;1H\x1b[2L", "r0|r1|r2|||r3|r4|r5|r6|r7|r10|r11" },
        LineCase { "insertOnTheBottomRow", "\x1b[10;1H\x1b[2L", "r0|r1|r2|r3|r4|r5|r6|r7|r8||r10|r11" },
        LineCase { "insertBelowTheRegion", "\x1b[11;1H\x1b[L", "r0|r1|r2|r3|r4|r5|r6|r7|r8|r9|r10|r11" },
        LineCase { "deleteTwo", "\x1b[4;1H\x1b[2M", "r0|r1|r2|r5|r6|r7|r8|r9|||r10|r11" },
        LineCase { "deleteOnTheTopRow", "\x1b[1;1H\x1b[M", "r1|r2|r3|r4|r5|r6|r7|r8|r9||r10|r11" },
        LineCase { "deleteBelowTheRegion", "\x1b[12;1H\x1b[M", "r0|r1|r2|r3|r4|r5|r6|r7|r8|r9|r10|r11" },
        LineCase { "insertMoreThanTheRegionHolds", "\x1b[8;1H\x1b[5L", "r0|r1|r2|r3|r4|r5|r6||||r10|r11" },
        LineCase { "deleteMoreThanTheRegionHolds", "\x1b[8;1H\x1b[5M", "r0|r1|r2|r3|r4|r5|r6||||r10|r11" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, LineEditingWithinLeftAndRightMargins)
{
    makeTerminal(sized(10, 6));
    letterRows(*this);
    enableMarginMode(*this);
    // Columns 2 to 5 and rows 1 to 4, counted from 0, form the box in which lines may move. The
    // column margins only take effect because margin mode was enabled before.
    feed("\x1b[3;6s\x1b[2;5r");

    // From row 2 the middle pieces move down by two: "CCCC" lands in row 4, the last of the
    // region, and the pieces of D and E fall out. The columns on both sides do not move.
    feed("\x1b[3;4H\x1b[2L");
    EXPECT_EQ(pictures(*this), "AAAAAAAAAA|BBBBBBBBBB|CC....CCCC|DD....DDDD|EECCCCEEEE|FFFFFFFFFF");
    // From row 1 the pieces of rows 2 to 4 move up by one, which takes "CCCC" from row 4 to row 3
    // and blanks the piece left in row 4.
    feed("\x1b[2;4H\x1b[M");
    EXPECT_EQ(pictures(*this), "AAAAAAAAAA|BB....BBBB|CC....CCCC|DDCCCCDDDD|EE....EEEE|FFFFFFFFFF");
    feed("\x1b[2;1H\x1b[L\x1b[2;8H\x1b[M");
    EXPECT_EQ(pictures(*this), "AAAAAAAAAA|BB....BBBB|CC....CCCC|DDCCCCDDDD|EE....EEEE|FFFFFFFFFF")
        << "a cursor outside the margins changes nothing";
}

TEST_F(TerminalFixture, DeleteCharsInMarginModeStopsAtTheRightMargin)
{
    makeTerminal(sized(30, 3));
    feed("abcdefghijklmnopqrstuvwxyz0123");
    enableMarginMode(*this);
    // The margins are columns 10 to 20 and the cursor is at 15, so a count of 100 is cut to the
    // six cells from 15 to 20. The "v" at column 21 stays where it is and is not drawn into the
    // gap.
    feed("\x1b[11;21s\x1b[1;16H\x1b[100P");
    EXPECT_EQ(picture(*t().line(0)), "abcdefghijklmno......vwxyz0123");
    feed("\x1b[1;5H\x1b[P\x1b[@");
    EXPECT_EQ(picture(*t().line(0)), "abcdefghijklmno......vwxyz0123") << "outside the margins: nothing";
}

TEST_F(TerminalFixture, RepeatPrecedingCharacterCopiesTheWholeCell)
{
    makeTerminal(sized(10, 3));
    t().curAttr = redOnGreen;
    feed("x");
    // Put back before the repeat, so a copy in red on green can only come from the cell and not
    // from the current attribute.
    t().curAttr = Attribute::defaultAttribute;
    feed("\x1b[3b");
    EXPECT_EQ(row(0), "xxxx");
    EXPECT_EQ(cursor().x, 4);
    EXPECT_EQ(cell(3, 0).attribute, redOnGreen) << "the cell's own attribute, not the current one";

    // In column 0 there is no cell to the left to copy, so the repeat prints null cells and still
    // moves the cursor.
    feed("\x1b[2;1H\x1b[2b");
    EXPECT_EQ(cell(0, 1), CharData::nullCell);
    EXPECT_EQ(cursor().x, 2) << "at column 0 empty cells are printed";

    // Three UTF-8 bytes form one character two columns wide, shown as "?_". The original and two
    // copies take six columns, leaving four empty.
    feed("\x1b[3;1H\xe4\xb8\xad\x1b[2b");
    EXPECT_EQ(picture(*t().line(2)), "?_?_?_....") << "a wide character repeats with its spacer";
}

TEST_F(TerminalFixture, RepeatIsBoundedByTwiceTheScreen)
{
    makeTerminal(sized(80, 24, 500));
    // The bound for this screen is 2 × 80 × 24 = 3,840 repeats, far below the million asked for.
    feed("x\x1b[1000000b");
    // One letter plus 3,840 repeats end on linear position 3,841: row 48, column 1.
    EXPECT_EQ(buffer().yBase(), 25);
    // Row 48 sits on the last screen row, 23, so 48 - 23 = 25 rows have gone into the history.
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 1, 23 }));
}

// Every cell of the screen, the cursor and the history length: two terminals agree on these
// only when their screens are the same in every respect.
struct ScreenState {
    std::vector<CharData> cells;
    // Kept apart from the cells, since two rows with equal text can still differ in whether they
    // continue the row above.
    std::vector<bool> wrapped;
    Terminal::CursorPosition cursor;
    std::int64_t yBase = 0;
    friend bool operator==(const ScreenState&, const ScreenState&) = default;
};

// Joins the cells of all screen rows into one list, top to bottom. Of the history it takes only
// the length, so two terminals whose older lines differ in content would still compare equal.
ScreenState stateOf(Terminal& terminal)
{
    ScreenState state;
    for (std::int64_t r = 0; r < terminal.rows(); ++r) {
        const BufferLine& line = *terminal.line(r);
        state.cells.insert(state.cells.end(), line.cellSpan().begin(), line.cellSpan().end());
        state.wrapped.push_back(line.isWrapped);
    }
    state.cursor = terminal.cursorPosition();
    state.yBase = terminal.buffer().yBase();
    return state;
}

// setup goes to both terminals, then huge to one and bounded to the other.
struct HugeCountCase {
    const char* name;
    const char* setup;
    const char* huge;
    const char* bounded;
};

// Prints the name in place of the struct's pointers.
void PrintTo(const HugeCountCase& c, std::ostream* os) { *os << c.name; }

class HugeCounts : public ::testing::TestWithParam<HugeCountCase> { };

// A huge count must neither hang nor act differently from the largest count that still
// matters; a terminal with a long history makes any per-count work over the ring show.
TEST_P(HugeCounts, ActLikeTheLargestCountThatMatters)
{
    TerminalHarness huge(sized(20, 12, 10000));
    TerminalHarness bounded(sized(20, 12, 10000));
    // Both terminals go through the same steps in the same order, so a difference at the end can
    // only come from the final count.
    for (TerminalHarness* h : { &huge, &bounded }) {
        for (int i = 0; i < 200; ++i)
            h->feed("history " + std::to_string(i) + "\r\n");
        numberRows(*h);
        // Fills row 2 to its last column, so a cell edit has text to move across the whole width,
        // then limits the region to rows 0 to 9.
        h->feed("\x1b[3;1Habcdefghijklmnopqrst\x1b[1;10r");
        h->feed(GetParam().setup);
    }
    huge.feed(GetParam().huge);
    bounded.feed(GetParam().bounded);
    EXPECT_EQ(stateOf(huge.t()), stateOf(bounded.t()));
}

// The bounded counts follow from the cursor at row 2, column 4. Rows 2 to 9 are 8 lines, columns 4
// to 19 are 16 cells, scrolling can move the region's 10 rows at most, and repeating stops at
// twice the screen, 2 × 20 × 12 = 480.
INSTANTIATE_TEST_SUITE_P(EditingCounts, HugeCounts,
    ::testing::Values(
        HugeCountCase { "insertLines", "\x1b[3;5H", "\x1b[99999999L", "\x1b[8L" },
        HugeCountCase { "deleteLines", "\x1b[3;5H", "\x1b[99999999M", "\x1b[8M" },
        HugeCountCase { "insertChars", "\x1b[3;5H", "\x1b[99999999@", "\x1b[16@" },
        HugeCountCase { "deleteChars", "\x1b[3;5H", "\x1b[99999999P", "\x1b[16P" },
        HugeCountCase { "eraseChars", "\x1b[3;5H", "\x1b[99999999X", "\x1b[16X" },
        HugeCountCase { "insertColumns", "\x1b[3;5H", "\x1b[99999999'}", "\x1b[16'}" },
        HugeCountCase { "deleteColumns", "\x1b[3;5H", "\x1b[99999999'~", "\x1b[16'~" },
        HugeCountCase { "scrollUp", "\x1b[3;5H", "\x1b[99999999S", "\x1b[10S" },
        HugeCountCase { "scrollDown", "\x1b[3;5H", "\x1b[99999999T", "\x1b[10T" },
        HugeCountCase { "repeat", "\x1b[3;5Hz", "\x1b[99999999b", "\x1b[480b" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HugeCountsInMarginMode, LinesMoveOnlyBetweenTheMargins)
{
    TerminalHarness huge(sized(20, 12, 10000));
    TerminalHarness bounded(sized(20, 12, 10000));
    for (TerminalHarness* h : { &huge, &bounded }) {
        numberRows(*h);
        enableMarginMode(*h);
        // Margins at columns 1 to 5, the region on rows 0 to 9, and the cursor on row 3, column 2,
        // inside both.
        h->feed("\x1b[2;6s\x1b[1;10r\x1b[4;3H");
    }
    huge.feed("\x1b[99999999L\x1b[2;3H\x1b[99999999M");
    // Seven lines reach from row 3 to the region's end at row 9, and nine from row 1.
    bounded.feed("\x1b[7L\x1b[2;3H\x1b[9M");
    EXPECT_EQ(stateOf(huge.t()), stateOf(bounded.t()));
    // The digits of r1 to r9 stood in column 1 and are gone, while each "r" in column 0 stayed.
    // Row 0 lies above both edits.
    EXPECT_EQ(huge.screen(), "r0|r|r|r|r|r|r|r|r|r|r10|r11") << "column 0 lies outside the margins";
}

// However lines are replaced, moved or dropped, the buffer's count of lines with images stays the
// number of lines that hold some (a wrong count hides pictures or leaves them behind).
TEST_F(TerminalFixture, TheCountOfLinesWithImagesFollowsEveryLineOperation)
{
    struct Case {
        const char* name;
        const char* input;
    };
    const Case cases[] = {
        { "delete a line", "\x1b[2;1H\x1b[M" },
        { "delete every line", "\x1b[1;1H\x1b[9M" },
        { "insert lines", "\x1b[1;1H\x1b[2L" },
        { "reverse index at the top", "\x1b[1;1H\x1bM\x1bM" },
        { "scroll a region up", "\x1b[2;3r\x1b[S\x1b[r" },
        { "scroll a region down", "\x1b[2;3r\x1b[T\x1b[r" },
        { "scroll through a full ring", "\x1b[3;1H\n\n\n\n\n\n\n\n\n\n" },
        { "erase the display", "\x1b[2J" },
        { "erase the scrollback", "\n\n\x1b[3J" },
        { "alternate screen and back", "\x1b[?1049h\x1b[?1049l" },
    };
    for (const Case& c : cases) {
        // With 3 rows and 2 lines of history the ring holds five lines, so the ten line feeds of
        // one case push both image lines out of it.
        makeTerminal(sized(10, 3, 2));
        feed("a\r\nb\r\nc");
        for (const std::int64_t row : { 0, 1 })
            buffer().attachImage(std::make_shared<FixedImage>(), buffer().yBase() + row);
        // A count owed after a rearrangement must settle the same way.
        for (const bool owed : { false, true }) {
            // The second pass starts from what the first one left. It inserts and deletes a line
            // and goes straight on to the input without asking for the count in between, so
            // several changes have to be settled by one later query.
            if (owed)
                feed("\x1b[1;1H\x1b[L\x1b[M");
            feed(c.input);
            // Counted afresh over every line, history included, since an image may have scrolled
            // off the screen and still be held.
            std::int64_t actual = 0;
            for (std::int64_t i = 0; i < buffer().lines().count(); ++i)
                actual += buffer().lines().read(i).images ? 1 : 0;
            EXPECT_EQ(buffer().linesWithImagesCount(), actual) << c.name << (owed ? ", twice" : "");
        }
    }
}

} // namespace
} // namespace Marrowick::Testing
