/*
 * Checks how printed text becomes cells: which scalars join the cell before them, how wide a cell
 * gets, where the cursor lands and what invalid UTF-8 turns into. Parameterized tables compare the
 * first row with a list of cell texts, and separate tests cover the table of cluster codes, long
 * runs and narrow indicators. The splitting tests use the terminal as its own reference: a stream
 * is fed whole and then in pieces, and text pictures of the two states must match. The last test
 * compares a terminal that has already printed a line with a new one in the same way.
 */
#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace Marrowick::Testing {
namespace {

// Column by column: the cell's text, "_" for a spacer, " " for an empty cell.
std::vector<std::string> cellTexts(const Terminal& terminal, std::int64_t screenRow, std::int64_t count)
{
    std::vector<std::string> texts;
    for (std::int64_t col = 0; col < count; ++col) {
        // A position without a cell is read as a default CharData, so the list has count entries
        // in every case. Width is tested before code because a spacer must show as "_" whatever
        // its code is.
        const CharData cell = terminal.charData(col, screenRow).value_or(CharData {});
        if (cell.width == 0)
            texts.emplace_back("_");
        else if (cell.code == 0)
            texts.emplace_back(" ");
        else
            texts.push_back(terminal.stringForCharacterCode(cell.code));
    }
    return texts;
}

struct PrintCase {
    const char* name;
    std::vector<std::string> feeds; // fed one after another
    // The length of this list also sets how many columns are compared. A case ends it with " "
    // where it has to show that nothing was printed after its text.
    std::vector<std::string> cells; // the first cells of row 0
    // Zero-based, and it may equal the column count: after printing in column 19 of 20 it is 20,
    // as the last case of the first table expects.
    std::int64_t cursorX;
};

// Gives GoogleTest the name of the case to print in place of the raw bytes of the struct.
void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.name; }

class PrintCases : public ::testing::TestWithParam<PrintCase> { };

TEST_P(PrintCases, CellsAndCursor)
{
    TerminalHarness h;
    // One feed call per chunk, so a case can cut a multi-byte character between two calls.
    for (const auto& chunk : GetParam().feeds)
        h.feed(chunk);
    EXPECT_EQ(cellTexts(h.t(), 0, static_cast<std::int64_t>(GetParam().cells.size())), GetParam().cells);
    EXPECT_EQ(h.cursor().x, GetParam().cursorX);
    // This matters most with auto-wrap off. In the wide run case, 17 letters and one wide
    // character fill columns 0 to 18; the next wide one has a single column left and must be left
    // out, not moved to row 1.
    EXPECT_EQ(h.row(1), "") << "nothing spills to the next row";
}

// Two scalars, unlike the single scalar U+00E9 that other cases print.
const std::string eAcute = "e\u0301";
// Five scalars, three emoji held together by two zero width joiners, expected in one cell that is
// two columns wide.
const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
const std::string thumbsUpMedium = "\U0001F44D\U0001F3FD";
const std::string flagDE = "\U0001F1E9\U0001F1EA";
const std::string replacement = "\uFFFD";

