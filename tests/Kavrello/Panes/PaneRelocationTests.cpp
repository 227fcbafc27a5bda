/*
 * Moves panes to a new tab or a new window and checks that the shell and its process record
 * survive. For a window move, the source store calls its handoffWindowOpener with a ticket while
 * the hand-off waits in the shared coordinator. The target window takes it by that ticket and its
 * store adopts it. A pane needs a live terminal, made by live(), before it can go to another
 * window. The coordinator is shared by all stores, so tests check that its pending count returns
 * to 0.
 */
#include "../Store/StoreTestSupport.h"

#include "Kavrello/Panes/TerminalPaneRelocationCoordinator.h"
#include "Terminal/PasteTerminalView.h"

#include "../../EventLoopTestSupport.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using TerminalProcessDomain::TerminalProcess;
using ::Testing::processEventsUntil;

// A window whose panes have live shells, and the windows opened for its hand-offs.
struct RelocationFixture : ::testing::Test {
    StoreWindow source;
    std::vector<std::unique_ptr<StoreWindow>> opened;
    QList<quint64> tickets;
    // When false, the opener only records the ticket, and the hand-off stays pending until the
    // test calls openWindowFor() itself.
    bool opensAtOnce = true;

    void SetUp() override
    {
        source.store->handoffWindowOpener = [this](quint64 ticket) {
            tickets.append(ticket);
            if (opensAtOnce)
                openWindowFor(ticket);
            // True tells the store that a window is coming, even when it is opened later. With no
            // opener at all the pane stays in the source window.
            return true;
        };
    }

    StoreWindow& openWindowFor(quint64 ticket)
    {
        // Held by pointer so that the returned reference stays valid when the vector grows; one
        // test keeps two of these windows at once.
        opened.push_back(std::make_unique<StoreWindow>());
        StoreWindow& window = *opened.back();
        // The hand-off is moved out of the coordinator into the new store, so it has one owner at
        // a time. If the ticket yields nothing, the window keeps its own starting content.
        if (auto handoff = TerminalPaneRelocationCoordinator::shared().take(ticket))
            window.store->adoptHandoff(std::move(*handoff));
        return window;
    }

    Terminal::PasteTerminalView* live(StoreWindow& window, const TerminalPaneID& pane)
    {
        // The first call for a pane creates its terminal; a later one gives back the existing
        // view.
        return window.store->terminalProcesses().makeOrReuseTerminalView(pane, QUrl::fromLocalFile(window.home.path()));
    }

    std::optional<pid_t> pid(StoreWindow& window, const TerminalPaneID& pane)
    {
        // The process ID may arrive only after events have run. If the wait times out the result
        // is empty, so a caller that depends on it has to check.
        processEventsUntil([&] { return window.store->terminalProcesses().processID(pane).has_value(); });
        return window.store->terminalProcesses().processID(pane);
    }
};

TEST_F(RelocationFixture, NewTabKeepsTheViewAndRelabelsTheRecord)
{
    const TerminalPaneID first = source.focusedPane();
    source.store->performPaneAction({ TerminalChromeAction::Relocate { TerminalRelocation::newTab } }, first);
    // A pane alone in its workspace already has a tab to itself, so the request leaves the layout
    // as it was.
    EXPECT_EQ(source.workspaces().workspaceAreas().size(), 1) << "one workspace of one pane stays";

    source.store->perform(KavrelloCommand::SplitTerminal { TerminalSplitAxis::vertical });
    // The split moves focus to the pane it creates, so this is a different pane from the first.
    const TerminalPaneID second = source.focusedPane();
    Terminal::PasteTerminalView* view = live(source, second);
    source.store->terminalProcessStore().commandStarted(second, QStringLiteral("tail -f log"));
    // The phase is copied before the move, to compare with the record afterwards.
    const auto phase = source.store->terminalProcessStore().processes().value(second).phase;

    source.store->perform(KavrelloCommand::MoveTerminalToNewTab { second });
    ASSERT_EQ(source.workspaces().workspaceAreas().size(), 2);
    // The new workspace becomes the active one and holds just the moved pane; the old one keeps
    // the other.
    EXPECT_EQ(source.active().terminalLayout.panes.keys(), QList<TerminalPaneID> { second });
    EXPECT_EQ(source.workspaces().workspaceAreas().front().terminalLayout.panes.keys(), QList<TerminalPaneID> { first });
    EXPECT_EQ(source.store->terminalProcesses().view(second), view) << "the same shell, hosted again";
    const TerminalProcess& record = *source.store->terminalProcessStore().processes().constFind(second);
    // The record must follow the pane to its new workspace, while its phase stays untouched.
    EXPECT_EQ(record.workspaceAreaID, source.active().id);
    EXPECT_EQ(record.phase, phase);
}

