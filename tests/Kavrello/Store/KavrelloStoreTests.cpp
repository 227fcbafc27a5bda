/*
 * Drives a KavrelloStore inside a test window and checks how commands, workspace changes and agent
 * reports reach the parts around it. Tests act through perform() or by changing the workspace
 * store directly; in the second case the store reacts through posted events, so a test has to
 * drain or poll the event loop before it checks the result. The editor and navigator keep their
 * calls as strings, which tests search, count or clear between steps. Where terminals matter, real
 * shells run real programs, and waits poll until the expected state appears.
 */
#include "StoreTestSupport.h"

#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using C = KavrelloCommand;
using E = KavrelloInternalEvent;
using AgentLifecycleDomain::AgentNeedReason;
using AgentLifecycleDomain::AgentRunState;

TEST(KavrelloStore, TheRestoresEventReachesTheStoreMadeDuringItsCreation)
{
    // Declared outside the inner block so that the folder outlives the first window: both windows
    // get the same session id and path, and the second finds there what the first left.
    QTemporaryDir sessions;
    const QUuid session = QUuid::createUuid();
    QUuid second;
    {
        StoreWindow first({ false, session, sessions.path() });
        first.store->perform(C::CreateWorkspaceArea {});
        second = *first.workspaces().activeWorkspaceAreaID();
        first.store->prepareForTermination();
    }
    StoreWindow restored({ true, session, sessions.path() });
    // One area that a new window starts with plus the one created in the first run.
    EXPECT_EQ(restored.workspaces().workspaceAreas().size(), 2);
    // The restore publishes while the workspace store is being made; the store's own
    // subscription, taken before, still hands it to the editor.
    restored.editor->setActiveAreaID(std::nullopt);
    // The active area was just cleared, so it can equal the second area again only if the event
    // arrives now, through the event loop, and not from a sync done at creation.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return restored.editor->activeAreaID() == second; }));
}

TEST(KavrelloStore, CreationWiresTheEditorAndFocusesTheFirstPane)
{
    StoreWindow window;
    EXPECT_EQ(window.editor->activeAreaID(), window.workspaces().activeWorkspaceAreaID()) << "editor sync at creation";
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(window.focusedPane()));
    EXPECT_FALSE(window.coordinator->navigationMap().pages.empty()) << "the navigation map is built";
    // An assertion that stops the test, because the next line calls the hook.
    ASSERT_TRUE(window.editor->hooks().searchRootsForActiveArea);
    EXPECT_EQ(window.editor->hooks().searchRootsForActiveArea(), KavrelloWorkspaceStore::roots(window.active()));

    // Calling the hook by hand plays the editor asking for focus, which must move from the
    // terminal pane to the editor panel.
    window.editor->hooks().focusActivator();
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::editorPanel());
}

