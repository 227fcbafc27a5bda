/*
 * Drives a SelectionService over a terminal of 20 columns and 5 rows and checks the start, end,
 * mode and notifications that clicks and drags leave behind. Text is put on the screen first, then
 * a selecting call sets the anchor and mode, and the extending calls move the end from there.
 * Start is the anchor and may lie after end in the document. Word selections end one past their
 * last cell, so they can end at column 20.
 */
#include "Marrowick/Core/SelectionService.h"

#include "TerminalFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Marrowick::Testing {
namespace {

using Mode = SelectionService::SelectionMode;

class SelectionTest : public TerminalFixture {
protected:
    // Built once the base fixture exists and tied to the terminal it had at that moment. Tests
    // that call makeTerminal therefore create their own service afterwards.
    SelectionService selection { t() };

    // Writes the text on screen row `row` (absolute row too while nothing has scrolled).
    void put(std::int64_t row, std::string_view text)
    {
        // The cursor escape counts rows from 1, hence the + 1. Only the written cells change, so a
        // shorter text leaves the rest of an older row in place.
        feed("\x1b[" + std::to_string(row + 1) + ";1H");
        feed(text);
    }
    // Counts from the start of the test, so a check of a single step has to compare with an
    // earlier count.
    std::size_t notifications() const { return delegate.count("selectionChanged"); }
};

TEST(Position, ComparesInDocumentOrderAndDescribesItself)
{
    using R = Position::compareResult;
    // Positions are written (col, row) but ordered by row first: column 5 of row 1 comes before
    // column 0 of row 2.
    EXPECT_EQ(Position::compare({ 5, 1 }, { 0, 2 }), R::before);
    EXPECT_EQ(Position::compare({ 1, 2 }, { 5, 2 }), R::before);
    EXPECT_EQ(Position::compare({ 0, 3 }, { 9, 2 }), R::after);
    EXPECT_EQ(Position::compare({ 6, 2 }, { 5, 2 }), R::after);
    EXPECT_EQ(Position::compare({ 4, 4 }, { 4, 4 }), R::equal);
    EXPECT_EQ((Position { 3, 12 }).debugDescription(), "col=3 row=12");
}

TEST_F(SelectionTest, FreshAndDeactivatedDescriptions)
{
    // A new service has a pivot at the origin rather than none, though it is inactive and has no
    // range.
    EXPECT_EQ(selection.debugDescription(), "[Selection (active=false, start=col=0 row=0 end=col=0 row=0 hasSR=false pivot=col=0 row=0]");
    selection.setStart({ 0, 5 });
    selection.setEnd({ 12, 5 });
    // Deactivating removes the pivot but keeps both ends, so reactivating shows the old range
    // again with pivot=nil.
    selection.setActive(false);
    selection.setActive(true);
    EXPECT_EQ(selection.debugDescription(), "[Selection (active=true, start=col=0 row=5 end=col=12 row=5 hasSR=true pivot=nil]");
}

TEST_F(SelectionTest, ActiveSetterNotifiesOnlyOnChangeAndDropsThePivot)
{
    selection.setActive(false);
    EXPECT_EQ(notifications(), 0u);
    EXPECT_FALSE(selection.pivot()) << "setting false removes the pivot even without a change";

    selection.setActive(true);
    selection.setActive(true);
    EXPECT_EQ(notifications(), 1u);
    selection.setActive(false);
    selection.setActive(false);
    EXPECT_EQ(notifications(), 2u);
}

TEST_F(SelectionTest, EveryOperationActivatesAndNotifiesOnce)
{
    put(0, "word (x) more");
    const std::vector<std::pair<std::string, std::function<void()>>> operations {
        { "setSelection", [&] { selection.setSelection({ 1, 0 }, { 3, 0 }); } },
        { "startSelection", [&] { selection.startSelection(); } },
        { "startSelection(at:)", [&] { selection.startSelection({ 2, 1 }); } },
        { "extendSelectionOnClick", [&] { selection.extendSelectionOnClick({ 4, 1 }); } },
        { "extendSelectionOnDrag", [&] { selection.extendSelectionOnDrag({ 5, 1 }); } },
        { "selectAll", [&] { selection.selectAll(); } },
        { "selectRow", [&] { selection.selectRow(2); } },
        { "selectWord", [&] { selection.selectWord({ 1, 0 }, buffer()); } },
        { "selectWord on a bracket", [&] { selection.selectWord({ 5, 0 }, buffer()); } },
    };
    for (const auto& [name, operation] : operations) {
        selection.setActive(false);
        // Counted after the deactivation, which may itself notify, so the difference belongs to
        // the operation alone.
        const std::size_t before = notifications();
        operation();
        EXPECT_TRUE(selection.active()) << name;
        EXPECT_EQ(notifications(), before + 1) << name;
    }
}

TEST_F(SelectionTest, DoubleClickSelectsWordsBlankRunsAndEmptyRuns)
{
    struct Case {
        std::string text;
        std::int64_t col;
        std::int64_t start;
        std::int64_t end;
    };
    // The columns are the clicked one, the start and the exclusive end. "foo.bar-baz_1" fills
    // columns 0 to 12 and so ends at 13; a run that reaches the right edge ends at 20, the width.
    // The same full stop joins a word when a letter is clicked but selects nothing when it is
    // clicked itself.
    const Case cases[] {
        { "foo.bar-baz_1 x", 2, 0, 13 }, // word characters include . - _
        { "foo.bar-baz_1 x", 12, 0, 13 }, // a digit is a number
        { "foo.bar-baz_1 x", 3, 3, 3 }, // on the full stop itself: empty
        { "a=b", 1, 1, 1 }, // other punctuation: empty
        { "ab   cd", 3, 2, 5 }, // run of blanks
        { "ab   cd", 10, 7, 20 }, // run of empty cells to the right edge
        { "h\xC3\xA9llo w\xC3\xB6rld", 8, 6, 11 }, // letters beyond ASCII
        { "x \xD9\xA3\xD9\xA4 y", 2, 2, 4 }, // Arabic-Indic digits have a numeric type
        { "\xE4\xB8\xAD\xE6\x96\x87", 0, 0, 1 }, // a wide character alone: its spacer is empty
        { "\xE2\x82\xAC" "100", 0, 0, 0 }, // a currency sign is punctuation-like
    };
    for (const Case& c : cases) {
        // Gives every case an empty screen, since text left by a longer case would alter the blank
        // and empty runs. The service is made after it so that it works on the new terminal.
        makeTerminal(smallOptions());
        SelectionService s { t() };
        put(0, c.text);
        s.selectWord({ c.col, 0 }, buffer());
        EXPECT_EQ(s.start(), (Position { c.start, 0 })) << c.text << " at " << c.col;
        EXPECT_EQ(s.end(), (Position { c.end, 0 })) << c.text << " at " << c.col;
        // An empty result still activates the selection and sets word mode; only the range is
        // missing.
        EXPECT_EQ(s.hasSelectionRange(), c.start != c.end) << c.text;
        EXPECT_EQ(s.selectionMode, Mode::word);
        EXPECT_TRUE(s.active());
    }
}

TEST_F(SelectionTest, DoubleClickPositionIsLimitedToTheRowAndNonNegative)
{
    put(0, "abc");
    // The negative position is raised to (0, 0), inside abc.
    selection.selectWord({ -4, -2 }, buffer());
    EXPECT_EQ(selection.start(), (Position { 0, 0 }));
    EXPECT_EQ(selection.end(), (Position { 3, 0 }));
    // Column 500 is lowered to 19, which lies in the run of empty cells from 3 to the edge.
    selection.selectWord({ 500, 0 }, buffer());
    EXPECT_EQ(selection.start(), (Position { 3, 0 }));
    EXPECT_EQ(selection.end(), (Position { 20, 0 }));
}

TEST_F(SelectionTest, BracketMatching)
{
    struct Case {
        std::vector<std::string> rows;
        Position click;
        Position start;
        Position end;
    };
    // A match covers both brackets whichever one was clicked, and can span rows that are not
    // wrapped. Forward from column 0, the ")" at 5 is passed over because "[" is on top; "]" at 8
    // closes that, and ")" at 11 closes the first, giving the exclusive end 12. Backward from 11,
    // the closers at 11, 8 and 5 outnumber the two openers, so the stack cannot empty. Without a
    // match the selection collapses at the click.
    const Case cases[] {
        // A closing bracket that is not the top of the stack is skipped going forward.
        { { "(a [b) c] d)" }, { 0, 0 }, { 0, 0 }, { 12, 0 } },
        // Backward, every closing character pushes, so the same text finds no match.
        { { "(a [b) c] d)" }, { 11, 0 }, { 11, 0 }, { 11, 0 } },
        { { "x [y] z" }, { 4, 0 }, { 2, 0 }, { 5, 0 } },
        { { "x {y} z" }, { 2, 0 }, { 2, 0 }, { 5, 0 } },
        { { "f(abc", "de)g" }, { 1, 0 }, { 1, 0 }, { 3, 1 } },
        { { "f(abc", "de)g" }, { 2, 1 }, { 1, 0 }, { 3, 1 } },
        { { "(never closed" }, { 0, 0 }, { 0, 0 }, { 0, 0 } },
        { { "never opened)" }, { 12, 0 }, { 12, 0 }, { 12, 0 } },
    };
    for (const Case& c : cases) {
        makeTerminal(smallOptions());
        SelectionService s { t() };
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            put(static_cast<std::int64_t>(r), c.rows[r]);
        s.selectWord(c.click, buffer());
        EXPECT_EQ(s.start(), c.start) << c.rows[0] << " click " << c.click.debugDescription();
        EXPECT_EQ(s.end(), c.end) << c.rows[0] << " click " << c.click.debugDescription();
        EXPECT_EQ(s.selectionMode, Mode::word);
    }
}

TEST_F(SelectionTest, ForwardBracketScanStopsAtTheLastVisibleRowBackwardReachesScrollback)
{
    // The closing bracket is below the screen when the view is scrolled back.
    feed("(open\r\n");
    for (int i = 0; i < 8; ++i)
        feed("line\r\n");
    feed("close)");
    const std::int64_t openRow = 0;
    // Ten lines were written on a screen of five, so the base is 5 and the cursor row 4: the
    // closing bracket is on absolute row 9.
    const std::int64_t closeRow = buffer().yBase() + buffer().y();
    ASSERT_GT(closeRow, 4);

    // The view now shows rows 0 to 4, which leaves row 9 out of reach of the forward scan.
    buffer().setYDisp(0);
    selection.selectWord({ 0, openRow }, buffer());
    EXPECT_FALSE(selection.hasSelectionRange()) << "rows below the view are not scanned";

    // The view is still at the top, yet the scan backward from row 9 finds row 0: it is not
    // limited by the displayed rows.
    selection.selectWord({ 5, closeRow }, buffer());
    EXPECT_EQ(selection.start(), (Position { 0, openRow }));
    EXPECT_EQ(selection.end(), (Position { 6, closeRow }));
}

TEST_F(SelectionTest, ShiftClickKeepsTheFarEndAsAnchor)
{
    struct Case {
        Position start, end, click;
        Position newStart, newEnd;
    };
    // A click outside the selection makes the end farther from it the new start: clicking before
    // 2..9 anchors at 9, clicking after it anchors at 2, even if the selection had been made
    // backward. The click inside the backward selection leaves 9 as the start. The result is not
    // put in document order, so start may follow end.
    const Case cases[] {
        { { 2, 4 }, { 9, 4 }, { 0, 3 }, { 9, 4 }, { 0, 3 } }, // before a forward selection
        { { 2, 4 }, { 9, 4 }, { 12, 4 }, { 2, 4 }, { 12, 4 } }, // after it
        { { 9, 4 }, { 2, 4 }, { 15, 4 }, { 2, 4 }, { 15, 4 } }, // after a backward selection
        { { 9, 4 }, { 2, 4 }, { 5, 4 }, { 9, 4 }, { 5, 4 } }, // inside it
        { { 5, 1 }, { 5, 1 }, { 1, 0 }, { 5, 1 }, { 1, 0 } }, // collapsed: nothing re-anchored
    };
    for (const Case& c : cases) {
        selection.setSelection(c.start, c.end);
        selection.extendSelectionOnClick(c.click);
        EXPECT_EQ(selection.start(), c.newStart) << c.click.debugDescription();
        EXPECT_EQ(selection.end(), c.newEnd) << c.click.debugDescription();
    }
}

TEST_F(SelectionTest, WordModeSnapsExtensionsToWordEdges)
{
    put(0, "alpha beta, gamma");
    selection.selectWord({ 7, 0 }, buffer()); // beta: 6..10
    ASSERT_EQ(selection.start(), (Position { 6, 0 }));

    // The direction from the anchor at 6 decides which edge is taken: forward, column 13 goes to
    // the exclusive end of gamma, 17; backward, column 2 goes to the start of alpha, 0.
    selection.extendSelectionOnDrag({ 13, 0 }); // inside gamma, forward: to its end
    EXPECT_EQ(selection.end(), (Position { 17, 0 }));
    selection.extendSelectionOnDrag({ 2, 0 }); // inside alpha, backward: to its start
    EXPECT_EQ(selection.end(), (Position { 0, 0 }));
    selection.extendSelectionOnDrag({ 10, 0 }); // onto the comma: exactly there
    EXPECT_EQ(selection.end(), (Position { 10, 0 }));
    selection.extendSelectionOnDrag({ 19, 0 }); // empty cells: to the right edge
    EXPECT_EQ(selection.end(), (Position { 20, 0 }));
    EXPECT_EQ(selection.start(), (Position { 6, 0 })) << "a drag never moves the anchor";

    // The mode is read at the time of each drag, so changing it here affects the next call without
    // a new selection.
    selection.selectionMode = Mode::character;
    selection.extendSelectionOnDrag({ 13, 0 });
    EXPECT_EQ(selection.end(), (Position { 13, 0 })) << "character mode does not snap";
}

TEST_F(SelectionTest, SnappingFollowsOnlyTheClickedRow)
{
    feed(std::string(20, 'a') + "bbb"); // row 1 is a wrapped continuation
    selection.startSelection({ 0, 0 });
    selection.selectionMode = Mode::word;
    // Row 0 is filled with a's and the word runs on into row 1, but the end stops at column 20 of
    // row 0 and not at (3, 1).
    selection.extendSelectionOnDrag({ 15, 0 });
    EXPECT_EQ(selection.end(), (Position { 20, 0 }));
}

TEST_F(SelectionTest, SetSelectionClampsUpperBoundsOnly)
{
    const std::int64_t lastRow = buffer().lines().count() - 1;
    // Columns are held to 19 here, so this call cannot produce the end at column 20 that a word
    // selection can. Negative values pass through unchanged, and callers have to keep them out
    // themselves.
    selection.setSelection({ 50, 999 }, { -3, -1 });
    EXPECT_EQ(selection.start(), (Position { 19, lastRow }));
    EXPECT_EQ(selection.end(), (Position { -3, -1 }));
    EXPECT_TRUE(selection.hasSelectionRange());
}

TEST_F(SelectionTest, StartingCollapsesAndResetsTheMode)
{
    selection.selectRow(3);
    // Both ends move to the given position, so the range is gone while row mode stays in force for
    // the drag that follows.
    selection.startSelection({ 4, 2 });
    EXPECT_EQ(selection.selectionMode, Mode::row) << "starting at a position keeps the mode";
    EXPECT_TRUE(selection.selectingRows);
    EXPECT_FALSE(selection.hasSelectionRange());

    selection.setSelection({ 1, 1 }, { 6, 1 });
    // Without a position the selection collapses onto its present start, and the mode goes back to
    // character, which also ends row selecting.
    selection.startSelection();
    EXPECT_EQ(selection.end(), (Position { 1, 1 }));
    EXPECT_EQ(selection.selectionMode, Mode::character);
    EXPECT_FALSE(selection.selectingRows);
    EXPECT_FALSE(selection.hasSelectionRange());
}

TEST_F(SelectionTest, RowAndSelectAll)
{
    selection.selectRow(3);
    EXPECT_EQ(selection.start(), (Position { 0, 3 }));
    // Row selections end on the last column, 19, and not one past it as a word at the right edge
    // does.
    EXPECT_EQ(selection.end(), (Position { 19, 3 }));
    EXPECT_EQ(selection.selectionMode, Mode::row);

    selection.selectAll();
    EXPECT_EQ(selection.start(), (Position { 0, 0 }));
    // The ring's capacity (5 rows + 100 lines of scrollback), not the 5 lines in use.
    EXPECT_EQ(selection.end(), (Position { 19, 104 }));
    EXPECT_EQ(selection.selectionMode, Mode::row) << "select-all keeps the mode";
}

TEST_F(SelectionTest, ReadsTheSynchronizedOutputSnapshot)
{
    put(0, "shown text");
    t().beginSynchronizedOutput();
    put(0, "xxxxxxxxxxxxxxxxx");
    // On display "shown" ends at 5, while the live row now holds 17 x's. Reading the live buffer
    // would end both this word and the drag below at 17.
    selection.selectWord({ 1, 0 }, t().displayBuffer());
    EXPECT_EQ(selection.end(), (Position { 5, 0 }));
    // The drag is given no buffer, so the service has to pick the displayed one itself; "text"
    // then ends at 10.
    selection.extendSelectionOnDrag({ 8, 0 });
    EXPECT_EQ(selection.end(), (Position { 10, 0 })) << "word snapping reads the displayed buffer";
}

} // namespace
} // namespace Marrowick::Testing