// Joining depends on the cursor standing where the last character left it. A mark is dropped after
// a move left or a carriage return, but joins after ESC [K, which leaves the cursor alone, and
// even after an edit in the first column once the cursor is back. A selector can change a width
// afterwards: U+231A takes two columns, then U+FE0E pulls the cursor back to 1 while the spacer
// stays.
INSTANTIATE_TEST_SUITE_P(Joining, PrintCases,
    ::testing::Values(
        PrintCase { "ascii", { "abc" }, { "a", "b", "c", " " }, 3 },
        PrintCase { "wide", { "\u4E2D" }, { "\u4E2D", "_", " " }, 2 },
        PrintCase { "emoji", { "\U0001F600" }, { "\U0001F600", "_" }, 2 },
        PrintCase { "combiningMark", { eAcute }, { eAcute, " " }, 1 },
        PrintCase { "markOnSecondLetter", { "ab\u0301" }, { "a", "b\u0301", " " }, 2 },
        PrintCase { "markOnWideCharacter", { "\u4E2D\u0301" }, { "\u4E2D\u0301", "_", " " }, 2 },
        PrintCase { "twoMarks", { "a\u0323\u0307" }, { "a\u0323\u0307", " " }, 1 },
        PrintCase { "zwjFamily", { family }, { family, "_", " " }, 2 },
        PrintCase { "skinTone", { thumbsUpMedium }, { thumbsUpMedium, "_", " " }, 2 },
        PrintCase { "flagWide", { flagDE }, { flagDE, "_", " " }, 2 },
        PrintCase { "thirdIndicatorStartsACell", { flagDE + "\U0001F1EB" }, { flagDE, "_", "\U0001F1EB", "_" }, 4 },
        PrintCase { "emojiPresentationWidens", { "\u2764\uFE0F" }, { "\u2764\uFE0F", "_", " " }, 2 },
        PrintCase { "textPresentationKeepsOneColumn", { "\u263A\uFE0E" }, { "\u263A\uFE0E", " " }, 1 },
        PrintCase { "textPresentationNarrowsAWideEmoji", { "\u231A\uFE0E" }, { "\u231A\uFE0E", "_" }, 1 },
        PrintCase { "selectorWithoutAVariationBaseIsDropped", { "A\uFE0F" }, { "A", " " }, 1 },
        PrintCase { "markAtTheStartIsDropped", { "\u0301" }, { " " }, 0 },
        PrintCase { "markSplitAcrossFeeds", { "e", "\xcc", "\x81" }, { eAcute, " " }, 1 },
        PrintCase { "markAfterCursorMotionIsDropped", { "ab\x1b[2D\u0301" }, { "a", "b", " " }, 0 },
        PrintCase { "markAfterCarriageReturnIsDropped", { "ab\r\u0301" }, { "a", "b" }, 0 },
        PrintCase { "markAfterErasingTheRestOfTheRowJoins", { "e\x1b[K\u0301" }, { eAcute, " " }, 1 },
        PrintCase { "markAfterAnEditElsewhereOnTheRowJoins", { "x\x1b[1;5He\x1b[1;1H\x1b[X\x1b[1;6H\u0301" }, { " ", " ", " ", " ", eAcute, " " }, 5 },
        // A run of scalars of one width is written in one go: each way it can end.
        PrintCase { "wideRunEndsAtAMark", { "\u4E2D\u6587\u0301\u5B57" }, { "\u4E2D", "_", "\u6587\u0301", "_", "\u5B57", "_", " " }, 6 },
        PrintCase { "runEndsAtAnotherWidth", { "\u0436\u4E2D\u0436\u00E9" }, { "\u0436", "\u4E2D", "_", "\u0436", "\u00E9", " " }, 5 },
        PrintCase { "runEndsAtAJoiner", { "\u4E2D" + family + "\u6587" }, { "\u4E2D", "_", family, "_", "\u6587", "_", " " }, 6 },
        PrintCase { "runEndsAtAnIndicator", { "\u4E2D" + flagDE }, { "\u4E2D", "_", flagDE, "_", " " }, 4 },
        PrintCase { "runEndsAtASelector", { "\u2764\u2764\uFE0F\u0436" }, { "\u2764", "\u2764\uFE0F", "_", "\u0436", " " }, 4 },
        PrintCase { "runEndsAtAnInvalidByte", { "\u0436\u0437\xff\u0438" }, { "\u0436", "\u0437", replacement, "\u0438", " " }, 4 },
        PrintCase { "runEndsAtAControl", { "\u0436\u0437\u0085\u0438" }, { "\u0436", "\u0437", "\u0438", " " }, 3 },
        PrintCase { "runOfAstralScalars", { "\U0001F600\U0001F601\U00020000" }, { "\U0001F600", "_", "\U0001F601", "_", "\U00020000", "_", " " }, 6 },
        PrintCase { "runOfWideCharactersStopsAtTheLastColumnWithoutWrap", { "\x1b[?7labcdefghijklmnopq\u4E2D\u6587\u5B57" },
            { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "\u4E2D", "_", " " }, 19 },
        PrintCase { "lineDrawing", { "\x1b(0lqqk" }, { "\u250C", "\u2500", "\u2500", "\u2510" }, 4 },
        PrintCase { "shiftOutInvokesG1", { "\x1b)0\x0ex\x0fx" }, { "\u2502", "x" }, 2 },
        PrintCase { "emptyG1PrintsPlain", { "\x1b(0\x0eq\x0fq" }, { "q", "\u2500" }, 2 },
        PrintCase { "multiByteTextIsNeverTranslated", { "\x1b(0\xc3\xa9q\x7fq" }, { "\u00E9", "\u2500", "\u2500" }, 3 },
        PrintCase { "unitedKingdomThenUnitedStates", { "\x1b(A#\x1b(B#" }, { "\u00A3", "#" }, 2 },
        PrintCase { "lockingShiftTwo", { "\x1b*K\x1bn{\x1b}{" }, { "\u00E4", "\u00E4" }, 2 },
        PrintCase { "lockingShiftOneRightInvokesEmptyG1", { "\x1b(0\x1b~q" }, { "q" }, 1 },
        PrintCase { "selectUtf8EmptiesG0", { "\x1b(0\x1b%Gq" }, { "q" }, 1 },
        PrintCase { "noWraparoundOverwritesTheLastColumn", { "\x1b[?7labcdefghijklmnopqrstuvwxy" },
            { "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "y" }, 20 }),
    [](const auto& info) { return std::string(info.param.name); });

// In E2 82 41 the first two bytes are a sound start cut short, so they give one U+FFFD and 41
// prints as A. ED A0 80 gives three, because A0 may not follow ED: ED stands alone, and A0 and 80
// are stray continuations. The split cases need unfinished bytes to be kept between feeds, so F0
// 9F and then "Ab" gives one U+FFFD, A and b.
INSTANTIATE_TEST_SUITE_P(InvalidUtf8, PrintCases,
    ::testing::Values(
        // Each maximal invalid stretch becomes one U+FFFD and the byte that broke it is read again.
        PrintCase { "truncatedTwoByte", { "\xc3\x28" }, { replacement, "(", " " }, 2 },
        PrintCase { "truncatedThreeByte", { "\xe2\x82\x41" }, { replacement, "A", " " }, 2 },
        PrintCase { "leadThenSpace", { "\xe9\x20\x41" }, { replacement, " ", "A", " " }, 3 },
        PrintCase { "leadThenSpaceAtTheEnd", { "\xe9\x20" }, { replacement, " ", " " }, 2 },
        PrintCase { "strayContinuation", { "\x80x" }, { replacement, "x" }, 2 },
        PrintCase { "latinOneByte", { "caf\xe9!" }, { "c", "a", "f", replacement, "!" }, 5 },
        PrintCase { "overlong", { "\xc0\xaf" }, { replacement, replacement, " " }, 2 },
        PrintCase { "surrogate", { "\xed\xa0\x80" }, { replacement, replacement, replacement, " " }, 3 },
        PrintCase { "aboveTheLastScalar", { "\xf4\x90\x80\x80" }, { replacement, replacement, replacement, replacement }, 4 },
        PrintCase { "euroSplit", { "\xe2\x82", "\xac" }, { "\u20AC", " " }, 1 },
        PrintCase { "emojiSplitThreeWays", { "\xf0\x9f", "\x98", "\x80" }, { "\U0001F600", "_", " " }, 2 },
        PrintCase { "splitSequenceBrokenInTheNextFeed", { "\xf0\x9f", "Ab" }, { replacement, "A", "b", " " }, 3 },
        PrintCase { "splitSequenceBrokenByALead", { "\xe2\x82", "\xe2\x82\xac" }, { replacement, "\u20AC", " " }, 2 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PrintNarrowIndicators, PairsBecomeOneWideCell)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    options.regionalIndicatorWidth = RegionalIndicatorWidth::narrow;
    const std::string de = "\U0001F1E9";
    const std::string e = "\U0001F1EA";

    TerminalHarness single(options);
    single.feed(de);
    EXPECT_EQ(cellTexts(single.t(), 0, 2), (std::vector<std::string> { de, " " }));
    EXPECT_EQ(single.cell(0, 0).width, 1);
    EXPECT_EQ(single.cursor().x, 1);

    TerminalHarness pair(options);
    // The first indicator takes one column; the second joins it and widens the cell to two, so y
    // lands in column 4 counted from 1.
    pair.feed("x" + de + e + "y");
    EXPECT_EQ(cellTexts(pair.t(), 0, 5), (std::vector<std::string> { "x", de + e, "_", "y", " " }));

    TerminalHarness lastColumn(options);
    // Escape columns count from 1, so this is index 19, the last one. The pair still joins but has
    // no room to widen, so the width stays 1.
    lastColumn.feed("\x1b[1;20H" + de + e);
    EXPECT_EQ(lastColumn.cell(19, 0).width, 1);
    EXPECT_EQ(lastColumn.t().character(19, 0), de + e);
    EXPECT_EQ(lastColumn.cursor().x, 20);

    // An indicator just left of the cursor starts a flag even when it was not printed last.
    TerminalHarness left(options);
    // The detour prints x on another row and then puts the cursor right after the lone indicator.
    // The join therefore has to be found from the cell to the left, not from the last printed
    // character.
    left.feed(de + "\x1b[2;5Hx\x1b[1;2H" + e);
    EXPECT_EQ(cellTexts(left.t(), 0, 3), (std::vector<std::string> { de + e, "_", " " }));
}

TEST_F(TerminalFixture, AMarkNeverChangesACellItNoLongerFollows)
{
    // ESC D on the bottom row scrolls: the e moves up to row 3 while the cursor stays on row 4.
    // The literal is split before D because a hex escape would take D as one more digit.
    feed("\x1b[5;1He\x1b" "D\u0301");
    EXPECT_EQ(row(3), "e") << "after a scroll the mark does not reach back";
    EXPECT_EQ(row(4), "");

    TerminalOptions noScrollback = smallOptions();
    noScrollback.scrollback = 0; // a full ring: scrolling recycles lines in place
    makeTerminal(noScrollback);
    feed("\x1b[5;1He\x1b" "D\u0301");
    EXPECT_EQ(row(3), "e");
    EXPECT_EQ(row(4), "");

    // Scrolling up brings another line under the cursor; the mark must not land on it.
    makeTerminal(smallOptions());
    // x is on row 2 and e on row 1. ESC [S moves the lines up by one, so x comes to row 1 and e to
    // row 0 while the cursor stays put. An unchanged cursor position is thus no proof that the
    // last printed cell is still beside it.
    feed("\x1b[3;1Hx\x1b[2;1He\x1b[S\u0301");
    EXPECT_EQ(row(1), "x");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 1, 1 }));

    makeTerminal(smallOptions());
    feed("e");
    t().resize(30, 5);
    feed("\u0301");
    EXPECT_EQ(t().character(0, 0), "e") << "a resize ends joining";
    EXPECT_EQ(cursor().x, 1);
}

TEST_F(TerminalFixture, AMarkAfterThePendingWrapJoinsTheLastColumn)
{
    // The e fills the last column and leaves the cursor at 20 with the wrap pending. The mark has
    // to join column 19 without carrying out the wrap or cancelling it.
    feed("\x1b[1;20He\u0301");
    EXPECT_EQ(t().character(19, 0), "e\u0301");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 20, 0 }));
    feed("x");
    EXPECT_EQ(row(1), "x") << "the pending wrap survived the join";
}