TEST(KavrelloStore, EventTableWithAndWithoutThePaletteOpen)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    // A split focuses the new pane, so this is the pane closed below while the first one stays.
    const TerminalPaneID second = window.focusedPane();
    // Drain before clearing: events still queued from the split could otherwise add calls after
    // the clear and be taken for effects of the close.
    Testing::drainPostedEvents();
    window.editor->calls.clear();

    // Palette open: closing a pane cancels indexing but leaves focus on the palette.
    store.perform(C::OpenCommandPalette { CommandPaletteDomain::CommandPaletteMode::all });
    ASSERT_EQ(window.focused(), KavrelloFocusTarget::commandPalette());
    // Closed on the workspace store, not by a command, so the store learns of it only from the
    // event that the drain delivers.
    window.workspaces().closeTerminalPane(second);
    Testing::drainPostedEvents();
    EXPECT_TRUE(window.editor->calls.contains("cancel:terminal-closed"));
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::commandPalette());

    // Palette closed: a closed workspace moves focus to what is left.
    window.palette->onPureDismiss = nullptr;
    // The callback was emptied just before, so the one called next can only be the one this call
    // installs.
    store.configureCommandPalette(KavrelloCommandBus::create());
    window.palette->onPureDismiss();
    store.perform(C::CreateWorkspaceArea {});
    const QUuid created = *window.workspaces().activeWorkspaceAreaID();
    const TerminalPaneID createdPane = window.focusedPane();
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(createdPane));
    window.workspaces().closeWorkspaceArea(created);
    Testing::drainPostedEvents();
    EXPECT_TRUE(window.editor->calls.contains("cancel:workspace-closed"));
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(window.focusedPane())) << "focus went back to an available pane";

    // Before any user-driven open, activation cancels indexing on the next turn; after one, not.
    window.editor->calls.clear();
    store.perform(C::CreateWorkspaceArea {});
    Testing::drainPostedEvents();
    EXPECT_TRUE(window.editor->calls.contains("cancel:workspace-activated"));
    store.perform(C::OpenWorkspacePath { QUrl::fromLocalFile(window.home.filePath("notes.txt")) });
    // Exactly 1 also shows that the splits, closes and new areas before it did not count as
    // user-driven opens.
    EXPECT_EQ(store.userDrivenIndexingPulse(), 1);
    window.editor->calls.clear();
    // The area created above is the active one, so index 0 has to be a different area; without a
    // real switch the missing cancel would prove nothing.
    store.perform(C::FocusWorkspaceAreaAtIndex { 0 });
    Testing::drainPostedEvents();
    EXPECT_FALSE(window.editor->calls.contains("cancel:workspace-activated"));
}

TEST(KavrelloStore, AgentStateTransitionsCallFinishedOnlyAfterWork)
{
    StoreWindow window;
    QList<TerminalPaneID> finished;
    window.store->onPaneAgentFinished = [&](const TerminalPaneID& pane) { finished.append(pane); };
    struct Row {
        const char* pane;
        AgentRunState state;
        bool callsFinished;
    };
    // The rows are a sequence, not separate cases, because each pane's last state carries over to
    // its next row. A goes from working to done and calls finished, then from done to idle and
    // does not. C shows that needing the user counts as work, while D shows that leaving an error
    // does not.
    const Row rows[] = {
        { "A", AgentRunState::Working {}, false },
        { "A", AgentRunState::Done {}, true },
        { "A", AgentRunState::Idle {}, false }, // done to idle
        { "B", AgentRunState::Done {}, false }, // no earlier report counts as idle
        { "C", AgentRunState::needsYou(AgentNeedReason::permission), false },
        { "C", AgentRunState::Idle {}, true },
        { "D", AgentRunState::Error {}, false },
        { "D", AgentRunState::Done {}, false },
    };
    for (const Row& row : rows) {
        finished.clear();
        window.store->agentLifecycleChanged(TerminalPaneID(row.pane), row.state);
        EXPECT_EQ(!finished.isEmpty(), row.callsFinished) << row.pane;
    }
    // One refresh for each of the eight reports, whether or not it called finished.
    EXPECT_EQ(window.navigator->calls.count("refresh"), int(std::size(rows)));

    // The derived sets follow the active reports of each area's panes.
    const TerminalPaneID pane = window.focusedPane();
    // Panes A to D belong to no area, so the area sets need a report from a pane that is really in
    // the layout.
    window.store->agentLifecycleChanged(pane, AgentRunState::Working {});
    EXPECT_EQ(window.store->aiActiveAreaIDs(), QSet<QUuid> { window.active().id });
    EXPECT_TRUE(window.store->awaitingInputAreaIDs().isEmpty());
    window.store->agentLifecycleChanged(pane, AgentRunState::needsYou(AgentNeedReason::reply));
    EXPECT_EQ(window.store->awaitingInputAreaIDs(), QSet<QUuid> { window.active().id });
    // Forgetting a pane drops its report without a new state, and the area leaves the set although
    // the agent never reported an end.
    window.store->forgetLifecycleStates({ pane });
    EXPECT_TRUE(window.store->awaitingInputAreaIDs().isEmpty());
}

