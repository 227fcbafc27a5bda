/*
 * Checks the find bar against a real terminal view and the shared find controller. Typed text
 * waits for a pause before it becomes the controller's last query and is searched, while Return
 * and the arrow buttons search at once. The tests read a hit as the view's selection. The
 * controller outlives each test, so the rig empties its last query every time.
 */
#include "Marrowick/Core/SelectionService.h"
#include "Marrowick/View/TerminalView.h"
#include "Terminal/TerminalFindBar.h"
#include "Terminal/TerminalFindController.h"

#include "../EventLoopTestSupport.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Terminal::TerminalFindBar;
using Terminal::TerminalFindController;

namespace {

// A terminal view with text to find, looked up by pane id the way the registry would.
struct FindRig {
    Marrowick::TerminalView view { QRect(0, 0, 400, 200) };
    // Setting this to false makes the lookup return null, as for a pane that has closed while its
    // bar is still there.
    bool paneAlive = true;
    int closes = 0;
    // Declared after the view, so it is destroyed first and its lookup cannot reach a view that is
    // gone.
    std::unique_ptr<TerminalFindBar> bar;

    FindRig()
    {
        // "beta" stands on two lines, which gives next and previous two distinct places to move
        // between.
        view.feed(std::string_view("alpha beta\r\ngamma beta\r\ndelta\r\n"));
        bar = std::make_unique<TerminalFindBar>("p", [this] { ++closes; }, Qt::white, Qt::gray,
            [this](const QString& pane) { return pane == u"p" && paneAlive ? &view : nullptr; });
        bar->resize(400, TerminalFindBar::barHeight);
        TerminalFindController::shared().setLastQuery(QString());
    }

    QString selection() const { return QString::fromStdString(view.selectedText().value_or("")); }
    // Needs a selection to exist; the tests call it only after a search that should have found
    // something.
    Marrowick::Position selectionStart() const { return view.selection()->start(); }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(bar->field(), Qt::Key(key), modifiers);
    }
};

TEST(TerminalFindBar, TypingRunsOneDebouncedSearchForTheLastQuery)
{
    FindRig rig;
    // The spy is created after the rig has reset the query, so that reset is not counted.
    QSignalSpy queries(&TerminalFindController::shared(), &TerminalFindController::lastQueryChanged);
    rig.bar->setQuery("b");
    rig.bar->setQuery("be");
    rig.bar->setQuery("beta");
    EXPECT_EQ(TerminalFindController::shared().lastQuery(), QString()) << "nothing until the typing pauses";
    EXPECT_TRUE(rig.selection().isEmpty());
    ASSERT_TRUE(Testing::processEventsUntil([] { return TerminalFindController::shared().lastQuery() == u"beta"; }));
    // "b" and "be" never became the last query: each keystroke restarts the wait, and only the
    // text at the pause is announced.
    EXPECT_EQ(queries.count(), 1);
    EXPECT_EQ(rig.selection(), QStringLiteral("beta"));

    // Emptying the field clears at once.
    rig.bar->setQuery(QString());
    EXPECT_EQ(TerminalFindController::shared().lastQuery(), QString());
    EXPECT_TRUE(rig.selection().isEmpty());
}

TEST(TerminalFindBar, KeysAndButtonsSearchBothWays)
{
    FindRig rig;
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(rig.selection().isEmpty()) << "an empty query searches nothing";

    // With the field's signals blocked, setting the text starts no delayed search, so the
    // selection below can only come from the Return key.
    rig.bar->field()->blockSignals(true);
    rig.bar->setQuery("beta");
    rig.bar->field()->blockSignals(false);
    rig.key(Qt::Key_Return);
    ASSERT_EQ(rig.selection(), QStringLiteral("beta"));
    const auto first = rig.selectionStart();
    rig.key(Qt::Key_Return);
    const auto second = rig.selectionStart();
    // Without two different positions the checks for going back and forth would prove nothing.
    EXPECT_NE(first, second);
    // Shift+Return goes back only, with no forward search after it.
    rig.key(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(rig.selectionStart(), first);
    rig.bar->nextButton()->click();
    EXPECT_EQ(rig.selectionStart(), second);
    rig.bar->previousButton()->click();
    EXPECT_EQ(rig.selectionStart(), first);
}

TEST(TerminalFindBar, EscapeClosesAndHidingKeepsTheLastQuery)
{
    FindRig rig;
    rig.bar->setQuery("beta");
    ASSERT_TRUE(Testing::processEventsUntil([] { return TerminalFindController::shared().lastQuery() == u"beta"; }));
    // The bar has to be shown first, since hiding a widget that is already hidden sends no hide
    // event.
    rig.bar->show();
    rig.bar->hide();
    EXPECT_TRUE(rig.selection().isEmpty()) << "the highlight goes with the bar";
    EXPECT_EQ(TerminalFindController::shared().lastQuery(), QStringLiteral("beta"));
    EXPECT_EQ(rig.closes, 0);

    rig.key(Qt::Key_Escape);
    EXPECT_EQ(rig.closes, 1);
    // Escape forgets the query, unlike hiding, which keeps it for the next time the bar appears.
    EXPECT_EQ(TerminalFindController::shared().lastQuery(), QString());
    rig.bar->closeButton()->click();
    EXPECT_EQ(rig.closes, 2);
}

TEST(TerminalFindBar, AGonePaneIsNotSearchedButTheQueryIsRecorded)
{
    FindRig rig;
    rig.paneAlive = false;
    rig.bar->setQuery("gamma");
    ASSERT_TRUE(Testing::processEventsUntil([] { return TerminalFindController::shared().lastQuery() == u"gamma"; }));
    // Return searches at once, so this also takes the direct path through a lookup that yields
    // null.
    rig.key(Qt::Key_Return);
    EXPECT_TRUE(rig.selection().isEmpty());
}

TEST(TerminalFindBar, DropsTheGlassThenTheArrowsAsItNarrows)
{
    FindRig rig;
    // isVisible is false for every child until the bar itself is shown.
    rig.bar->show();
    // Each width is one pixel below the minimum of the layout before it, so an error of one pixel
    // at either threshold fails the test.
    const struct {
        int width;
        TerminalFindBar::Layout layout;
    } widths[] { { 400, TerminalFindBar::Layout::wide }, { TerminalFindBar::minimumWidth(TerminalFindBar::Layout::wide) - 1,
                                                             TerminalFindBar::Layout::medium },
        { TerminalFindBar::minimumWidth(TerminalFindBar::Layout::medium) - 1, TerminalFindBar::Layout::narrow } };
    for (const auto& w : widths) {
        rig.bar->resize(w.width, TerminalFindBar::barHeight);
        EXPECT_EQ(rig.bar->currentLayout(), w.layout) << w.width;
        EXPECT_EQ(rig.bar->nextButton()->isVisible(), w.layout != TerminalFindBar::Layout::narrow);
        EXPECT_TRUE(rig.bar->closeButton()->isVisible());
        EXPECT_TRUE(rig.bar->field()->isVisible());
    }

    auto& controller = TerminalFindController::shared();
    QSignalSpy changes(&controller, &TerminalFindController::activePaneIDChanged);
    controller.setActivePaneID(QStringLiteral("p"));
    controller.setActivePaneID(QStringLiteral("p"));
    controller.setActivePaneID(std::nullopt);
    // Setting "p" is one change, repeating it is none and clearing it is the second.
    EXPECT_EQ(changes.count(), 2);
}

} // namespace
