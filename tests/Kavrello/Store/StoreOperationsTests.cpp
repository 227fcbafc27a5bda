/*
 * Exercises the store's longer operations: flashing panes, closing workspaces, resuming agent
 * sessions, walking the history, opening locations and prompting for the plug-in. A test first
 * sets the answers its fakes will give, then calls the store, then reads the panes, the settings
 * or the calls the fakes recorded. Flashes and repeated indexing run on fake time, so they end at
 * exact milliseconds. A plug-in installation ends through the event loop instead, so that test has
 * to process events until the state changes.
 */
#include "StoreTestSupport.h"

#include "Settings/SettingsKeys.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using C = KavrelloCommand;
using State = KavrelloStore::ClaudePluginInstallState;
using Kind = State::Kind;
using Entry = KavrelloAgentsNavigatorInterface::SessionHistoryEntry;

TEST(KavrelloStoreOperations, FlashesEndSixHundredFiftyMillisecondsAfterTheLatest)
{
    StoreWindow window;
    window.store->flashTerminalPane(TerminalPaneID("A"));
    window.timers->advance(300);
    window.store->flashTerminalPane(TerminalPaneID("B"));
    // The clock is now at 700. A's flash, begun at 0, would have ended at 650, while B's, begun at
    // 300, lasts until 950. If A's timer still acted, it would already have cleared B.
    window.timers->advance(400);
    EXPECT_EQ(window.store->flashingTerminalPaneID(), TerminalPaneID("B")) << "the older flash does not cut it short";
    // 700 plus 250 is 950, exactly 650 after B began.
    window.timers->advance(250);
    EXPECT_EQ(window.store->flashingTerminalPaneID(), std::nullopt);
}

// A workspace goes, closed or with its last pane, only once its editor let it: the user may
// cancel over unsaved text. A pane that is not the last closes without asking the editor.
TEST(KavrelloStoreOperations, AWorkspaceGoesOnlyOnceItsEditorLetsIt)
{
    StoreWindow window;
    const QUuid first = window.active().id;
    window.store->createWorkspaceArea();
    const QUuid second = window.active().id;
    // The fake editor gives this answer from inside prepareToClose, so a refusal has taken effect
    // by the time each close call returns.
    window.editor->closeAnswer = false;
    // This closes an area that is not active, while the next call closes the last pane of the
    // active one. Both ways must ask about the area that would go, hence the expected order:
    // first, then second.
    window.store->perform(C::CloseWorkspaceArea { first });
    window.store->closeFocusedTerminal();
    EXPECT_EQ(window.editor->preparedCloses, (QList<std::optional<QUuid>> { first, second }));
    EXPECT_EQ(window.workspaces().workspaceAreas().size(), 2);
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 1);

    // With two panes, closing the focused one leaves the workspace in place, so the count of
    // questions stays at 2 even though the answer is still no.
    window.store->perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    window.store->closeFocusedTerminal();
    EXPECT_EQ(window.editor->preparedCloses.size(), 2) << "not the last pane";
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 1);

    window.editor->closeAnswer = true;
    // The active area has one pane again, so this takes the whole area with it. The next call
    // removes the other one.
    window.store->closeFocusedTerminal();
    window.store->perform(C::CloseWorkspaceArea { first });
    // Two questions were refused earlier and two are accepted now. A refusal is not remembered:
    // each new attempt asks again.
    EXPECT_EQ(window.editor->preparedCloses.size(), 4);
    EXPECT_FALSE(window.workspaces().workspaceArea(first));
    EXPECT_FALSE(window.workspaces().workspaceArea(second));
}

