// Finding text in the scrollback: the view's find operations (order, wrap-around, options, the
// selected hit and scrolling to it) and the find bar that drives them.
#include "ViewTestSupport.h"

#include "Marrowick/Core/SearchService.h"
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalFindBarView.h"
#include "GuiText/TerminalFindPasteboard.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingViewDelegate;

constexpr int findCols = 20;
constexpr int findRows = 5;

// A hit as the selection shows it: its first cell and the cell after it.
using Hit = std::pair<Position, Position>;

// 20 x 5 cells of 8 x 16 over a scrollback with "foobar" in several forms.
class Find : public ::testing::Test {
protected:
    void SetUp() override
    {
        TerminalFindPasteboard::clear();
        view.setTerminalDelegate(&client);
        ASSERT_EQ(view.getTerminal().cols(), findCols);
        std::string text = "alpha foobar\r\n" // row 0
                           "nothing here\r\n" // row 1
                           "xxxxxxxxxxxxxxxxxfoobar\r\n" // rows 2 and 3: the term wraps after "foo"
                           "FOOBAR caps\r\n"; // row 4
        for (int i = 0; i < 30; ++i)
            text += "filler " + std::to_string(i) + "\r\n"; // rows 5 to 34
        text += "end foobar"; // row 35, on the live screen
        view.feed(text);
        ASSERT_EQ(shown().yDisp(), 31);
    }

    const Buffer& shown() { return view.getTerminal().displayBuffer(); }
    SelectionService& selection() { return *view.selection(); }
    Hit hit() { return { selection().start(), selection().end() }; }

    ManualScheduler scheduler;
    FixedCellView<> view { QSizeF(8, 16), 1.0,
        QRect(0, 0, findCols * 8 + static_cast<int>(TerminalView::scrollerWidth), findRows * 16), std::nullopt, nullptr,
        scheduler.timing() };
    RecordingViewDelegate client;
};

const Hit firstRow { { 6, 0 }, { 12, 0 } };
const Hit wrapped { { 17, 2 }, { 3, 3 } };
const Hit capitals { { 0, 4 }, { 6, 4 } };
const Hit lastRow { { 4, 35 }, { 10, 35 } };

TEST_F(Find, NextAndPreviousVisitHitsInOrderAcrossWrappedRowsAndWrapAround)
{
    const QString term = QStringLiteral("foobar");
    const SearchOptions none;
    std::vector<Hit> forward;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(view.findNext(term, none, false));
        EXPECT_TRUE(selection().active());
        forward.push_back(hit());
    }
    EXPECT_EQ(forward, (std::vector<Hit> { firstRow, wrapped, capitals, lastRow, firstRow }));

    std::vector<Hit> backward;
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(view.findPrevious(term, none, false));
        backward.push_back(hit());
    }
    EXPECT_EQ(backward, (std::vector<Hit> { lastRow, capitals, wrapped, firstRow, lastRow }));

    // Without a selection, find previous starts after the last character of the last line.
    view.clearSearch();
    EXPECT_FALSE(selection().active());
    ASSERT_TRUE(view.findPrevious(term, none, false));
    EXPECT_EQ(hit(), lastRow);
    // A selection made by hand is where the next search starts.
    selection().setSelection({ 0, 1 }, { 3, 1 });
    ASSERT_TRUE(view.findNext(term, none, false));
    EXPECT_EQ(hit(), wrapped);
}

// A hit stays while only rows come or go (the pane's find bar taking rows, its header coming, the
// window made taller, the catch-up at the end of a live resize), since no cell moved; new columns
// reflow the text and drop it, as any resize drops a selection made by hand.
TEST_F(Find, AHitStaysWhileOnlyRowsComeOrGo)
{
    view.show();
    scheduler.advanceMs(1000);
    ASSERT_TRUE(view.findNext(QStringLiteral("foobar"), SearchOptions {}, false));
    const Hit found = hit();
    const std::optional<std::string> text("foobar");
    const int width = view.width();
    const auto high = [&](int rows) { return QSize(width, rows * 16); };

    view.resize(high(findRows - 1));
    ASSERT_EQ(view.getTerminal().rows(), findRows - 1);
    EXPECT_EQ(view.selectedText(), text);
    EXPECT_EQ(hit(), found);

    // A burst of changes within the live-resize interval: the last applies once the burst settles.
    scheduler.advanceMs(10);
    view.resize(high(findRows + 2));
    scheduler.advanceMs(10);
    view.resize(high(findRows + 3));
    scheduler.advanceMs(TerminalView::liveResizeSettleSeconds * 1000 + 1);
    ASSERT_EQ(view.getTerminal().rows(), findRows + 3);
    EXPECT_EQ(view.selectedText(), text) << "the live resize's catch-up kept the hit";
    EXPECT_EQ(hit(), found);

    scheduler.advanceMs(1000);
    view.resize(QSize(width + 16, view.height()));
    ASSERT_EQ(view.getTerminal().cols(), findCols + 2);
    EXPECT_FALSE(selection().active()) << "new columns move the cells";

    scheduler.advanceMs(1000);
    selection().setSelection({ 0, 1 }, { 3, 1 });
    ASSERT_TRUE(selection().active());
    view.resize(high(findRows));
    EXPECT_FALSE(selection().active()) << "a selection made by hand goes as before";
}

