/*
 * Checks what Buffer::resize does to hand-made buffers, with lines written as short text pictures
 * and the whole ring read back the same way. Most tests follow one path: bufferWith fills the ring
 * and places the cursor, the address of the cursor's line is kept, resize runs, then the ring,
 * yBase, y and that address are compared. Tables of cases hold positions as absolute ring rows on
 * the way in and as yBase plus y on the way out. The tests cover row changes first, then margins
 * and tab stops, re-wrapping, wide characters, image counts and snapshots.
 */
#include "Marrowick/Core/Buffer.h"

#include "ScreenTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

namespace {

// Has code 0 like an empty cell, so only the width of 0 tells the two apart; show() relies on that
// to print '_' rather than '.'.
const CharData spacerCell{.code = 0, .width = 0};

// A line drawn from a picture: a letter per cell, '#' a wide character and '_' its spacer, '.'
// an empty cell; a leading '+' marks the line as continuing the one above.
std::shared_ptr<BufferLine> lineFrom(std::int64_t cols, std::string_view text)
{
    // Nothing here holds the picture to `cols`, so a caller must not draw more cells than the line
    // has. '#' and '_' are one cell each: "abcdefg#_xyz" needs 12 columns.
    auto line = std::make_shared<BufferLine>(cols);
    // Only a '+' in first place is the flag, and it takes up no cell, so "+" alone is a blank row
    // that continues the one above.
    if (!text.empty() && text.front() == '+') {
        line->isWrapped = true;
        text.remove_prefix(1);
    }
    std::int64_t col = 0;
    for (char c : text) {
        if (c == '#') {
            line->set(col++, wideCell);
        } else if (c == '_') {
            line->set(col++, spacerCell);
        } else if (c == '.') {
            // Skipped without a write, so the cell stays as the BufferLine constructor left it.
            ++col;
        } else {
            line->set(col++, letter(c));
        }
    }
    return line;
}

// The same picture back, trailing empty cells left out.
std::string show(const BufferLine& line)
{
    // The inverse of lineFrom, except that the line's width is lost: "abcdefg." comes back as
    // "abcdefg", and a blank continuation as "+". Tests that care about width therefore check
    // dataSize() separately.
    std::string text = line.isWrapped ? "+" : "";
    for (const CharData& cell : line.cellSpan()) {
        if (cell.code == wideCode)
            text += '#';
        else if (cell.code == 0)
            text += cell.width == 0 ? '_' : '.';
        else
            text += static_cast<char>(cell.code);
    }
    // A trailing '_' is not removed, so a spacer left behind at the end of a row still shows up in
    // a comparison.
    while (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

// Scrollback and screen together, from index 0 on, so an expected list also fixes the number of
// rows and any blank rows at the bottom.
std::vector<std::string> ring(const Buffer& buffer)
{
    std::vector<std::string> result;
    for (std::int64_t i = 0; i < buffer.lines().count(); ++i)
        result.push_back(show(buffer.lines().read(i)));
    return result;
}

// A buffer whose ring holds `lines` (padded with blank lines up to `rows`), the screen at the
// bottom and the cursor on absolute row `cursorRow`, column 0.
std::unique_ptr<Buffer> bufferWith(std::int64_t cols, std::int64_t rows, std::optional<std::int64_t> scrollback,
    const std::vector<std::string>& lines, std::int64_t cursorRow)
{
    // `lines` should hold no more than `rows` plus the scrollback, or the ring cannot keep them
    // all and the absolute rows used by the caller no longer match.
    auto buffer = std::make_unique<Buffer>(cols, rows, 8, scrollback);
    for (const std::string& text : lines)
        buffer->lines().push(lineFrom(cols, text));
    while (buffer->lines().count() < rows)
        buffer->lines().push(lineFrom(cols, ""));
    // yBase has to be set first, since yDisp and y are worked out from it. With 6 lines, 4 rows
    // and cursorRow 5, yBase is 2 and y is 3. A cursorRow above yBase would give a negative y, so
    // it must lie within the last `rows` lines.
    buffer->setYBase(buffer->lines().count() - rows);
    buffer->setYDisp(buffer->yBase());
    buffer->setY(cursorRow - buffer->yBase());
    return buffer;
}

// Returns an address so that tests can compare identity: after a resize the cursor must be on the
// very same line object, not merely on a row with equal text. The pointer kept from before the
// resize is compared and not dereferenced.
const BufferLine* cursorLine(const Buffer& buffer)
{
    return &buffer.lines().read(buffer.yBase() + buffer.y());
}

} // namespace

// Changes only the number of rows, with the width fixed at 10, so no re-wrapping takes part in the
// numbers.
TEST(BufferResize, RowsMoveBetweenScreenAndScrollback)
{
    struct Case {
        const char* name;
        std::int64_t scrollback;
        std::int64_t used; // scrollback lines in use
        std::int64_t y;
        std::int64_t yDisp;
        std::int64_t newRows;
        std::int64_t yBase;
        std::int64_t newY;
        std::int64_t newYDisp;
        std::int64_t count;
    };
    // Each case starts with 6 rows. Growing to 10 with 2 scrollback lines in use takes back those
    // 2 and adds 2 blank rows: count 8 becomes 10 and y goes from 5 to 7. Shrinking to 2 with y at
    // 3 loses 4 rows: the 2 below the cursor are removed (count 16 to 14), and the other 2 scroll
    // off the top (yBase 10 to 12, y 3 to 1). In the last case the ring may hold only 4 + 4 lines,
    // so 2 of its 10 are dropped and yBase, at first 6, ends at 4.
    const Case cases[] = {
        {"growing takes lines back from the scrollback", 50, 10, 5, 10, 8, 8, 7, 8, 16},
        {"growing with a scrolled-back view moves the view too", 50, 10, 5, 3, 8, 8, 7, 1, 16},
        {"growing without scrollback adds blank rows", 50, 0, 5, 0, 8, 0, 5, 0, 8},
        {"growing past the scrollback in use adds the rest", 50, 2, 5, 2, 10, 0, 7, 0, 10},
        {"shrinking with the cursor at the bottom scrolls the top away", 50, 10, 5, 10, 4, 12, 3, 12, 16},
        {"shrinking with the cursor at the top removes the bottom rows", 50, 10, 0, 10, 4, 10, 0, 10, 14},
        {"shrinking in between does both", 50, 10, 3, 10, 2, 12, 1, 12, 14},
        {"a shorter ring drops the oldest lines", 4, 4, 5, 4, 4, 4, 3, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines;
        // The 6 matches the rows given to bufferWith, which makes yBase equal to `used`. Every
        // line gets a letter of its own.
        for (std::int64_t i = 0; i < c.used + 6; ++i)
            lines.push_back(std::string(1, static_cast<char>('a' + i)));
        auto buffer = bufferWith(10, 6, c.scrollback, lines, c.used + c.y);
        // Replaces the value bufferWith set, so that a case can start with the view scrolled back.
        buffer->setYDisp(c.yDisp);
        const BufferLine* line = cursorLine(*buffer);

        buffer->resize(10, c.newRows);

        EXPECT_EQ(buffer->yBase(), c.yBase);
        EXPECT_EQ(buffer->y(), c.newY);
        EXPECT_EQ(buffer->yDisp(), c.newYDisp);
        EXPECT_EQ(buffer->lines().count(), c.count);
        EXPECT_EQ(buffer->lines().maxLength(), c.newRows + c.scrollback);
        EXPECT_EQ(cursorLine(*buffer), line) << "the cursor left its line";
        EXPECT_EQ(buffer->rows(), c.newRows);
        EXPECT_EQ(buffer->scrollBottom(), c.newRows - 1);
    }
}

// Shrinks and then grows the same buffer, so the later expectations build on the values the first
// resize left.
TEST(BufferResize, MarginsRegionCursorAndTabStopsFollowTheWidth)
{
    auto buffer = bufferWith(10, 5, 20, {}, 4);
    buffer->setMarginLeft(6);
    buffer->setMarginRight(8);
    buffer->setScrollTop(1);
    buffer->setScrollBottom(3);
    // x may equal the number of columns, one past the last cell, and must still be brought inside
    // the new width.
    buffer->setX(10);
    buffer->savedX = 9;

    buffer->resize(6, 4);
    EXPECT_EQ(buffer->marginRight(), 5);
    // The left margin was 6, which the new right edge of 5 no longer allows, so both margins end
    // on the last column.
    EXPECT_EQ(buffer->marginLeft(), 5);
    // The region is reset to the full screen rather than clamped: a top of 1 would still fit in 4
    // rows, yet 0 is expected.
    EXPECT_EQ(buffer->scrollTop(), 0);
    EXPECT_EQ(buffer->scrollBottom(), 3);
    EXPECT_EQ(buffer->x(), 5);
    EXPECT_EQ(buffer->savedX, 5);
    EXPECT_EQ(buffer->tabStops, std::vector<bool>({true, false, false, false, false, false}));

    // Columns gained hold no stop until the terminal continues the pattern.
    buffer->resize(12, 4);
    EXPECT_EQ(buffer->tabStops.size(), 12u);
    // The stop at column 0 is the one that survived the cut to 6 columns; widening brings none of
    // the lost stops back.
    EXPECT_EQ(std::count(buffer->tabStops.begin(), buffer->tabStops.end(), true), 1);
    // A right margin on the last column does not follow the edge outwards when the buffer is
    // widened.
    EXPECT_EQ(buffer->marginRight(), 5);
    EXPECT_EQ(buffer->cols(), 12);
    for (std::int64_t i = 0; i < buffer->lines().count(); ++i)
        EXPECT_EQ(buffer->lines().read(i).dataSize(), 12);

    // Below two columns there is no room for a wide character; the size is raised.
    buffer->resize(1, 0);
    EXPECT_EQ(buffer->cols(), 2);
    EXPECT_EQ(buffer->rows(), 1);
}

// Runs both without and with scrollback, because resize has to handle a buffer whose rows have not
// been filled in yet.
TEST(BufferResize, EmptyRingChangesOnlySizeMarginsAndTabStops)
{
    for (std::optional<std::int64_t> scrollback : {std::optional<std::int64_t>(), std::optional<std::int64_t>(30)}) {
        Buffer buffer(10, 8, 8, scrollback);
        buffer.setX(7);
        buffer.setY(6);
        buffer.setMarginLeft(4);

        buffer.resize(5, 3);
        EXPECT_EQ(buffer.lines().count(), 0);
        // The exact length, so the buffer without scrollback cannot collect history later.
        EXPECT_EQ(buffer.lines().maxLength(), buffer.getCorrectBufferLength(3));
        EXPECT_EQ(buffer.marginRight(), 4);
        EXPECT_EQ(buffer.marginLeft(), 4);
        EXPECT_EQ(buffer.scrollBottom(), 2);
        EXPECT_EQ(buffer.tabStops.size(), 5u);
        // The cursor is left at 7,6 although the buffer is now 5 by 3. Code that resizes an empty
        // buffer cannot count on the cursor being in range afterwards.
        EXPECT_EQ(buffer.x(), 7);
        EXPECT_EQ(buffer.y(), 6);

        // The rows are created only now, and must take the new size, not the one given to the
        // constructor.
        buffer.fillViewportRows();
        EXPECT_EQ(buffer.lines().count(), 3);
        EXPECT_EQ(buffer.lines().read(0).dataSize(), 5);
    }
}

// Widens from 8 to 12 columns with 4 rows. The group being joined lies wholly above the cursor in
// each case.
TEST(BufferReflow, WideningJoinsGroupsAboveTheCursor)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int64_t cursorRow;
        std::vector<std::string> joined;
        std::int64_t yBase;
        std::int64_t y;
        std::int64_t savedY;
    };
    // In the last case 8 + 8 + 2 letters are repacked as 12 + 6, so three lines become two and y
    // goes from 3 to 2. In the scrollback case 6 lines become 5: yBase drops from 2 to 1 and y
    // stays 3.
    const Case cases[] = {
        {"without scrollback the cursor moves up and a blank row comes in at the bottom",
            {"abcdefgh", "+ij", "k", ""}, 3, {"abcdefghij", "k", "", ""}, 0, 2, 2},
        {"with scrollback a scrollback line comes down instead",
            {"s", "t", "abcdefgh", "+ij", "k", ""}, 5, {"s", "t", "abcdefghij", "k", ""}, 1, 3, 2},
        {"a blank continuation goes too", {"abcdefgh", "+ij", "+", "k"}, 3, {"abcdefghij", "k", "", ""}, 0, 1, 1},
        {"a group longer than the new width keeps two lines",
            {"abcdefgh", "+ijklmnop", "+qr", ""}, 3, {"abcdefghijkl", "+mnopqr", "", ""}, 0, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = bufferWith(8, 4, 20, c.lines, c.cursorRow);
        // The saved row drops by the number of lines removed, even where yBase takes up the change
        // and y stays put. Two lines removed in the blank continuation case give 1.
        buffer->savedY = 3;
        const BufferLine* line = cursorLine(*buffer);

        buffer->resize(12, 4);

        EXPECT_EQ(ring(*buffer), c.joined);
        EXPECT_EQ(buffer->yBase(), c.yBase);
        EXPECT_EQ(buffer->y(), c.y);
        EXPECT_EQ(buffer->savedY, c.savedY);
        EXPECT_EQ(cursorLine(*buffer), line);
    }
}

// Narrows from 12 to 8 columns with 4 rows. An extra line is paid for either by a blank row below
// the cursor, which moves y down, or by scrolling, which raises yBase.
TEST(BufferReflow, NarrowingSplitsLongLinesAboveTheCursor)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::int64_t cursorRow;
        std::vector<std::string> split;
        std::int64_t yBase;
        std::int64_t y;
    };
    // With the cursor on row 2 the blank bottom row is given up: the ring stays at 4 lines and y
    // becomes 3. With the cursor on that bottom row it must be kept, so the ring grows to 5 and
    // yBase becomes 1. The group of 12 + 9 letters is repacked as 8 + 8 + 5, one line more than
    // before.
    const Case cases[] = {
        {"the lines below move down over a blank bottom row", {"abcdefghij", "k", "", ""}, 2,
            {"abcdefgh", "+ij", "k", ""}, 0, 3},
        {"with the cursor at the bottom the top line goes into the scrollback", {"abcdefghij", "k", "", ""}, 3,
            {"abcdefgh", "+ij", "k", "", ""}, 1, 3},
        {"a row below the cursor with text is kept: the screen scrolls instead", {"abcdefghij", "k", "l", "m"}, 1,
            {"abcdefgh", "+ij", "k", "l", "m"}, 1, 1},
        {"a wrapped group grows by the lines its text needs", {"abcdefghijkl", "+mnopqrstu", "", ""}, 3,
            {"abcdefgh", "+ijklmnop", "+qrstu", "", ""}, 1, 3},
        {"a blank continuation cut off by the start of the ring is left alone", {"+", "abcdefghij", "k", ""}, 3,
            {"+", "abcdefgh", "+ij", "k", ""}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = bufferWith(12, 4, 20, c.lines, c.cursorRow);
        const BufferLine* line = cursorLine(*buffer);
        RecoverableConsistencyFailures recoverable;
        LogCapture log;

        buffer->resize(8, 4);

        // front() is evaluated only when the expectation fails, so it is not called on an empty
        // list.
        EXPECT_TRUE(log.lines.empty()) << log.lines.front();
        EXPECT_EQ(ring(*buffer), c.split);
        EXPECT_EQ(buffer->yBase(), c.yBase);
        EXPECT_EQ(buffer->y(), c.y);
        EXPECT_EQ(buffer->yDisp(), c.yBase);
        EXPECT_EQ(cursorLine(*buffer), line);
        for (std::int64_t i = 0; i < buffer->lines().count(); ++i)
            EXPECT_EQ(buffer->lines().read(i).dataSize(), 8);
    }
}

TEST(BufferReflow, WideCharactersNeverStraddleTheEdge)
{
    struct Case {
        const char* name;
        std::int64_t oldCols;
        std::int64_t newCols;
        std::vector<std::string> lines;
        std::vector<std::string> result;
    };
    // In the first case the wide character would sit in column 7 with its spacer in column 8, past
    // the edge, so the row stops after 7 cells. The '.' left by such an early break is padding and
    // not text: going from 8 to 6 columns, 'g' is followed directly by '#'. From 4 to 5 columns
    // one cell becomes free, but '#' needs two, so the break stays.
    const Case cases[] = {
        {"narrowing leaves the last column empty and starts the next line with it", 12, 8, {"abcdefg#_xyz"},
            {"abcdefg", "+#_xyz", ""}},
        {"narrowing a group whose last column was left empty", 8, 6, {"abcdefg.", "+#_xyz"},
            {"abcdef", "+g#_xyz", ""}},
        {"widening drops the empty column before a wrapped wide character", 8, 12, {"abcdefg.", "+#_xy"},
            {"abcdefg#_xy", ""}},
        {"widening moves a wide character that would end a line to the next one", 4, 5, {"abcd", "+#_gh"},
            {"abcd", "+#_gh", ""}},
        {"widening packs wide characters after a full line", 4, 6, {"abcd", "+#_#_", "+ef"},
            {"abcd#_", "+#_ef", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = c.lines;
        // Gives the cursor a blank row of its own under the group; on the group itself the cursor
        // would keep it from being re-wrapped.
        lines.push_back("");
        auto buffer = bufferWith(c.oldCols, 2, 20, lines, static_cast<std::int64_t>(lines.size()) - 1);

        buffer->resize(c.newCols, 2);

        std::vector<std::string> result = ring(*buffer);
        // Blank rows the screen took in are not what this case is about.
        while (result.size() > c.result.size() && result.back().empty())
            result.pop_back();
        EXPECT_EQ(result, c.result);
        // A cell of width 2 in the last column would have no room for its spacer. The pictures
        // alone do not show this for rows that were popped above.
        for (std::int64_t i = 0; i < buffer->lines().count(); ++i)
            EXPECT_NE(buffer->lines().read(i)[c.newCols - 1].width, 2) << "row " << i;
    }
}

// Tests the calculation by itself, without a buffer: the result holds the number of cells for each
// line the group will take up.
TEST(BufferReflow, NewLineLengthsKeepWideCharactersWhole)
{
    struct Case {
        std::vector<std::string> group;
        std::int64_t oldCols;
        std::int64_t newCols;
        std::vector<std::int64_t> lengths;
    };
    // "abcdefg." followed by "+#_" has 9 cells that count. At width 4 they become 4, then 3
    // because the wide character would be cut, then 2. In the last case the lengths add up to 8,
    // the full old width of the first row, though only four letters are drawn in it.
    const Case cases[] = {
        {{"abcdefghij"}, 12, 8, {8, 2}},
        {{"abcdefg#_xyz"}, 12, 8, {7, 5}},
        {{"abcdefgh", "+ijklmnop", "+q"}, 8, 5, {5, 5, 5, 2}},
        {{"abcdefg.", "+#_"}, 8, 4, {4, 3, 2}},
        {{"abcd", "+"}, 8, 4, {4, 4}},
    };
    for (const Case& c : cases) {
        // `group` holds bare pointers, so `owned` has to keep the lines alive until the call is
        // done.
        std::vector<std::shared_ptr<BufferLine>> owned;
        std::vector<const BufferLine*> group;
        for (const std::string& text : c.group) {
            owned.push_back(lineFrom(c.oldCols, text));
            group.push_back(owned.back().get());
        }
        EXPECT_EQ(Buffer::reflowSmallerGetNewLineLengths(group, c.oldCols, c.newCols), c.lengths) << c.group[0];
    }
}

// A group is protected as a whole: with the cursor on the continuation, the row above it is not
// joined either, although "abcdefghij" would fit in 12 columns.
TEST(BufferReflow, TheCursorGroupKeepsItsBreaks)
{
    auto wide = bufferWith(8, 3, 20, {"abcdefgh", "+ij", "k"}, 1);
    wide->resize(12, 3);
    EXPECT_EQ(ring(*wide), (std::vector<std::string>{"abcdefgh", "+ij", "k"}));

    // Narrowed, its text past the new width is cut; a wide character cut from its spacer goes.
    auto narrow = bufferWith(12, 3, 20, {"abcdefg#_xyz", "+mn", "k"}, 0);
    narrow->resize(8, 3);
    EXPECT_EQ(ring(*narrow), (std::vector<std::string>{"abcdefg", "+mn", "k"}));
    EXPECT_EQ(narrow->y(), 0);
}

// Rows below the cursor are where a program draws in place, moving the cursor by rows: they stay
// rows (not joined, not split, cut when narrowed), and the cursor stays on its line and its row.
TEST(BufferReflow, RowsBelowTheCursorKeepTheirBreaksAndTheCursorItsRow)
{
    struct Case {
        const char* name;
        std::int64_t oldCols;
        std::int64_t newCols;
        std::vector<std::string> lines;
        std::int64_t rows;
        std::int64_t cursorRow;
        std::vector<std::string> result;
        std::int64_t yBase;
        std::int64_t y;
    };
    // Most cases leave y unchanged. In the last one the line above the cursor splits, so y goes
    // from 1 to 2, and the blank bottom row is given up to keep the ring at 4 lines.
    const Case cases[] = {
        {"widening joins nothing below", 8, 12, {"x", "p", "abcdefgh", "+ij"}, 4, 1,
            {"x", "p", "abcdefgh", "+ij"}, 0, 1},
        {"widening with scrollback does the same", 8, 12, {"s", "x", "p", "abcdefgh", "+ij"}, 4, 2,
            {"s", "x", "p", "abcdefgh", "+ij"}, 1, 1},
        {"narrowing cuts a long row below", 12, 8, {"x", "p", "abcdefghij", ""}, 4, 1,
            {"x", "p", "abcdefgh", ""}, 0, 1},
        {"narrowing keeps the rows under it", 12, 8, {"x", "p", "abcdefghij", "z"}, 4, 1,
            {"x", "p", "abcdefgh", "z"}, 0, 1},
        {"narrowing with the cursor on the top row", 12, 8, {"p", "w", "abcdefghij"}, 3, 0,
            {"p", "w", "abcdefgh"}, 0, 0},
        {"above the cursor the text is still re-wrapped", 12, 8, {"abcdefghij", "p", "w", ""}, 4, 1,
            {"abcdefgh", "+ij", "p", "w"}, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto buffer = bufferWith(c.oldCols, c.rows, 20, c.lines, c.cursorRow);
        const BufferLine* line = cursorLine(*buffer);

        buffer->resize(c.newCols, c.rows);

        EXPECT_EQ(ring(*buffer), c.result);
        EXPECT_EQ(buffer->yBase(), c.yBase);
        EXPECT_EQ(buffer->y(), c.y);
        EXPECT_EQ(cursorLine(*buffer), line);
    }
}

TEST(BufferReflow, NarrowingAFullRingDropsTheOldestLines)
{
    auto buffer = bufferWith(12, 3, 2, {"a", "b", "abcdefghij", "c", ""}, 4);
    // The case means something only if the ring has no spare room: 3 rows plus 2 lines of
    // scrollback, all 5 in use.
    ASSERT_EQ(buffer->lines().count(), buffer->lines().maxLength());
    const BufferLine* line = cursorLine(*buffer);

    buffer->resize(8, 3);

    // The split needs a sixth line, so "a" is dropped from the front. One line added and one
    // dropped cancel out, which is why yBase stays 2.
    EXPECT_EQ(ring(*buffer), (std::vector<std::string>{"b", "abcdefgh", "+ij", "c", ""}));
    EXPECT_EQ(buffer->yBase(), 2);
    EXPECT_EQ(buffer->yDisp(), 2);
    EXPECT_EQ(buffer->y(), 2);
    EXPECT_EQ(cursorLine(*buffer), line);
}

// Without scrollback nothing is joined or split, although the first two rows hold exactly 12
// letters and would fit in one row at the end.
TEST(BufferReflow, AlternateBufferKeepsItsLines)
{
    auto buffer = bufferWith(10, 3, std::nullopt, {"abcdefghij", "+kl", ""}, 2);
    buffer->resize(8, 3);
    EXPECT_EQ(ring(*buffer), (std::vector<std::string>{"abcdefghij", "+kl", ""}));
    // Narrowing leaves the cells past the new width in place, so a line can be longer than the
    // buffer is wide. Code that walks a line here must not take dataSize() for cols().
    EXPECT_EQ(buffer->lines().read(0).dataSize(), 10);

    // 9 columns is wider than 6 but still less than the 10 cells held, so the line is neither cut
    // nor extended. Only at 12 does it grow.
    buffer->resize(6, 3);
    buffer->resize(9, 3);
    EXPECT_EQ(buffer->lines().read(0).dataSize(), 10);
    buffer->resize(12, 3);
    EXPECT_EQ(ring(*buffer), (std::vector<std::string>{"abcdefghij", "+kl", ""}));
    EXPECT_EQ(buffer->lines().read(1).dataSize(), 12);
}

TEST(BufferReflow, ImageLinesStayCountedWhenLinesMoveOrAreSplicedOut)
{
    auto image = std::make_shared<FakeImage>();
    auto buffer = bufferWith(12, 4, 2, {"a", "b", "c", "d", "e", ""}, 3);
    // The rows are absolute: row 1 is above the screen, which starts at row 2. The count is
    // expected to be right without a call to recountLinesWithImages.
    buffer->attachImage(image, 1);
    buffer->attachImage(image, 3);
    ASSERT_EQ(buffer->linesWithImagesCount(), 2);

    // A region scroll deletes the line holding an image and inserts a blank one.
    buffer->lines().splice(1, 1, {});
    // After the first splice the remaining image has moved from row 3 to row 2; the blank line
    // goes in just below it, and the move that follows starts from row 2.
    buffer->lines().splice(3, 0, { std::make_shared<BufferLine>(12) });
    EXPECT_EQ(buffer->linesWithImagesCount(), buffer->lines().countLinesWithImages());
    EXPECT_EQ(buffer->linesWithImagesCount(), 1);
    // Moving lines down leaves the moved image on two rows.
    ASSERT_TRUE(buffer->lines().moveLines(2, 1, 1));
    EXPECT_EQ(buffer->linesWithImagesCount(), buffer->lines().countLinesWithImages());
}

TEST(BufferReflow, ImageLinesAreRecountedAfterEveryResize)
{
    auto image = std::make_shared<FakeImage>();
    auto buffer = bufferWith(12, 4, 2, {"a", "b", "abcdefghij", "c", "d", ""}, 3);
    for (std::int64_t row : {0, 4, 5})
        buffer->lines()[row].images = BufferLine::Images{image};
    // The images were set directly on the lines, so the buffer's count has to be brought up to
    // date by hand before the first check.
    buffer->recountLinesWithImages();
    ASSERT_EQ(buffer->linesWithImagesCount(), 3);

    // Rows below the cursor removed, no reflow.
    buffer->resize(12, 2);
    // The ring now holds rows 0 to 3: the cursor was on row 3, so rows 4 and 5 went, along with
    // their images. It is also full, at 2 rows plus 2 lines of scrollback, which the next resize
    // depends on.
    EXPECT_EQ(buffer->linesWithImagesCount(), 1);
    // The oldest line, which has an image, falls out of the full ring.
    buffer->resize(8, 2);
    EXPECT_EQ(buffer->linesWithImagesCount(), buffer->lines().countLinesWithImages());
    EXPECT_FALSE(buffer->lines().read(0).images.has_value());
    EXPECT_EQ(buffer->linesWithImagesCount(), 0);
}

// A snapshot must stay as it was while the buffer it came from is cut, split and joined.
TEST(BufferReflow, ResizeLeavesASnapshotsLinesAlone)
{
    auto buffer = bufferWith(12, 4, 20, {"abcdefghijkl", "+mn", "o#_p", "", "q"}, 4);
    const auto snapshot = buffer->snapshot();
    const std::vector<std::string> before = ring(*snapshot);
    std::vector<std::uint64_t> generations;
    for (std::int64_t i = 0; i < snapshot->lines().count(); ++i)
        generations.push_back(snapshot->lines().read(i).generation());

    buffer->resize(5, 3);
    // Makes sure the resize really changed the buffer; otherwise the checks on the snapshot would
    // prove nothing.
    EXPECT_NE(ring(*buffer), before);
    buffer->resize(20, 6);

    EXPECT_EQ(ring(*snapshot), before);
    for (std::int64_t i = 0; i < snapshot->lines().count(); ++i) {
        EXPECT_EQ(snapshot->lines().read(i).generation(), generations[static_cast<std::size_t>(i)]);
        // Checked separately because show() drops trailing empty cells and would not reveal a
        // changed width.
        EXPECT_EQ(snapshot->lines().read(i).dataSize(), 12);
    }
    // The 12 + 2 letters were split into 5 + 5 + 4 and are joined again into one line at 20
    // columns.
    EXPECT_EQ(ring(*buffer)[0], "abcdefghijklmn");
}

TEST(BufferReflow, AShortLineIsReportedAndWidened)
{
    RecoverableConsistencyFailures recoverable;
    LogCapture log;
    auto buffer = bufferWith(12, 3, 20, {"abc", "def", ""}, 2);
    // Puts a line of 3 cells into a buffer 12 columns wide, which breaks the rule that lines are
    // as wide as the buffer.
    buffer->lines().set(1, lineFrom(3, "xyz"));

    buffer->resize(8, 3);

    // Compares the whole message, so a change to its wording has to be made here too.
    EXPECT_NE(std::find(log.lines.begin(), log.lines.end(), "stop here newCols=8 but the element has: 3"),
        log.lines.end());
    // Besides being reported, the line is brought to the new width with its text kept.
    EXPECT_EQ(buffer->lines().read(1).dataSize(), 8);
    EXPECT_EQ(ring(*buffer), (std::vector<std::string>{"abc", "xyz", ""}));
}
