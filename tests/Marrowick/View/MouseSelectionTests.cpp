// The view's selection: the operations on it, when output drops it, and the gestures that make
// it (click, double click, triple click, shift-click, drag).
#include "MouseTestSupport.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"

#include <gtest/gtest.h>

#include <string>

namespace Marrowick {
namespace {

using Testing::cell;
using Testing::cellHeight;
using Testing::cellWidth;
using Testing::FixedCellView;
using Testing::LinkRecordingDelegate;
using Testing::ManualScheduler;
using Testing::Pointer;

constexpr int selectionCols = 20;
constexpr int selectionRows = 5;

// 20 x 5 cells of 8 x 16.
class MouseSelection : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    SelectionService& selection() { return *view.selection(); }

    ManualScheduler scheduler;
    FixedCellView<> view { QSizeF(cellWidth, cellHeight), 1.0,
        QRect(0, 0, selectionCols * static_cast<int>(cellWidth) + static_cast<int>(TerminalView::scrollerWidth),
            selectionRows * static_cast<int>(cellHeight)),
        std::nullopt, nullptr, scheduler.timing() };
    LinkRecordingDelegate client;
    Pointer pointer { view };
};

TEST_F(MouseSelection, OperationsSelectCopyAndClear)
{
    ASSERT_NE(view.selection(), nullptr);
    ASSERT_NE(view.search(), nullptr);
    ASSERT_EQ(view.getTerminal().cols(), selectionCols);
    view.feed("one two\r\nthree");
    EXPECT_FALSE(view.selectionActive());
    EXPECT_EQ(view.selectedText(), std::nullopt);

    view.selectAll();
    EXPECT_TRUE(view.selectionActive());
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("one two\nthree"));

    selection().selectWord({ 5, 0 }, view.getTerminal().displayBuffer());
    ASSERT_EQ(selection().selectionMode, SelectionService::SelectionMode::word);
    view.clearSelection();
    EXPECT_FALSE(view.selectionActive());
    EXPECT_EQ(selection().selectionMode, SelectionService::SelectionMode::character);
    EXPECT_EQ(view.selectedText(), std::nullopt);
}

// What is drawn selected is what is copied: a later end on the last column covers that column,
// in either direction, and on other columns it is exclusive.
// What is copied is what is drawn: whole-row selections cover the last column they end on;
// other selections end one column past their last cell, also next to the right edge.
TEST_F(MouseSelection, SelectedTextMatchesTheHighlight)
{
    view.feed("abcdefghijklmnopqrst\r\nuvw");
    struct Case {
        Position start, end;
        std::string text;
    };
    const Case cases[] = {
        { { 0, 0 }, { selectionCols - 1, 0 }, "abcdefghijklmnopqrs" },
        { { selectionCols - 1, 0 }, { 0, 0 }, "abcdefghijklmnopqrs" },
        { { 13, 0 }, { selectionCols - 1, 0 }, "nopqrs" },
        { { 15, 0 }, { 18, 0 }, "pqr" },
        { { 2, 1 }, { selectionCols - 1, 0 }, "t\nuv" },
    };
    for (const Case& c : cases) {
        selection().setSelection(c.start, c.end);
        EXPECT_EQ(view.selectedText(), std::optional<std::string>(c.text))
            << c.start.debugDescription() << " to " << c.end.debugDescription();
        const auto drawn = view.selectionColumns(c.start.row, selectionCols);
        if (c.start.row == c.end.row) {
            ASSERT_TRUE(drawn.has_value());
            EXPECT_EQ(drawn->upperBound - drawn->lowerBound, std::int64_t(c.text.size()));
        }
    }
    selection().selectRow(0);
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("abcdefghijklmnopqrst"));
    EXPECT_EQ(view.selectionColumns(0, selectionCols), (TerminalView::ColumnRange { 0, selectionCols }));
    view.selectAll();
    EXPECT_EQ(view.selectionColumns(0, selectionCols), (TerminalView::ColumnRange { 0, selectionCols }));
}

TEST_F(MouseSelection, OutputDropsTheSelectionOnlyWhileMouseReportingIsAllowed)
{
    view.feed("hello");
    view.selectAll();
    view.feed("!");
    EXPECT_FALSE(view.selectionActive());
    EXPECT_EQ(selection().selectionMode, SelectionService::SelectionMode::character);

    view.setAllowMouseReporting(false);
    selection().selectWord({ 1, 0 }, view.getTerminal().displayBuffer());
    view.feed("\r\nmore");
    EXPECT_TRUE(view.selectionActive());
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("hello"));
}