TEST(KavrelloStoreOperations, ResumeSessionPlacements)
{
    // Counts the panes of the active workspace, not typed text. A count of 1 means that no pane
    // was added, 2 that a split or a new terminal was. A command sent to an existing pane does not
    // show up here.
    const auto typed = [](StoreWindow& window) {
        // Nothing runs a shell in these windows: what would be typed waits for a view.
        return window.active().terminalLayout.panes.size();
    };
    // Unknown entry, or an entry without a command: nothing.
    {
        StoreWindow window;
        // An entry holds its id, whether it is live, its folder and, if known, its pane. No
        // command is set in the fake, so "e1" is found but has nothing to run, while "other" is
        // not found at all.
        window.navigator->entries = { Entry { "e1", false, "/w" } };
        window.store->resumeSession("other", 0, false);
        window.store->resumeSession("e1", 0, false);
        EXPECT_EQ(typed(window), 1);
    }
    // A live entry, whose session runs in a pane, is only revealed.
    {
        StoreWindow window;
        const TerminalPaneID first = window.focusedPane();
        window.store->createWorkspaceArea();
        window.navigator->entries = { Entry { "e1", true, "/w", first } };
        // A usable command is supplied as well, so revealing the pane is a choice made for the
        // live entry and not the result of a missing command.
        window.navigator->command = KavrelloAgentsNavigatorInterface::ResumeCommand { QUrl::fromLocalFile("/w"), "claude --resume e1" };
        window.store->resumeSession("e1", 0, false);
        EXPECT_EQ(window.focusedPane(), first);
        EXPECT_EQ(window.workspaces().workspaceAreas().first().id, window.active().id);
    }
    // The entry's session runs in a pane of another workspace (in another folder than the entry
    // names): that pane is shown, in resume and split alike; a fork is a session of its own.
    {
        StoreWindow window;
        const TerminalPaneID running = window.focusedPane();
        window.store->createWorkspaceArea();
        // The entry is not marked live and names no pane. The link has to be found through the
        // session id: "s-9" in the resume command and the same id reported for the running pane.
        window.navigator->entries = { Entry { "e1", false, "/w" } };
        window.navigator->command = KavrelloAgentsNavigatorInterface::ResumeCommand { QUrl::fromLocalFile(window.home.path()), "claude --resume s-9", "s-9" };
        AgentSession agent;
        agent.id = running.rawValue;
        agent.paneID = running;
        agent.kind = AgentKind::claude;
        // The store needs both facts: an agent known to sit in the pane, and the session which
        // that pane reports.
        window.navigator->agents = { agent };
        window.navigator->sessions = { { running.rawValue, "s-9" } };
        for (const quint8 placement : { 0, 1 }) {
            // Each round starts from a new active workspace, so showing the running pane means
            // switching back. Otherwise the second round would begin in that pane and prove
            // nothing.
            window.store->createWorkspaceArea();
            window.store->resumeSession("e1", placement, false);
            EXPECT_EQ(window.focusedPane(), running) << int(placement);
            EXPECT_EQ(typed(window), 1) << int(placement);
        }
        // The loop left the running pane's workspace active with one pane. The fork gets a
        // terminal of its own there, which makes two.
        window.store->resumeSession("e1", 2, true);
        EXPECT_EQ(typed(window), 2);
    }
    // Placement 0 in a pane running an agent opens a new terminal at the folder.
    {
        StoreWindow window;
        window.navigator->entries = { Entry { "e1", false, "/w" } };
        window.navigator->command = KavrelloAgentsNavigatorInterface::ResumeCommand { QUrl::fromLocalFile(window.home.path()), "claude" };
        // Marks the focused pane as busy with an agent, so the command cannot be put into it.
        window.navigator->agentPanes = { window.focusedPane() };
        window.store->resumeSession("e1", 0, false);
        EXPECT_EQ(typed(window), 2);
        // The count alone would not show where the terminal starts. The path is cleaned first, so
        // that a trailing slash makes no difference.
        EXPECT_EQ(QDir::cleanPath(window.active().terminalLayout.panes[window.focusedPane()].cwdURL.path()), QDir(window.home.path()).path());
    }
    // A session stored without a folder starts in the active workspace's root, never in ours.
    {
        StoreWindow window;
        // The roots are read before the resume and must not be empty, because first() is called on
        // them below.
        const QList<QUrl> roots = KavrelloWorkspaceStore::roots(window.active());
        ASSERT_FALSE(roots.isEmpty());
        window.navigator->entries = { Entry { "e1", false, "" } };
        // Both the entry's folder and the command's URL are empty, so the store must pick the
        // starting folder itself.
        window.navigator->command = KavrelloAgentsNavigatorInterface::ResumeCommand { QUrl(), "claude --resume e1" };
        window.store->resumeSession("e1", 2, false);
        EXPECT_EQ(typed(window), 2);
        EXPECT_EQ(QDir::cleanPath(window.active().terminalLayout.panes[window.focusedPane()].cwdURL.toLocalFile()),
            QDir::cleanPath(roots.first().toLocalFile()));
    }
    // Placement 1 splits; placement 2 opens a terminal.
    {
        StoreWindow window;
        window.navigator->entries = { Entry { "e1", false, "/w" } };
        window.navigator->command = KavrelloAgentsNavigatorInterface::ResumeCommand { QUrl::fromLocalFile(window.home.path()), "claude" };
        window.store->resumeSession("e1", 1, false);
        EXPECT_EQ(typed(window), 2);
        // The palette command carries the entry's id as its payload and takes the same fork route.
        // It adds a third pane to the two already there.
        window.store->runPaletteCommand("kavrello.session.fork", "e1");
        EXPECT_EQ(typed(window), 3);
        window.store->runPaletteCommand("kavrello.session.fork", std::nullopt);
        EXPECT_EQ(typed(window), 3) << "no payload: nothing";
    }
}