TEST_F(Find, OptionsDecideWhatMatches)
{
    struct Case {
        const char* term;
        SearchOptions options;
        std::optional<Hit> first;
    };
    const Case cases[] = {
        { "FOOBAR", {}, firstRow },
        { "FOOBAR", { .caseSensitive = true }, capitals },
        { "foobar caps", { .caseSensitive = true }, std::nullopt },
        { "o+b", { .regex = true }, Hit { { 7, 0 }, { 10, 0 } } },
        { "x{3}foo", { .regex = true }, Hit { { 14, 2 }, { 0, 3 } } },
        { "[A-Z]{6}", { .caseSensitive = true, .regex = true }, capitals },
        { "(unbalanced", { .regex = true }, std::nullopt },
        { "foo", { .wholeWord = true }, std::nullopt },
        { "caps", { .wholeWord = true }, Hit { { 7, 4 }, { 11, 4 } } },
        { "alpha", { .wholeWord = true }, Hit { { 0, 0 }, { 5, 0 } } },
    };
    for (const auto& c : cases) {
        view.clearSearch();
        selection().setSelection({ 0, 0 }, { 0, 0 });
        const bool found = view.findNext(QString::fromLatin1(c.term), c.options, false);
        EXPECT_EQ(found, c.first.has_value()) << c.term;
        if (c.first)
            EXPECT_EQ(hit(), *c.first) << c.term;
        else
            EXPECT_FALSE(selection().active()) << c.term << ": a failed search drops the selection";
    }
}

TEST_F(Find, TheViewScrollsAHitIntoTheMiddleUnlessItIsShown)
{
    const SearchOptions none;
    ASSERT_TRUE(view.findNext(QStringLiteral("end"), none, true));
    EXPECT_EQ(shown().yDisp(), 31) << "the hit was on screen";

    ASSERT_TRUE(view.findNext(QStringLiteral("filler 12"), none, true));
    EXPECT_EQ(hit().first.row, 17);
    EXPECT_EQ(shown().yDisp(), 15) << "two rows above the hit";

    // Near the top the scroll stops at the first line; without the flag nothing moves.
    ASSERT_TRUE(view.findNext(QStringLiteral("nothing"), none, false));
    EXPECT_EQ(shown().yDisp(), 15);
    ASSERT_TRUE(view.findNext(QStringLiteral("alpha"), none, true));
    EXPECT_EQ(shown().yDisp(), 0);

    // Near the bottom it stops at the last screenful.
    ASSERT_TRUE(view.findNext(QStringLiteral("filler 28"), none, true));
    EXPECT_EQ(shown().yDisp(), 31);
}

// ---- The find bar --------------------------------------------------------------------------------

class FindBar : public Find {
protected:
    void SetUp() override
    {
        Find::SetUp();
        view.show();
        QApplication::setActiveWindow(&view);
    }

    TerminalFindBarView& bar() { return *view.findBar(); }

    void typeInField(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(bar().searchField(), &press);
    }

    void type(const QString& text)
    {
        for (const QChar character : text)
            typeInField(0, Qt::NoModifier, QString(character));
    }
};