TEST_F(MouseSelection, ResizeDropsTheSelectionAndOutputInvalidatesTheSearch)
{
    view.feed("needle in a haystack");
    SearchService& search = *view.search();
    ASSERT_TRUE(search.findNext("needle", SearchOptions {}));
    ASSERT_TRUE(search.lastResult.has_value());
    view.feed("\r\n");
    EXPECT_FALSE(search.lastResult.has_value()) << "output must invalidate the last hit";

    view.selectAll();
    ASSERT_TRUE(view.resizeTerminalToFrame(QSize(view.width() - static_cast<int>(2 * cellWidth), view.height())));
    EXPECT_FALSE(view.selectionActive());
}

TEST_F(MouseSelection, ClickCountsSelectWordsAndRows)
{
    view.feed("alpha beta-2 gamma\r\nnext");
    const auto text = [&] { return view.selectedText().value_or("<none>"); };

    pointer.doubleClick(cell(8, 0));
    EXPECT_EQ(text(), "beta-2") << "a double click selects the word";
    EXPECT_EQ(view.selection()->selectionMode, SelectionService::SelectionMode::word);
    pointer.click(cell(8, 0));
    EXPECT_EQ(text(), "alpha beta-2 gamma") << "a triple click selects the row";
    pointer.click(cell(8, 0));
    EXPECT_EQ(text(), "alpha beta-2 gamma") << "a fourth click in the sequence still selects the row";

    pointer.pause();
    pointer.click(cell(8, 0));
    EXPECT_FALSE(view.selectionActive()) << "a new single click drops the selection";

    // Presses far apart in place or in time start new sequences.
    pointer.click(cell(1, 0));
    pointer.click(cell(15, 0));
    EXPECT_FALSE(view.selectionActive());
    pointer.pause();
    pointer.click(cell(1, 0));
    pointer.pause();
    pointer.click(cell(1, 0));
    EXPECT_FALSE(view.selectionActive());
}

TEST_F(MouseSelection, ShiftClickExtendsFromTheFarEnd)
{
    view.feed("one two three four");
    pointer.click(cell(5, 0));
    pointer.click(cell(5, 0));
    ASSERT_EQ(view.selectedText(), std::optional<std::string>("two"));
    pointer.pause();
    pointer.click(cell(15, 0), Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("two three four")) << "word mode snaps the end";
    pointer.pause();
    pointer.click(cell(1, 0), Qt::ShiftModifier);
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("one two three four"));

    view.clearSelection();
    pointer.pause();
    pointer.click(cell(9, 0), Qt::ShiftModifier);
    EXPECT_FALSE(view.selectionActive()) << "Shift-click with nothing selected selects nothing";
}

TEST_F(MouseSelection, DragSelectsFromThePressAcrossWrappedRows)
{
    // 26 letters wrap after 20 columns; the copy joins the two rows without a line break.
    view.feed("abcdefghijklmnopqrstuvwxyz\r\nrest");
    pointer.press(cell(3, 0));
    // The first motion lands far from the press: the selection still starts at the press.
    pointer.move(cell(10, 0));
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("defghij"));
    pointer.move(cell(4, 1));
    pointer.release(cell(4, 1));
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("defghijklmnopqrstuvwx"));
    EXPECT_EQ(view.selection()->selectionMode, SelectionService::SelectionMode::character);
    EXPECT_FALSE(view.didSelectionDrag()) << "the release ends the drag";

    // Dragging back above the start selects backwards, up to the pressed cell.
    pointer.pause();
    pointer.press(cell(2, 1));
    pointer.move(cell(18, 0));
    pointer.release(cell(18, 0));
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("stuv"));
}

TEST_F(MouseSelection, ReportingModesThatIgnoreDragsDoNotSelect)
{
    view.feed("hello world\x1b[?1000h");
    pointer.press(cell(0, 0));
    pointer.move(cell(6, 0));
    pointer.release(cell(6, 0));
    EXPECT_FALSE(view.selectionActive());
    EXPECT_FALSE(view.didSelectionDrag());
}

} // namespace
} // namespace Marrowick