TEST(KavrelloStoreOperations, HistoryPrunesClosedPanesAndDeletedFiles)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID first = window.focusedPane();
    const QString file = window.home.filePath("gone.txt");
    // Opening for writing creates the file, and the temporary QFile closes it again at the end of
    // the statement.
    QFile(file).open(QIODevice::WriteOnly);
    NavigationHistoryDomain::NavigationLocation fileLocation;
    fileLocation.id = { "file" };
    fileLocation.title = "gone.txt";
    fileLocation.target = NavigationHistoryDomain::NavigationTarget::File { file };
    EXPECT_TRUE(store.isNavigationLocationValid(fileLocation));
    // The same location object is checked again afterwards, so validity must come from the disk at
    // the time of the call and not from anything kept in the location.
    QFile::remove(file);
    EXPECT_FALSE(store.isNavigationLocationValid(fileLocation));

    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID second = window.focusedPane();
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    // The pane is closed in the workspace store directly. Its entry can then still be in the
    // history when Back is used, and it is Back that has to pass over it.
    window.workspaces().closeTerminalPane(second);
    // Makes the last pane of the split tree the current location, so the way back leads over the
    // closed pane to the first.
    store.requestTerminalFocus(window.active().terminalLayout.root->paneIDs().last());
    // Back skips the closed pane and lands on the first one.
    store.perform(C::NavigateBack {});
    EXPECT_EQ(window.focusedPane(), first);
    // The pane that Back lands on is also flashed, to show where focus went.
    EXPECT_EQ(store.flashingTerminalPaneID(), first);
    // The skipped pane must not move to the forward stack either, or going forward would offer it
    // again.
    for (const auto& location : window.workspaces().activeNavigationSnapshot().forwardStack)
        EXPECT_NE(location.target, (NavigationHistoryDomain::NavigationTarget::TerminalSession { second.rawValue }));
}