TEST_F(TerminalFixture, ClusterCodesAreStableAndCanonical)
{
    // Codes are handed out in order of first sight, so the offsets below depend on the order of
    // these calls on a new terminal.
    const std::int32_t first = t().codeForCharacter("q\u0307\u0323");
    EXPECT_EQ(first, CharData::firstClusterCode);
    EXPECT_EQ(t().codeForCharacter("q\u0323\u0307"), first) << "canonically equivalent clusters share a code";
    EXPECT_EQ(t().stringForCharacterCode(first), "q\u0307\u0323") << "the first spelling is kept";
    EXPECT_EQ(t().codeForCharacter("\U0001F600"), first + 1) << "an astral scalar gets a cluster code";
    EXPECT_EQ(t().codeForCharacter("x\u0301"), first + 2);
    EXPECT_EQ(t().codeForCharacter("\U0001F600"), first + 1);
    // A single scalar below the astral range is its own code, so é gives 0xE9. CR LF is one
    // cluster by the Unicode rules, yet it gives the code of the line feed, 10.
    EXPECT_EQ(t().codeForCharacter("\u00E9"), 0xE9);
    EXPECT_EQ(t().codeForCharacter("\r\n"), 10);

    // Built with a count, since a string made from the literal "\0" would be empty.
    EXPECT_EQ(t().stringForCharacterCode(0), std::string(1, '\0'));
    // A surrogate, values beyond the last scalar, a cluster code not yet handed out and a negative
    // number have no text, so they read as a blank.
    for (const std::int32_t nothing : { 0xD800, 0x110000, 0x400000, first + 100, -5 })
        EXPECT_EQ(t().stringForCharacterCode(nothing), " ") << nothing;

    // Printing draws on the same table, so both cells carry the code handed out above. The second
    // emoji starts in column 2 because the first is two columns wide.
    feed("\U0001F600\U0001F600");
    EXPECT_EQ(cell(0, 0).code, first + 1);
    EXPECT_EQ(cell(2, 0).code, first + 1);
}

