/*
 * Checks the control sequences that work on blocks of cells: erase, fill, selective erase and copy
 * of rectangles, and insertion and deletion of columns. Most tests build a small terminal with
 * known rows, feed it one sequence and compare the whole screen as a picture, so a cell changed
 * outside the area fails as surely as one missed inside it. Sequences count rows and columns from
 * 1, while the expected rectangles, cursor positions and cell lookups count from 0. Pens, margins
 * and origin mode have to be in place before the sequence under test, because the result depends
 * on them.
 */
#include "EditingTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Marrowick::Testing {
namespace {

using Rectangle = Terminal::Rectangle;

// One reading of a rectangle out of a parameter list. The expected value is top, left, bottom,
// right, counted from 0 with both ends included, so parameters 2;3;4;5 become { 1, 2, 3, 4 }. An
// empty optional means the parameters name no area at all.
struct AreaCase {
    const char* name;
    std::vector<std::int64_t> parameters;
    // Index of the parameter that holds the top row. With { 65, 2, 3, 4, 5, 7 } and 1, the 65 is
    // skipped and the 7 after the four coordinates is ignored.
    std::size_t first;
    std::optional<Rectangle> expected;
    bool originMode = false;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the bytes of the struct.
void PrintTo(const AreaCase& c, std::ostream* os) { *os << c.name; }

class RectangleParameters : public ::testing::TestWithParam<AreaCase> { };

// On 20 x 10; in origin mode the scroll region starts on row 5 and the left margin is column 3.
TEST_P(RectangleParameters, GiveTheInclusiveScreenArea)
{
    TerminalHarness h(sized(20, 10));
    if (GetParam().originMode) {
        // These setters count from 0, so 1;1;1;1 in origin mode must give row 5, column 3. The
        // limits stay those of the screen: with the bottom and right left out, the area still ends
        // at 9 and 19.
        h.buffer().setScrollTop(5);
        h.buffer().setMarginLeft(3);
        h.t().originMode = true;
    }
    const auto& parameters = GetParam().parameters;
    EXPECT_EQ(h.t().rectangleFromParameters(parameters, GetParam().first, parameters.size()), GetParam().expected);
}

// Omitted and zero parameters differ at the far corner: a missing bottom or right means the screen
// edge, but an explicit 0 there gives no rectangle. At the near corner a 0 counts as 1. The case
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Reading, RectangleParameters,
    ::testing::Values(
        AreaCase { "nothingGivenIsTheScreen", {}, 0, Rectangle { 0, 0, 9, 19 } },
        AreaCase { "allFour", { 2, 3, 4, 5 }, 0, Rectangle { 1, 2, 3, 4 } },
        AreaCase { "zeroTopAndLeftCountAsOne", { 0, 0, 1, 1 }, 0, Rectangle { 0, 0, 0, 0 } },
        AreaCase { "explicitZeroBottom", { 2, 3, 0, 5 }, 0, std::nullopt },
        AreaCase { "explicitZeroRight", { 2, 3, 4, 0 }, 0, std::nullopt },
        AreaCase { "bottomAboveTop", { 5, 1, 4, 1 }, 0, std::nullopt },
        AreaCase { "onlyTheCornerGiven", { 2, 3 }, 0, Rectangle { 1, 2, 9, 19 } },
        AreaCase { "clampedToTheScreen", { 1, 1, 99, 99 }, 0, Rectangle { 0, 0, 9, 19 } },
        AreaCase { "fromALaterParameter", { 65, 2, 3, 4, 5, 7 }, 1, Rectangle { 1, 2, 3, 4 } },
        AreaCase { "originModeOffsets", { 1, 1, 1, 1 }, 0, Rectangle { 5, 3, 5, 3 }, true },
        AreaCase { "originModeClampsAfterOffsetting", { 1, 1 }, 0, Rectangle { 5, 3, 9, 19 }, true }),
    [](const auto& info) { return std::string(info.param.name); });

struct RectangleCase {
    const char* name;
    const char* input;
    const char* expected; // pictures of the six rows; ' ' is a space cell, '.' an empty one
};

void PrintTo(const RectangleCase& c, std::ostream* os) { *os << c.name; }

// Adds nothing to the base class; it ties the parameter type to a suite name of its own.
class RectangleEdits : public ::testing::TestWithParam<RectangleCase> { };

// A 10 x 6 screen of letter rows.
TEST_P(RectangleEdits, ChangeExactlyTheArea)
{
    TerminalHarness h(sized(10, 6));
    letterRows(h);
    // Parks the cursor on row 3, column 4, which reads back as x 3, y 2. It lies off the home
    // position, so an operation that moved or reset it would be noticed.
    h.feed("\x1b[3;4H");
    h.feed(GetParam().input);
    EXPECT_EQ(pictures(h), GetParam().expected);
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 3, 2 })) << "the cursor never moves";
}