TEST(KavrelloStoreOperations, OpeningLocationsAndFolders)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    // The line and column mean nothing for a folder. No editor is opened, and the pane count goes
    // from 1 to 2.
    store.openWorkspaceLocation(QUrl::fromLocalFile(window.home.path()), 3, 4);
    EXPECT_EQ(store.userDrivenIndexingPulse(), 0) << "a folder opens a terminal";
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 2);

    store.openWorkspaceLocation(QUrl::fromLocalFile(window.home.path() + "/./a.txt"), 0, -2);
    EXPECT_EQ(store.userDrivenIndexingPulse(), 1);
    // Stops the test here if nothing was opened, since the lines below index the recorded lists.
    ASSERT_EQ(window.editor->opened.size(), 1);
    EXPECT_EQ(window.editor->opened[0].path(), QDir(window.home.path()).filePath("a.txt"));
    EXPECT_EQ(window.editor->openedSelections[0], (KavrelloOrderedTextRange { 1, 1, 1, 1 }));
    EXPECT_TRUE(window.editor->openedByUser[0]);
    // Indexing is asked at once and again 10 ms later.
    EXPECT_EQ(window.editor->calls.count("index:" + window.editor->opened[0].path()), 1);
    window.timers->advance(10);
    EXPECT_EQ(window.editor->calls.count("index:" + window.editor->opened[0].path()), 2);
}

TEST(KavrelloStoreOperations, SwitcherCommitWithoutSwitcherDoesNothing)
{
    StoreWindow window;
    // An unchanged counter shows that the call returned before it touched focus at all.
    const int reconciles = window.store->diagReconcileCounter();
    window.store->commitWorkspaceSwitcher();
    EXPECT_EQ(window.store->diagReconcileCounter(), reconciles);
}

TEST(KavrelloStoreOperations, PaneActionsRevealFirst)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID first = window.focusedPane();
    // Puts the first pane into an inactive workspace, so that each action has to reveal it before
    // acting.
    store.createWorkspaceArea();
    store.performPaneAction({ TerminalChromeAction::Plain::openDiff }, first);
    EXPECT_EQ(window.focusedPane(), first);
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 1) << "openDiff only reveals";
    // The pane is split where it was revealed, and the new half takes the focus.
    store.performPaneAction({ TerminalChromeAction::Split { TerminalSplitAxis::horizontal } }, first);
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 2);
    EXPECT_NE(window.focusedPane(), first);
}

// The plug-in prompt's transitions, over a temporary home and settings file.
struct PluginWindow : StoreWindow {
    // Writes a manifest where the installer looks for it under the window's temporary home, so the
    // plug-in counts as installed in that version. The parent folders are made first because QFile
    // does not create them. The file is closed when the function returns, so call this before the
    // store checks versions.
    void installManifest(const QString& version)
    {
        const QString path = ClaudePluginInstallerInterface::homeManifestPath(home.path());
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QStringLiteral("{\"name\":\"tolva\",\"version\":\"%1\"}").arg(version).toUtf8());
    }
    // Reduces the optional state to an optional kind, so one comparison covers both which prompt
    // is shown and that none is.
    std::optional<Kind> kind() const { return store->claudePluginInstall() ? std::optional(store->claudePluginInstall()->kind) : std::nullopt; }
};

TEST(KavrelloStorePlugin, SuggestionDismissalAndReports)
{
    PluginWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID pane = window.focusedPane();
    // The prompt remembers the pane that caused it as well as its state.
    store.handleAgentPluginMissing(pane);
    EXPECT_EQ(window.kind(), Kind::suggested);
    EXPECT_EQ(store.claudePluginPaneID(), pane);

    store.dismissClaudePluginBanner();
    EXPECT_EQ(window.kind(), std::nullopt);
    // The refusal is written to the settings, which is what keeps later calls for the same pane
    // silent.
    EXPECT_TRUE(window.settings.read(Settings::SettingsKeys::pluginInstallDismissed));
    store.handleAgentPluginMissing(pane);
    EXPECT_EQ(window.kind(), std::nullopt) << "dismissed: never again";

    // After a first report on the machine, no suggestion either.
    PluginWindow other;
    // The second window has its own home and settings, so the dismissal above has no part in this
    // result. The single report is what suppresses the prompt.
    other.store->noteCooperativeSignal(other.focusedPane());
    other.store->handleAgentPluginMissing(other.focusedPane());
    EXPECT_EQ(other.kind(), std::nullopt);
    EXPECT_TRUE(other.settings.read(Settings::SettingsKeys::pluginCooperativeEverSeen));
}