TEST_F(TerminalFixture, TheClusterTableIsBounded)
{
    // Unassigned astral scalars: no two of them are canonically equivalent.
    for (char32_t scalar = 0x30000; scalar < 0x30000 + Terminal::maxClusterCodes; ++scalar) {
        std::string text;
        appendScalar(text, static_cast<std::int32_t>(scalar));
        // Called for its side effect of adding an entry. Equivalent scalars would share one, and
        // the count below would then fall short of the limit.
        t().codeForCharacter(text);
    }
    ASSERT_EQ(t().clusterCount(), Terminal::maxClusterCodes);
    EXPECT_EQ(t().codeForCharacter("\U00040000"), 0x40000) << "full: an astral scalar keeps its own value";
    EXPECT_EQ(t().stringForCharacterCode(0x40000), "\U00040000");
    // The mark is lost here, but the caller still gets a code that can be shown. The count checked
    // next must not grow.
    EXPECT_EQ(t().codeForCharacter("z\u0301"), 'z') << "full: a new cluster keeps its first scalar";
    EXPECT_EQ(t().clusterCount(), Terminal::maxClusterCodes);
    // U+30005 was the sixth scalar added, hence the offset of 5. Lookups of known clusters must go
    // on working when the table is full.
    EXPECT_EQ(t().codeForCharacter("\U00030005"), CharData::firstClusterCode + 5) << "known clusters keep their codes";
}

