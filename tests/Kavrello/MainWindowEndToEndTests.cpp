// tolva's main window on a real X display (Xvfb, started here): regions found by their
// identifiers, keys typed through the X server reaching the shell, the toolbar toggling both side
// columns, and a quit chord asking first while two terminals run.
#include "Kavrello/KavrelloApplication.h"
#include "Kavrello/KavrelloMainWindow.h"
#include "Kavrello/KavrelloRootView.h"
#include "Kavrello/KavrelloShellView.h"
#include "Kavrello/KavrelloToolbar.h"
#include "Kavrello/Store/KavrelloStore.h"
#include "Marrowick/Core/LocalProcess.h"
#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/LocalProcessTerminalView.h"
#include "Shell/ShellChromeButton.h"
// Before the display's helpers: both name a Testing namespace.
#include "Window/WindowTestSupport.h"
#include "VirtualDisplay.h"

#include <QApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWindow>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ::Testing::processEventsUntil;
using Kavrello::Testing::VirtualDisplay;

using MainWindowEndToEnd = Kavrello::Testing::MainWindowFixture;
using Kavrello::Testing::anyRow;

TEST_F(MainWindowEndToEnd, RegionsAreFoundByIdentifierAndTheToolbarTogglesBothColumns)
{
    for (const char* identifier : { "kavrello.window", "kavrello.center", "kavrello.toolbar", "kavrello.toolbar.update",
             "kavrello.toolbar.toggleRightPanel" })
        EXPECT_NE(window->findChild<QWidget*>(QString::fromLatin1(identifier)), nullptr) << identifier;
    // Two widgets share this identifier, so a single findChild could return the one that is
    // hidden.
    EXPECT_EQ(window->findChildren<QWidget*>(QStringLiteral("kavrello.leftPanel")).size(), 2) << "the full column and the rail";
    const auto* right = window->findChild<QWidget*>(QStringLiteral("kavrello.rightPanel"));
    const auto* center = window->findChild<QWidget*>(QStringLiteral("kavrello.center"));
    ASSERT_NE(right, nullptr);
    EXPECT_TRUE(center->isVisible());
    EXPECT_EQ(window->objectName(), QStringLiteral("tolva-main"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tolva"));
    EXPECT_GE(window->minimumWidth(), 720);

    // The left side counts as shown when either of its two widgets is visible. The lookup runs
    // afresh on each call, which lets the waits below poll it.
    const auto leftShown = [&] {
        for (const QWidget* left : window->findChildren<QWidget*>(QStringLiteral("kavrello.leftPanel"))) {
            if (left->isVisible())
                return true;
        }
        return false;
    };
    EXPECT_FALSE(leftShown());
    EXPECT_FALSE(right->isVisible());
    KavrelloToolbar* toolbar = window->rootView().shellView().toolbar();
    // Measured while both side columns are hidden, as the width to compare with once they have
    // opened.
    const int centreWidth = center->width();

    // The click moves the real pointer to the button's centre and presses there, so its effect
    // comes back through the event loop; the following check therefore waits instead of reading
    // the state at once.
    ASSERT_TRUE(click(toolbar->sidebarButton()));
    EXPECT_TRUE(processEventsUntil(leftShown));
    EXPECT_TRUE(toolbar->sidebarButton()->configuration().isActive);
    ASSERT_TRUE(click(toolbar->rightPanelButton()));
    EXPECT_TRUE(processEventsUntil([&] { return right->isVisible(); }));
    EXPECT_TRUE(toolbar->rightPanelButton()->configuration().isActive);
    EXPECT_LT(center->width(), centreWidth);
    // Both columns are open here. In the fixture's 1200-wide window a centre of at least 420
    // leaves them 780 at most.
    EXPECT_GE(center->width(), 420);

    ASSERT_TRUE(click(toolbar->rightPanelButton()));
    EXPECT_TRUE(processEventsUntil([&] { return !right->isVisible(); }));
    ASSERT_TRUE(click(toolbar->sidebarButton()));
    EXPECT_TRUE(processEventsUntil([&] { return !leftShown(); }));
}

TEST_F(MainWindowEndToEnd, ATypedCommandRunsInThePanesShellAndPrints)
{
    // Waits until the focused pane's view has the keyboard focus and some row holds text, because
    // keys sent before the shell is ready could be lost.
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000)) << "no focused pane with a shell prompt";
    const QString id = QString::number(window->winId());
    // xdotool types into whichever window has the X input focus; --sync makes it wait until the
    // focus has really moved.
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    ASSERT_TRUE(tool({ QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("15"), QStringLiteral("echo $((6*7))") }));
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("Return") }));
    const Marrowick::Terminal& terminal = focusedView()->getTerminal();
    // The typed line shows 6*7 and never 42, so a row that is exactly "42" can only be the shell's
    // result, not the echo of the keys. The terminal is held by reference, so each poll reads its
    // current rows.
    EXPECT_TRUE(processEventsUntil([&] { return anyRow(terminal, [](const std::string& row) { return row == "42"; }); }, 20000));
}

TEST_F(MainWindowEndToEnd, TheQuitChordAsksFirstWhileTwoTerminalsRun)
{
    ASSERT_TRUE(processEventsUntil([&] { return focusedPrompt(); }, 20000));
    // The split adds the second terminal that the question below counts.
    store().perform(KavrelloCommand::SplitTerminal { TerminalDomain::TerminalSplitAxis::vertical });
    // Both conditions must hold before the chord is sent: two live terminals, or the question
    // would give another number, and a focused terminal with text, since the chord depends on the
    // keyboard being in a terminal.
    ASSERT_TRUE(processEventsUntil([&] { return Terminal::TerminalProcesses::liveTerminalCountOfAllWindows() == 2 && focusedPrompt(); }, 20000));
    const QString id = QString::number(window->winId());
    ASSERT_TRUE(tool({ QStringLiteral("windowfocus"), QStringLiteral("--sync"), id }));
    // In a terminal the quit chord takes Shift: Ctrl+Q stays the shell's.
    ASSERT_TRUE(tool({ QStringLiteral("key"), QStringLiteral("ctrl+shift+q") }));
    // The key press arrives through the X server, so the question appears some time after the tool
    // returns. ASSERT also guards the next line, which dereferences the pointer.
    ASSERT_TRUE(processEventsUntil([&] { return application->quitConfirmation() != nullptr; }, 10000));
    EXPECT_EQ(application->quitConfirmation()->informativeText(),
        QStringLiteral("You have 2 terminals open. Quitting will close them all."));
    // The same count appears here in a short form: "quit:" followed by the 2 open terminals.
    EXPECT_EQ(application->closeConfirmation(), QStringLiteral("quit:2"));
    // The question is still unanswered, so quitting has not begun; the fixture's TearDown destroys
    // the application in that state.
    EXPECT_FALSE(application->isQuitting());
}

} // namespace
} // namespace Kavrello