TEST_F(RelocationFixture, NewWindowCarriesTheShellAndRecordAcross)
{
    const TerminalPaneID pane = source.focusedPane();
    live(source, pane);
    const auto shell = pid(source, pane);
    // Without this check, a shell that never started would compare empty with empty further down
    // and pass.
    ASSERT_TRUE(shell.has_value());
    source.store->terminalProcessStore().commandStarted(pane, QStringLiteral("claude"));
    // A copy, not a reference, since the source store drops this record during the move.
    const TerminalProcess before = *source.store->terminalProcessStore().processes().constFind(pane);

    // The only pane of the only workspace may go.
    source.store->perform(KavrelloCommand::MoveTerminalToNewWindow { pane });
    // The opener runs inside perform() and adopts the hand-off there, so the target can be
    // examined without waiting for events.
    ASSERT_EQ(opened.size(), 1u);
    StoreWindow& target = *opened.front();
    EXPECT_EQ(source.store->terminalProcesses().view(pane), nullptr);
    EXPECT_FALSE(source.store->terminalProcessStore().processes().contains(pane));
    for (const KavrelloWorkspaceArea& area : source.workspaces().workspaceAreas())
        EXPECT_FALSE(area.terminalLayout.panes.contains(pane));

    ASSERT_EQ(target.workspaces().workspaceAreas().size(), 1);
    EXPECT_EQ(target.active().terminalLayout.panes.keys(), QList<TerminalPaneID> { pane });
    EXPECT_EQ(target.store->terminalProcesses().processID(pane), shell) << "never restarted";
    // The workspace area ID is the one field allowed to differ; comparing whole records catches a
    // change in any field that takes part in the equality.
    TerminalProcess expected = before;
    expected.workspaceAreaID = target.active().id;
    EXPECT_EQ(*target.store->terminalProcessStore().processes().constFind(pane), expected) << "same phase, start, role and agent";
    EXPECT_EQ(TerminalPaneRelocationCoordinator::shared().pendingCount(), 0);
}

TEST_F(RelocationFixture, TwoQuickMovesGiveTwoWindowsEachWithItsPane)
{
    opensAtOnce = false;
    const TerminalPaneID first = source.focusedPane();
    source.store->perform(KavrelloCommand::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID second = source.focusedPane();
    // The third pane stays behind, so the source workspace is not emptied when the other two
    // leave.
    source.store->perform(KavrelloCommand::SplitTerminal { TerminalSplitAxis::horizontal });
    live(source, first);
    live(source, second);
    const auto firstShell = pid(source, first);
    const auto secondShell = pid(source, second);

    source.store->perform(KavrelloCommand::MoveTerminalToNewWindow { first });
    source.store->perform(KavrelloCommand::MoveTerminalToNewWindow { second });
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_EQ(TerminalPaneRelocationCoordinator::shared().pendingCount(), 2) << "the second waits beside the first";

    // A window opened for another reason takes nothing.
    StoreWindow unrelated;
    EXPECT_EQ(TerminalPaneRelocationCoordinator::shared().pendingCount(), 2);

    // Each window is opened by ticket, in the order the moves were made, so a mix-up between the
    // two waiting hand-offs would show as the wrong pane.
    StoreWindow& one = openWindowFor(tickets[0]);
    StoreWindow& two = openWindowFor(tickets[1]);
    EXPECT_EQ(one.active().terminalLayout.panes.keys(), QList<TerminalPaneID> { first });
    EXPECT_EQ(two.active().terminalLayout.panes.keys(), QList<TerminalPaneID> { second });
    EXPECT_EQ(one.store->terminalProcesses().processID(first), firstShell);
    EXPECT_EQ(two.store->terminalProcesses().processID(second), secondShell);
    EXPECT_EQ(TerminalPaneRelocationCoordinator::shared().pendingCount(), 0);
}

TEST_F(RelocationFixture, WithoutAWindowToGoToThePaneStaysInANewWorkspace)
{
    source.store->handoffWindowOpener = nullptr;
    // With a second pane in the workspace, the fallback has something to separate: one workspace
    // of two panes becomes two of one.
    source.store->perform(KavrelloCommand::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID pane = source.focusedPane();
    live(source, pane);
    const auto shell = pid(source, pane);
    source.store->terminalProcessStore().commandStarted(pane, QStringLiteral("make"));

    source.store->perform(KavrelloCommand::MoveTerminalToNewWindow { pane });
    // The hand-off must not stay behind in the coordinator once the pane has found its place in
    // the source window.
    EXPECT_EQ(TerminalPaneRelocationCoordinator::shared().pendingCount(), 0);
    ASSERT_EQ(source.workspaces().workspaceAreas().size(), 2);
    EXPECT_EQ(source.workspaces().workspaceAreas().back().terminalLayout.panes.keys(), QList<TerminalPaneID> { pane });
    EXPECT_EQ(source.store->terminalProcesses().processID(pane), shell);
    EXPECT_TRUE(source.store->terminalProcessStore().processes().value(pane).phase.isRunning());
}

TEST_F(RelocationFixture, MovingAPaneWithoutALiveTerminalChangesNothing)
{
    // live() is deliberately not called, so the pane is in the layout but has no terminal to hand
    // over.
    const TerminalPaneID pane = source.focusedPane();
    source.store->perform(KavrelloCommand::MoveTerminalToNewWindow { pane });
    // The move is refused before a window is asked for, so no empty window can result.
    EXPECT_TRUE(tickets.isEmpty());
    EXPECT_EQ(source.active().terminalLayout.panes.keys(), QList<TerminalPaneID> { pane });
}

} // namespace
} // namespace Kavrello