TEST(PrintRuns, AMarkAfterALongRunJoinsItsLastCharacter)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    // Wide enough to hold the 150 characters, the mark and the x on one row, so no wrap breaks up
    // the run.
    options.cols = 200;
    TerminalHarness h(options);
    std::string text;
    for (int k = 0; k < 150; ++k)
        text += "\u0436";
    // The mark has to find the last cell of the run, column 149, and leave the 149 before it as
    // they were; x then follows in column 150.
    h.feed(text + "\u0301x");
    const std::vector<std::string> cells = cellTexts(h.t(), 0, 152);
    EXPECT_EQ(std::count(cells.begin(), cells.begin() + 149, "\u0436"), 149);
    EXPECT_EQ(cells[149], "\u0436\u0301");
    EXPECT_EQ(cells[150], "x");
    EXPECT_EQ(h.cursor().x, 151);
}

TEST(PrintSplitting, AStreamSplitAnywhereGivesTheSameScreen)
{
    // Mixes multi-byte text, joined clusters, control sequences, a character set switch, a title,
    // an invalid byte and a pair of synchronized output switches, so that the cuts below fall
    // inside many kinds of unit.
    const std::string stream = "Hello, w\xc3\xb6rld! \u4E2D\u6587 " + family + " e\u0301 " + flagDE
        + "\x1b[2;3Hx\x1b[31mred\x1b[0m\r\n\xe2\x82\xac tab\there\x1b(0lqk\x1b(B\x1b[3;1H\U0001F600\u0301"
        + "\xe9 bad\x1bM\u2764\uFE0F\x1b]2;title \xc3\xa9\x07 \x1b[?2026hsync\x1b[?2026l\r\n\r\n\r\nend\u263A\uFE0E";

    const auto picture = [](TerminalHarness& h) {
        std::string text;
        for (std::int64_t r = 0; r < h.t().rows(); ++r) {
            // The \x01 after each cell keeps neighbours apart. Without it, one cell "ab" and two
            // cells "a" and "b" would give the same picture.
            for (const auto& cell : cellTexts(h.t(), r, h.t().cols()))
                text += cell + "\x01";
            text += '\n';
        }
        text += std::to_string(h.cursor().x) + "," + std::to_string(h.cursor().y) + " " + h.t().terminalTitle;
        return text;
    };

    TerminalHarness whole;
    whole.feed(stream);
    const std::string expected = picture(whole);

    // Runs from 1 to size - 1, so neither part is empty. The first split that differs ends the
    // test and is named by its byte offset.
    for (std::size_t split = 1; split < stream.size(); ++split) {
        TerminalHarness h;
        h.feed(std::string_view(stream).substr(0, split));
        h.feed(std::string_view(stream).substr(split));
        ASSERT_EQ(picture(h), expected) << "split at byte " << split;
    }
    TerminalHarness byteByByte;
    for (const char byte : stream)
        byteByByte.feed(std::string_view(&byte, 1));
    EXPECT_EQ(picture(byteByByte), expected);
}