TEST(KavrelloStore, NavigationMenuListsTwelveDistinctLocations)
{
    StoreWindow window;
    const QUuid area = window.active().id;
    // Twenty visits with different ids, titles and targets, more than the menu shows, so its limit
    // of twelve decides the size.
    for (int i = 0; i < 20; ++i) {
        NavigationHistoryDomain::NavigationLocation location;
        location.id = { QStringLiteral("L%1").arg(i) };
        location.title = QStringLiteral("Location %1").arg(i);
        location.target = NavigationHistoryDomain::NavigationTarget::File { QStringLiteral("/tmp/f%1").arg(i) };
        window.workspaces().recordNavigationVisit(location, area);
    }
    const auto entries = window.store->navigationMenuEntries();
    ASSERT_EQ(entries.size(), 12);
    EXPECT_TRUE(entries.first().isCurrent);
    QSet<QString> ids;
    for (const auto& entry : entries)
        ids.insert(entry.id);
    EXPECT_EQ(ids.size(), 12) << "no location twice";
}

TEST(KavrelloStore, DiagnosticsDescriptions)
{
    StoreWindow window;
    EXPECT_EQ(window.store->terminalRatiosDescription(), "none");
    window.workspaces().setTerminalSplitRatio("vertical:a|b", 0.25);
    window.workspaces().setTerminalSplitRatio("horizontal:a|b", 0.7);
    // The vertical ratio was set first yet comes second, so the order follows the keys and not the
    // order of setting. Values have three decimals: 0.25 becomes 0.250.
    EXPECT_EQ(window.store->terminalRatiosDescription(), "horizontal:a|b=0.700;vertical:a|b=0.250");
    const QString pane = window.focusedPane().rawValue;
    EXPECT_EQ(window.store->layoutDiagnosticsDescription(),
        "workspace=" + window.active().title + " focus=terminalPane(TerminalDomain.TerminalPaneID(rawValue: \"" + pane + "\")) editor=false focusedPane=" + pane + " panes=" + pane
            + " main=0.500 terminalRatios=horizontal:a|b=0.700;vertical:a|b=0.250");
}

TEST(KavrelloStore, ClosingAPaneAsksWhileAProgramRunsInIt)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID pane = window.focusedPane();
    // A copy: a starting terminal may report at once, which changes the areas.
    const auto panes = window.active().terminalLayout.panes;
    // Each pane needs its terminal view before input can be sent; the carriage return below acts
    // as the Enter key.
    for (const TerminalPane& each : panes)
        store.terminalProcesses().makeOrReuseTerminalView(each);
    store.terminalProcesses().sendInput(pane, QStringLiteral("sleep 30\r"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return store.terminalProcesses().foregroundProcessName(pane) == QStringLiteral("sleep"); }));
    const auto shell = store.terminalProcesses().processID(pane);
    ASSERT_TRUE(shell);
    // The id passed is the shell's, yet the path found is that of the program in front of it. Only
    // the last part is compared, since the folder differs between systems.
    EXPECT_EQ(KavrelloStore::foregroundProcessPath(*shell).value_or(QString()).section(u'/', -1), "sleep")
        << "the terminal's foreground program is read from /proc";

    store.perform(C::CloseActiveSurface {});
    // The command only records the close, with the program's name and the pane; the layout stays
    // as it was until the confirmation.
    EXPECT_EQ(store.pendingTerminalClose(), (KavrelloStore::PendingTerminalClose { "sleep", pane }));
    EXPECT_TRUE(window.active().terminalLayout.panes.contains(pane));
    store.confirmPendingTerminalClose();
    EXPECT_FALSE(window.active().terminalLayout.panes.contains(pane));
    EXPECT_FALSE(store.pendingTerminalClose().has_value());
    // The pane leaves the layout at once, but its terminal ends later, so this has to be polled.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return store.terminalProcesses().view(pane) == nullptr; })) << "its terminal ends";
    const auto releases = window.diagnostics->all<KavrelloDiagEvent::PtyRelease>();
    ASSERT_FALSE(releases.empty());
    EXPECT_EQ(releases.back().paneID, pane);
    EXPECT_EQ(releases.back().reason, "paneClosed");

    // A pane running nothing closes at once.
    const TerminalPaneID idle = window.focusedPane();
    // The test starts no program in the new pane, so the close needs no confirmation and leaves
    // just the earlier pane.
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    store.closeFocusedTerminal();
    EXPECT_FALSE(store.pendingTerminalClose().has_value());
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 1);
    EXPECT_TRUE(window.active().terminalLayout.panes.contains(idle));
}