TEST(KavrelloStorePlugin, UpdateOfferAndItsDismissal)
{
    PluginWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID pane = window.focusedPane();
    // The parts are compared as numbers: 10 is more than 2, although as text "1.10" sorts before
    // "1.2".
    window.installManifest("1.2.0");
    window.installer->resourceVersion = "1.10.0";
    store.handleAgentPluginMissing(pane);
    EXPECT_EQ(window.kind(), Kind::updateAvailable) << "1.10 is newer than 1.2";

    store.noteCooperativeSignal(pane);
    EXPECT_EQ(window.kind(), Kind::updateAvailable) << "a report keeps the update offer";

    store.dismissClaudePluginBanner();
    // Refusing an update stores the version refused and leaves the general flag alone. The two
    // refusals are separate, and this one covers 1.10.0.
    EXPECT_EQ(window.settings.read(Settings::SettingsKeys::pluginInstallDismissedVersion), "1.10.0");
    EXPECT_FALSE(window.settings.read(Settings::SettingsKeys::pluginInstallDismissed));
    store.considerClaudePluginUpdate(pane);
    EXPECT_EQ(window.kind(), std::nullopt) << "the dismissed version is not offered again";

    // Any state shown blocks the check.
    window.installer->resourceVersion = "2.0";
    // With the bundled version now 2.0, the dismissed 1.10.0 no longer stands in the way. The
    // state already shown is what holds the offer back.
    store.setClaudePluginInstall(State::of(Kind::installed));
    store.considerClaudePluginUpdate(pane);
    EXPECT_EQ(window.kind(), Kind::installed);
    // Missing parts count as zero, so 1.2 equals 1.2.0. The result is -1 when the first version is
    // the older one.
    EXPECT_EQ(ClaudePluginInstallerInterface::compareVersions("1.2", "1.2.0"), 0);
    EXPECT_EQ(ClaudePluginInstallerInterface::compareVersions("1.9", "1.10"), -1);
}

TEST(KavrelloStorePlugin, InstallRunsOnceAndReportsItsEnd)
{
    PluginWindow window;
    KavrelloStore& store = *window.store;
    store.handleAgentPluginMissing(window.focusedPane());
    store.installClaudePlugin();
    store.installClaudePlugin();
    EXPECT_EQ(window.kind(), Kind::installing);
    // The end of the installation arrives through the event loop. The list of installs is read
    // after the state has changed, and the ASSERT stops the test if it never does.
    ASSERT_TRUE(Testing::processEventsUntil([&] { return window.kind() == Kind::installed; }));
    EXPECT_EQ(window.installer->installs.size(), 1) << "a second action while installing starts nothing";
    EXPECT_EQ(window.installer->installs[0], ClaudePluginInstallerInterface::RunningClaude {}) << "the pane runs no claude: no program is handed over";
    // A successful installation sets the same flag as a first report from an agent, so the
    // suggestion does not come back.
    EXPECT_TRUE(window.settings.read(Settings::SettingsKeys::pluginCooperativeEverSeen));

    // Installing is allowed again from the installed state. The fake's text must reach the state's
    // message unchanged.
    window.installer->failure = "no network";
    store.installClaudePlugin();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return window.kind() == Kind::failed; }));
    EXPECT_EQ(store.claudePluginInstall()->message, "no network");

    store.setClaudePluginInstall(State::of(Kind::restarting));
    store.clearPluginRestartNotice();
    // Posted events are run before the checks. Both the notice and the pane it belonged to must
    // then be gone.
    Testing::drainPostedEvents();
    EXPECT_EQ(window.kind(), std::nullopt);
    EXPECT_EQ(store.claudePluginPaneID(), std::nullopt);
}

} // namespace
} // namespace Kavrello