// Every line of the active buffer cell by cell (text, width, attribute bytes, wrapped flag),
// then the cursor and the stored position of the last printed cell.
std::string bufferState(TerminalHarness& h)
{
    const Buffer& buffer = h.buffer();
    std::string state;
    // Goes over the lines the buffer holds, scrollback included, so a difference that has already
    // scrolled off the screen is still found.
    for (std::int64_t index = 0; index < buffer.lines().count(); ++index) {
        const BufferLine& line = buffer.lines().read(index);
        state += line.isWrapped ? "+" : "-";
        for (const CharData& cell : line.cellSpan()) {
            state += h.t().stringForCharacterCode(cell.code) + "/" + std::to_string(cell.width) + "/";
            for (const std::uint8_t byte : cell.attribute.bytes())
                state += std::to_string(byte) + ".";
            state += ' ';
        }
        state += '\n';
    }
    // Not visible in the cells: two buffers could look alike and still differ in where the next
    // mark would join.
    const Buffer::LastBufferStorage& stored = buffer.lastBufferStorage;
    return state + "cursor " + std::to_string(buffer.x()) + "," + std::to_string(buffer.y()) + " base "
        + std::to_string(buffer.yBase()) + " stored " + std::to_string(stored.y) + "," + std::to_string(stored.x) + ","
        + std::to_string(stored.cols) + "," + std::to_string(stored.rows);
}

// Printing keeps the row, the cursor and the last printed cell at hand across a run; a run cut
// into pieces must leave exactly what the whole run leaves, through wraps, scrolls, margins,
// insert mode, auto-wrap off and every kind of join.
TEST(PrintSplitting, RandomStreamsLeaveTheSameCellsWholeOrInPieces)
{
    // Many entries are fragments: bare marks, a joiner, half a flag, or cut sequences such as E2
    // 82. They meet whatever is drawn next, so joins and errors arise that no single entry spells
    // out. Insert mode, auto-wrap and margins have entries for both setting and resetting, so a
    // stream can enter and leave them.
    const char* const pool[] = { "a", "bc", "defgh", "0123456789AB", " ", "\u4E2D", "\U0001F600", "\uAC00", "\u00E9", "\u0301",
        "e\u0301", "\u200D", "\U0001F469", "\U0001F468\u200D\U0001F469\u200D\U0001F467", "\u2764\uFE0F", "\u263A\uFE0E", "\u231A\uFE0E",
        "\uFE0F", "A\uFE0F", "\U0001F44D\U0001F3FD", "\U0001F1E9", "\U0001F1E9\U0001F1EA", "\xC3\x28", "\xE2\x82", "\xF0\x9F",
        "\x80", "\r\n", "\n", "\r", "\b", "\t", "\x1b[31m", "\x1b[0m", "\x1b[44m", "\x1b[2;5H", "\x1b[1;12H", "\x1b[4h",
        "\x1b[4l", "\x1b[?7l", "\x1b[?7h", "\x1b[?69h\x1b[3;9s", "\x1b[?69l", "\x1b[2;3r", "\x1b[r", "\x1b(0lqk\x1b(B",
        "\u4E2D\u6587\u5B57\uAC00\U0001F600\u4E2D\u6587", "\u0436\u0437\u03B1\u00E9\u0438\u03B2\u0439\u043A\u043B" };
    TerminalOptions options = TerminalHarness::smallOptions();
    // An odd width: six wide characters fill 12 columns and leave one, so a wide character can
    // meet a last column too small for it.
    options.cols = 13;
    options.rows = 4;
    options.scrollback = 20;
    for (const unsigned seed : { 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u }) {
        // The output of mt19937 is fixed by the C++ standard, and a plain remainder is used in
        // place of a library distribution. The seed named in a failure message therefore gives the
        // same stream again.
        std::mt19937 random(seed);
        std::string stream;
        for (int k = 0; k < 400; ++k)
            stream += pool[random() % std::size(pool)];

        TerminalHarness whole(options);
        whole.feed(stream);
        const std::string expected = bufferState(whole);

        TerminalHarness pieces(options);
        for (std::size_t offset = 0; offset < stream.size();) {
            // random() % 9 is 0 to 8, so a piece is 1 to 9 bytes long, and min trims the last one
            // to what is left. A length of at least 1 makes sure the loop ends.
            const std::size_t length = std::min<std::size_t>(1 + random() % 9, stream.size() - offset);
            pieces.feed(std::string_view(stream).substr(offset, length));
            offset += length;
        }
        EXPECT_EQ(bufferState(pieces), expected) << "seed " << seed;

        // One byte per feed is the hardest case: no run or multi-byte character ever arrives in a
        // single call.
        TerminalHarness bytes(options);
        for (const char byte : stream)
            bytes.feed(std::string_view(&byte, 1));
        EXPECT_EQ(bufferState(bytes), expected) << "seed " << seed;
    }
}

} // namespace
} // namespace Marrowick::Testing