TEST(KavrelloStore, ResumeTextsCannotRunWhatAFolderNameHolds)
{
    // A single quote cannot stand inside single quotes, so it's becomes 'it'\''s': close the
    // quotes, add an escaped quote, open them again. The other characters stay literal within the
    // quotes.
    EXPECT_EQ(KavrelloStore::resumeText("/w/it's $(rm -rf ~) `x`", "claude --resume abc"),
        "cd '/w/it'\\''s $(rm -rf ~) `x`' && claude --resume abc");
    // A blank command gives no text at all, not a lone cd.
    EXPECT_EQ(KavrelloStore::resumeText("/w", "  "), std::nullopt);

    // The quoted word reads back as the folder in a real shell.
    const QString folder = "/tmp/a b'\"$(echo pwned)`id`";
    QProcess shell;
    // printf %s adds no newline, so the output can be compared exactly; a substitution that the
    // quoting let through would change it.
    shell.start("/bin/sh", { "-c", "printf %s " + KavrelloStore::shellQuoted(folder) });
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), folder);

    EXPECT_TRUE(KavrelloStore::isSafeSessionID("0f3c-AB_9.z"));
    EXPECT_FALSE(KavrelloStore::isSafeSessionID(""));
    EXPECT_FALSE(KavrelloStore::isSafeSessionID("abc;rm -rf ~"));
    // 129 allowed characters are refused for their length alone.
    EXPECT_FALSE(KavrelloStore::isSafeSessionID(QString(129, u'a')));
}

// Claude's own titles state its goal; the shell's title for the command line that started it
// does not, even when it is read after Claude took the terminal.
TEST(KavrelloStore, OnlyTheAgentsOwnTitleIsItsGoal)
{
    QTemporaryDir bin;
    // A copy of sleep under this name gives a real, long-running process that the terminal reports
    // as claude; QFile::copy keeps the execute permission.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), bin.filePath(QStringLiteral("claude"))));
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID pane = window.focusedPane();
    store.terminalProcesses().makeOrReuseTerminalView(window.active().terminalLayout.panes.value(pane));
    store.terminalProcesses().sendInput(pane, bin.filePath(QStringLiteral("claude")) + QStringLiteral(" 30\r"));
    // The titles below must arrive while claude is in the foreground, since that is the case under
    // test.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return store.terminalProcesses().foregroundProcessName(pane) == QStringLiteral("claude"); }));
    const auto goals = [&] { return window.navigator->calls.filter(QStringLiteral("goal:")); };

    // Four shapes of command line: after a cd, bare, with arguments and in parentheses. The goals
    // are never cleared, so each check also covers the titles before it.
    for (const char* commandLine : { "cd ~/repo && claude", "claude", "claude --resume e2e-7", "(claude)" }) {
        store.perform(C::TerminalTitleChanged { pane, QString::fromUtf8(commandLine) });
        EXPECT_TRUE(goals().isEmpty()) << commandLine;
    }
    store.perform(C::TerminalTitleChanged { pane, QStringLiteral("\u2733 Fix the parser") });
    // The leading mark and its space are removed before the goal is passed on.
    EXPECT_EQ(goals(), QStringList { "goal:" + pane.rawValue + "=Fix the parser" });
    store.perform(C::TerminalTitleChanged { pane, QStringLiteral("Refactor the lexer") });
    EXPECT_EQ(goals().size(), 2) << "a plain title of Claude's own is a goal too";
}

} // namespace
} // namespace Kavrello