// In 2;3;4;5$z rows 2 to 4 lose columns 3 to 5. For $x the fill code comes first and the area
// after it: 90 is 'Z', 55296 is the first surrogate and 1114112 is one past the last Unicode
// scalar. Cases that expect all six letter rows intact are requests that must be ignored.
INSTANTIATE_TEST_SUITE_P(EraseFillSelectiveErase, RectangleEdits,
    ::testing::Values(
        RectangleCase { "erase", "\x1b[2;3;4;5$z", "AAAAAAAAAA|BB   BBBBB|CC   CCCCC|DD   DDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "eraseToTheBottomRight", "\x1b[5;3$z", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EE        |FF        " },
        RectangleCase { "eraseWithZeroBottom", "\x1b[2;3;0;5$z", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "eraseNeedsTheDollar", "\x1b[2;3;4;5z", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "fill", "\x1b[90;1;1;1;3$x", "ZZZAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "fillWithASurrogateUsesASpace", "\x1b[55296;1;1;1;2$x", "  AAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "fillBeyondUnicodeUsesASpace", "\x1b[1114112;6;9$x", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFF  " },
        RectangleCase { "fillWithZeroLeavesEmptyCells", "\x1b[0;1;1;1;2$x", "..AAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "selectiveErase", "\x1b[1;1;2;10${", "          |          |CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" },
        RectangleCase { "selectiveEraseWithBottomAboveTop", "\x1b[3;1;2;10${", "AAAAAAAAAA|BBBBBBBBBB|CCCCCCCCCC|DDDDDDDDDD|EEEEEEEEEE|FFFFFFFFFF" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, RectangleCellsTakeTheirAttributesAsEachOperationSays)
{
    makeTerminal(sized(10, 3));
    const Attribute blue { Attribute::Color::ansi256(4), Attribute::Color::defaultColor() };
    t().curAttr = blue;
    feed("abcdefghij");
    // The screen starts at yBase within the buffer's lines, so this is screen row 0. The payload
    // is planted straight into the second cell, since plain text would not give it one.
    BufferLine& row0 = buffer().lines()[buffer().yBase()];
    row0.update(1, [](CharData& cell) { cell.payload = TinyAtom { 7 }; });
    // Changing the pen after printing separates operations that keep a cell's own attribute (blue)
    // from those that write the current one (red on green).
    t().curAttr = redOnGreen;

    feed("\x1b[1;1;1;2${");
    EXPECT_EQ(cell(1, 0), (CharData { .code = ' ', .width = 1, .payload = TinyAtom { 7 }, .attribute = blue }))
        << "selective erase keeps the payload and the attribute";

    feed("\x1b[1;3;1;3$z\x1b[128512;1;4;1;4$x");
    EXPECT_EQ(cell(2, 0), (CharData { .code = ' ', .width = 1, .attribute = redOnGreen }));
    // 128512 is 0x1F600, a character that takes two columns when printed as text; the fill must
    // not apply that width.
    EXPECT_EQ(cell(3, 0), (CharData { .code = 0x1F600, .width = 1, .attribute = redOnGreen }))
        << "the fill code is stored as given, one column wide";
}

TEST_F(TerminalFixture, RectanglesInOriginModeCountFromTheRegion)
{
    makeTerminal(sized(10, 8));
    letterRows(*this);
    // Region rows 6 to 8 are indices 5 to 7, so the request for row 1, column 1 has to clear the
    // first 'F' and leave the 'A' of screen row 0 alone.
    feed("\x1b[6;8r");
    t().originMode = true;
    feed("\x1b[1;1;1;1$z");
    EXPECT_EQ(picture(*t().line(5)), " FFFFFFFFF");
    EXPECT_EQ(picture(*t().line(0)), "AAAAAAAAAA");
}

// The parameters of $v are the source's top, left, bottom, right and page, then the destination's
// top, left and page. Thus 1;1;2;3;1;5;10;1 copies a block of two rows by three columns to row 5,
// column 10.
struct CopyCase {
    const char* name;
    const char* input;
    const char* expected; // pictures of the six rows
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

class RectangleCopies : public ::testing::TestWithParam<CopyCase> { };

// Overlap is what makes the order matter. Copying columns 1 to 6 to column 3 must give "ababcdef";
// a left-to-right copy that read cells it had already written would give "abababab".
TEST_P(RectangleCopies, ReadTheWholeSourceBeforeWriting)
{
    TerminalHarness h(sized(12, 6));
    // The last two of the six rows stay unwritten and show as dots, which makes copied cells easy
    // to tell from untouched ones.
    writeRows(h, { "abcdefghijkl", "mnopqrstuvwx", "ABCDEFGHIJKL", "MNOPQRSTUVWX" });
    h.feed("\x1b[3;4H");
    h.feed(GetParam().input);
    EXPECT_EQ(pictures(h), GetParam().expected);
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { 3, 2 }));
}

// A block that does not fit is cut, not refused: twelve columns placed at column 7 keep six, and
// four rows placed at row 5 keep two. With the source left out the whole screen is the source.
// Naming page 2 on either side copies nothing.
INSTANTIATE_TEST_SUITE_P(Copy, RectangleCopies,
    ::testing::Values(
        CopyCase { "block", "\x1b[1;1;2;3;1;5;10;1$v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|.........abc|.........mno" },
        CopyCase { "overlappingOneRowDown", "\x1b[1;1;2;3;1;2;1;1$v",
            "abcdefghijkl|abcpqrstuvwx|mnoDEFGHIJKL|MNOPQRSTUVWX|............|............" },
        CopyCase { "overlappingToTheRight", "\x1b[1;1;1;6;1;1;3;1$v",
            "ababcdefijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|............|............" },
        CopyCase { "widthCutAtTheRightEdge", "\x1b[1;1;1;12;1;1;7;1$v",
            "abcdefabcdef|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|............|............" },
        CopyCase { "rowsCutAtTheBottom", "\x1b[1;1;4;2;1;5;1;1$v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|ab..........|mn.........." },
        CopyCase { "defaultsTakeTheWholeScreen", "\x1b[;;;;;5$v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|abcdefghijkl|mnopqrstuvwx" },
        CopyCase { "sourcePageTwo", "\x1b[1;1;1;3;2;5;5;1$v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|............|............" },
        CopyCase { "destinationPageTwo", "\x1b[1;1;1;3;1;5;5;2$v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|............|............" },
        CopyCase { "withoutTheDollar", "\x1b[1;1;1;3;1;5;5;1v",
            "abcdefghijkl|mnopqrstuvwx|ABCDEFGHIJKL|MNOPQRSTUVWX|............|............" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, CopiedCellsKeepTheirAttributes)
{
    makeTerminal(sized(12, 4));
    t().curAttr = redOnGreen;
    feed("\xe4\xb8\xad" "x");
    // With the pen back to default, the copied cells can be red on green only if the copy took
    // their attributes from the source. The wide character fills columns 0 and 1 and the x column
    // 2, so the three land on columns 4 to 6.
    t().curAttr = Attribute::defaultAttribute;
    feed("\x1b[1;1;1;3;1;3;5;1$v");
    EXPECT_EQ(cell(4, 2), cell(0, 0));
    EXPECT_EQ(cell(5, 2), cell(1, 0)) << "the spacer travels with its character";
    EXPECT_EQ(cell(6, 2).attribute, redOnGreen);
}

TEST_F(TerminalFixture, InsertColumnsShiftsTheRegionRowsRightWithErasedBlanks)
{
    makeTerminal(sized(20, 6));
    const std::string text = "abcdefghijklmnopqrst";
    writeRows(*this, { text, text, text, text, text, text });
    feed("\x1b[2;5r");
    BufferLine& row2 = buffer().lines()[buffer().yBase() + 2];
    // Set by hand so that its loss can be seen: shifting a row's cells breaks its link to the row
    // above.
    row2.isWrapped = true;
    t().curAttr = redOnGreen;

    // The cursor is on row 1, above the region of rows 2 to 5, and only its column counts. Three
    // empty cells open at column 11 and the last three letters, r, s and t, fall off the right
    // edge.
    feed("\x1b[1;11H\x1b[3'}");
    EXPECT_EQ(pictures(*this),
        "abcdefghijklmnopqrst|abcdefghij...klmnopq|abcdefghij...klmnopq|abcdefghij...klmnopq|abcdefghij...klmnopq|"
        "abcdefghijklmnopqrst")
        << "only the scroll region's rows, wherever the cursor row is";
    EXPECT_EQ(cell(11, 3), erasedUnder(redOnGreen)) << "blanks are erase cells, never inverted blocks";
    EXPECT_FALSE(t().line(2)->isWrapped);
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 10, 0 }));
}

TEST_F(TerminalFixture, InsertAndDeleteColumnsStayWithinTheMargins)
{
    makeTerminal(sized(20, 3));
    const std::string text = "abcdefghijklmnopqrst";
    writeRows(*this, { text, text, text });
    // Margin mode has to come first, since without it CSI s is the request to save the cursor.
    enableMarginMode(*this);
    feed("\x1b[4;9s");

    // The margins enclose d to i. Two cells inserted at column 6 push h and i out at the right
    // margin, and j onwards stays put. Deleting three cells there then removes the two blanks and
    // the f, so g moves to column 6.
    feed("\x1b[1;6H\x1b[2'}");
    EXPECT_EQ(picture(*t().line(0)), "abcde..fgjklmnopqrst");
    feed("\x1b[1;6H\x1b[3'~");
    EXPECT_EQ(picture(*t().line(0)), "abcdeg   jklmnopqrst") << "spaces come in at the right margin";
    const std::string before = pictures(*this);
    // Column 2 is left of the margins and column 10 just right of them; both operations are tried
    // from each side.
    feed("\x1b[1;2H\x1b[2'}\x1b[2'~\x1b[1;10H\x1b[2'}\x1b[2'~");
    EXPECT_EQ(pictures(*this), before) << "outside the margins: nothing";
}

TEST_F(TerminalFixture, DeleteColumnsShiftsTheRegionRowsLeftAndWritesSpaces)
{
    makeTerminal(sized(20, 6));
    const std::string text = "abcdefghijklmnopqrst";
    writeRows(*this, { text, text, text, text, text, text });
    feed("\x1b[2;5r");
    t().curAttr = redOnGreen;

    // Removes f and g from each row of the region and fills the two freed columns at the right
    // with spaces. Insertion above left empty cells instead.
    feed("\x1b[3;6H\x1b[2'~");
    EXPECT_EQ(pictures(*this),
        "abcdefghijklmnopqrst|abcdehijklmnopqrst  |abcdehijklmnopqrst  |abcdehijklmnopqrst  |abcdehijklmnopqrst  |"
        "abcdefghijklmnopqrst");
    EXPECT_EQ(cell(19, 1), (CharData { .code = ' ', .width = 1, .attribute = erasedUnder(redOnGreen).attribute }));
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 5, 2 }));

    // Twenty characters fill the row exactly and leave the cursor waiting to wrap, past the last
    // column. Deletion does nothing from there nor from row 1, although insertion does work from
    // outside the region's rows.
    feed("\x1b[3;1H" + text);
    const std::string before = pictures(*this);
    feed("\x1b[2'~\x1b[1;6H\x1b[2'~");
    EXPECT_EQ(pictures(*this), before) << "in the pending-wrap position and above the region: nothing";
}

// Expected ranges are 0-based and inclusive, so a fill of rows 3 to 4 marks { 2, 3 }. A copy marks
// the rows it writes, 6 and 7, and not its source. Inserting columns marks the whole region even
// though the cursor sits on one row.
TEST_F(TerminalFixture, RectangleOperationsMarkTheirRowsForRedrawing)
{
    makeTerminal(sized(10, 8));
    letterRows(*this);
    const struct {
        const char* input;
        Terminal::RowRange rows;
    } operations[] = {
        { "\x1b[65;3;2;4;5$x", { 2, 3 } },
        { "\x1b[5;1;6;2$z", { 4, 5 } },
        { "\x1b[2;1;2;1${", { 1, 1 } },
        { "\x1b[1;1;2;2;1;7;1;1$v", { 6, 7 } },
        { "\x1b[3'}", { 0, 7 } },
    };
    for (const auto& operation : operations) {
        // The operations share one terminal, so the marks of the one before must be dropped first.
        t().clearDirtyRanges();
        feed(operation.input);
        EXPECT_EQ(t().dirtyRange(), operation.rows) << operation.input;
    }
}

// A sequence that shares a final byte with the rectangle operations but is not one of them, with
// the log lines it must cause.
struct OtherFormCase {
    const char* name;
    const char* input;
    std::vector<std::string> logged; // with logging on
    std::vector<std::string> loggedWhenSilent;
};

void PrintTo(const OtherFormCase& c, std::ostream* os) { *os << c.name; }

class RectangleOtherForms : public ::testing::TestWithParam<OtherFormCase> { };

TEST_P(RectangleOtherForms, AreReportedAndChangeNothing)
{
    // A fresh terminal for each setting keeps the two runs apart. The locator request is the one
    // case that logs even when silent.
    for (const bool silent : { false, true }) {
        TerminalHarness h(sized(10, 3));
        letterRows(h);
        const std::string before = pictures(h);
        h.t().silentLog = silent;
        LogCapture log;
        h.feed(GetParam().input);
        EXPECT_EQ(log.lines, silent ? GetParam().loggedWhenSilent : GetParam().logged) << "silent: " << silent;
        EXPECT_EQ(pictures(h), before);
        EXPECT_EQ(h.sent(), "");
    }
}

// The log text is compared to the letter. Intermediates appear as byte codes, so '*' is shown as
// 42, and a sequence without parameters is shown with a single 0.
INSTANTIATE_TEST_SUITE_P(Forms, RectangleOtherForms,
    ::testing::Values(
        OtherFormCase { "attributeChangeExtent", "\x1b[*x", { "Info: Not implemented CSI x with collect: collect=[42] and pars=[0]" }, {} },
        OtherFormCase { "plainX", "\x1b[1;2x", { "Info: Not implemented CSI x with collect: collect=[] and pars=[1, 2]" }, {} },
        OtherFormCase { "pushGraphicRendition", "\x1b[#{", { "Info: CSI # { not implemented - XTPUSHSGR with [0]" }, {} },
        OtherFormCase { "popGraphicRendition", "\x1b[1;2#}", { "Info: CSI # } not implemented- XTPOPSGR with [1, 2]" }, {} },
        OtherFormCase { "locatorReporting", "\x1b[1;1'z", { "TODO: Enable Locator Reporting (DECELR)" },
            { "TODO: Enable Locator Reporting (DECELR)" } },
        OtherFormCase { "plainZ", "\x1b[1;1;1;1z", {}, {} },
        OtherFormCase { "privateZ", "\x1b[?1;1;1;1$z", {}, {} }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace Marrowick::Testing