namespace Marrowick::Testing {
namespace {

// Lines of scalars chosen to join and not to join in every way printing knows.
std::vector<std::string> joiningLines(unsigned seed, int count)
{
    // Some entries matter in pairs: 1 or # before U+20E3 makes a keycap, two indicators make a
    // flag, and U+094D links U+0915 to a following letter.
    const char* const pool[] = { "a", "e", "Z", "1", "#", "\u4E2D", "\uAC00", "\u00E9", "\u0301", "\u0323", "\u0E48",
        "\u200D", "\uFE0F", "\uFE0E", "\u20E3", "\U0001F600", "\U0001F468", "\U0001F469", "\U0001F3FD", "\U0001F44D",
        "\U0001F1E9", "\U0001F1EA", "\u2764", "\u263A", "\u231A", "\U000E0100", "\u093F", "\u0915", "\u094D" };
    std::mt19937 random(seed);
    std::vector<std::string> lines;
    for (int l = 0; l < count; ++l) {
        std::string line;
        // Each entry is one scalar and takes at most two columns, so a line needs no more than 48
        // and fits the 60 columns of the test below without wrapping.
        for (int k = 0; k < 24; ++k)
            line += pool[random() % std::size(pool)];
        lines.push_back(line);
    }
    return lines;
}

// The cells (text in canonical form, and width) of a blank screen row after printing `line`
// there, and the cursor. Canonical form, since a terminal shows the spelling of a cluster it
// met first.
std::string printedCells(TerminalHarness& h, std::int64_t row, const std::string& line)
{
    // Rows count from 0 here and from 1 in the escape sequence.
    h.feed("\x1b[" + std::to_string(row + 1) + ";1H" + line);
    // ICU functions do nothing when handed a status that already holds a failure, so it has to
    // start as U_ZERO_ERROR.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    std::string cells;
    for (std::int64_t col = 0; col < h.t().cols(); ++col) {
        const CharData cell = h.cell(col, row);
        // Declared inside the loop because toUTF8String appends to its argument; a string kept
        // across columns would pile up the earlier cells.
        std::string text;
        nfc->normalize(icu::UnicodeString::fromUTF8(h.t().stringForCharacterCode(cell.code)), status).toUTF8String(text);
        cells += text + "/" + std::to_string(cell.width) + " ";
    }
    // The cursor row is given relative to the row printed on, so results taken from different rows
    // can be compared.
    return cells + "@" + std::to_string(h.cursor().x) + "," + std::to_string(h.cursor().y - row);
}

TEST(PrintJoinCache, RememberedJoinsGiveTheCellsAFreshTerminalGives)
{
    TerminalOptions options = TerminalHarness::smallOptions();
    options.cols = 60;
    // Two passes over 60 lines, each line on a row of its own: rows 0 to 59 for the first pass and
    // 60 to 119 for the second, so nothing is printed over older text.
    options.rows = 2 * 60;
    const auto lines = joiningLines(11, 60);
    for (const RegionalIndicatorWidth indicators : { RegionalIndicatorWidth::wide, RegionalIndicatorWidth::narrow }) {
        options.regionalIndicatorWidth = indicators;
        // A new terminal for each indicator width, so that joins remembered under one setting
        // cannot answer for the other.
        TerminalHarness seasoned(options);
        // Everything printed once, so the second pass takes every answer from what was remembered.
        for (std::size_t i = 0; i < lines.size(); ++i)
            printedCells(seasoned, static_cast<std::int64_t>(i), lines[i]);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            TerminalHarness fresh(options);
            ASSERT_EQ(printedCells(seasoned, static_cast<std::int64_t>(lines.size() + i), lines[i]), printedCells(fresh, 0, lines[i]))
                << lines[i];
        }
    }
}

} // namespace
} // namespace Marrowick::Testing