TEST_F(FindBar, TypingSearchesReturnStepsAndEscapeCloses)
{
    view.showFindBar(false);
    ASSERT_NE(view.findBar(), nullptr);
    EXPECT_FALSE(bar().isHidden());
    EXPECT_EQ(bar().searchField()->text(), QString()) << "nothing to fill it with";
    // Top right, eight pixels in.
    EXPECT_EQ(bar().geometry().top(), 8);
    EXPECT_EQ(bar().geometry().right() + 1, view.width() - 8);

    type(QStringLiteral("foo"));
    EXPECT_EQ(view.findBarTerm(), QStringLiteral("foo"));
    EXPECT_EQ(hit(), (Hit { { 6, 0 }, { 9, 0 } }));
    // Typing on keeps the hit while it still matches.
    type(QStringLiteral("bar"));
    EXPECT_EQ(hit(), firstRow);
    EXPECT_EQ(TerminalFindPasteboard::string(), std::optional<QString>(QStringLiteral("foobar")));

    typeInField(Qt::Key_Return);
    EXPECT_EQ(hit(), wrapped);
    typeInField(Qt::Key_Return);
    EXPECT_EQ(hit(), capitals);
    typeInField(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(hit(), wrapped);
    bar().nextButton()->click();
    EXPECT_EQ(hit(), capitals);
    bar().previousButton()->click();
    EXPECT_EQ(hit(), wrapped);

    typeInField(Qt::Key_Escape);
    EXPECT_TRUE(bar().isHidden());
    EXPECT_TRUE(selection().active()) << "the last hit stays selected";
    EXPECT_EQ(bar().searchField()->text(), QStringLiteral("foobar")) << "the bar keeps its text";
}

TEST_F(FindBar, TogglingAnOptionSearchesAgainAndEmptyingTheFieldClearsTheSearch)
{
    view.showFindBar(false);
    type(QStringLiteral("FOOBAR"));
    EXPECT_EQ(hit(), firstRow);

    bar().caseSensitiveButton()->click();
    EXPECT_EQ(view.findBarOptions(), (SearchOptions { .caseSensitive = true }));
    EXPECT_EQ(hit(), capitals);
    bar().wholeWordButton()->click();
    bar().regexButton()->click();
    EXPECT_EQ(view.findBarOptions(), (SearchOptions { true, true, true }));

    bar().searchField()->selectAll();
    typeInField(Qt::Key_Backspace);
    EXPECT_EQ(bar().searchField()->text(), QString());
    EXPECT_FALSE(selection().active());
    EXPECT_EQ(selection().selectionMode, SelectionService::SelectionMode::character);
    EXPECT_FALSE(view.search()->state.cachedSearchTerm.has_value());
    EXPECT_EQ(TerminalFindPasteboard::string(), std::optional<QString>(QStringLiteral("FOOBAR"))) << "untouched";
}

TEST_F(FindBar, TheSelectionOrTheSharedTermFillsTheBar)
{
    TerminalFindPasteboard::setString(QStringLiteral("caps"));
    selection().setSelection(firstRow.first, firstRow.second);
    view.showFindBar(true);
    EXPECT_EQ(bar().searchField()->text(), QStringLiteral("foobar"));
    EXPECT_EQ(hit(), firstRow) << "the selection is the first hit";
    EXPECT_EQ(TerminalFindPasteboard::string(), std::optional<QString>(QStringLiteral("foobar")));
    EXPECT_TRUE(bar().searchField()->hasFocus());

    bar().closeButton()->click();
    EXPECT_TRUE(bar().isHidden());
    EXPECT_TRUE(view.hasFocus());
    TerminalFindPasteboard::setString(QStringLiteral("filler 1"));
    view.showFindBar(false);
    EXPECT_EQ(bar().searchField()->text(), QStringLiteral("filler 1"));
    EXPECT_EQ(hit(), (Hit { { 0, 6 }, { 8, 6 } })) << "searched once, from the selection";

    // The term it opened with is selected, so typing replaces it instead of adding to it.
    type(QStringLiteral("caps"));
    EXPECT_EQ(bar().searchField()->text(), QStringLiteral("caps"));
    EXPECT_EQ(hit(), (Hit { { 7, 4 }, { 11, 4 } }));
}

TEST_F(Find, FindNextWithTheBarHiddenUsesTheSharedTermWithoutOptions)
{
    view.findBarFind(true);
    EXPECT_FALSE(selection().active()) << "no shared term yet";

    // A term searched in another view is the one find next uses here.
    FixedCellView<> other(QSizeF(8, 16), 1.0, QRect(0, 0, 200, 80), std::nullopt, nullptr, scheduler.timing());
    other.feed("FooBar");
    other.findBarSearch(QStringLiteral("FooBar"));
    EXPECT_EQ(view.findBar(), nullptr);
    view.findBarFind(true);
    EXPECT_EQ(hit(), firstRow) << "not case-sensitive";
    view.findBarFind(false);
    EXPECT_EQ(hit(), lastRow);

    // With a hidden bar, its boxes still decide; the shared term still gives the term.
    view.createFindBar()->caseSensitiveButton()->setChecked(true);
    TerminalFindPasteboard::setString(QStringLiteral("FOOBAR"));
    view.findBarFind(true);
    EXPECT_EQ(hit(), capitals);
    TerminalFindPasteboard::setString(QString());
    view.findBarFind(true);
    EXPECT_EQ(hit(), capitals) << "an empty term does nothing";

    view.useSelectionForFind();
    EXPECT_EQ(TerminalFindPasteboard::string(), std::optional<QString>(QStringLiteral("FOOBAR")));
}

} // namespace
} // namespace Marrowick
