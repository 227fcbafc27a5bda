#include "Kavrello/Store/KavrelloStore.h"

#include "../Workspace/WorkspaceTestSupport.h"
#include "Marrowick/Core/TerminalEnvironment.h"
#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace TerminalDomain;
using C = KavrelloCommand;
using AppMessagingDomain::AppCommandHandlingResult;

struct StoreWindow {
    explicit StoreWindow(bool restores = false, QUuid session = QUuid::createUuid(), QString folder = {})
    {
        KavrelloStore::Dependencies dependencies;
        dependencies.cwdURL = QUrl::fromLocalFile(home.path());
        dependencies.focusCoordinator = std::make_shared<KavrelloFocusCoordinator>();
        dependencies.focusRegistry = std::make_shared<FocusManagement::FocusRegistry>();
        dependencies.restoresSession = restores;
        dependencies.sessionID = session;
        dependencies.shell = Terminal::LoginShell::fromEnvironment(Marrowick::processEnvironment(), home.path().toStdString(), "tester");
        dependencies.shell.executable = "/bin/bash";
        dependencies.shell.execName = "bash";
        dependencies.shell.arguments = { "--norc", "--noprofile" };
        dependencies.timers = timers;
        dependencies.persistence.directory = folder.isEmpty() ? sessions.path() : folder;
        store = std::make_unique<KavrelloStore>(std::move(dependencies));
    }

    KavrelloWorkspaceStore& workspaces() const { return store->workspaceStore(); }
    TerminalPaneID focusedPane() const { return *workspaces().activeWorkspaceArea()->terminalLayout.focusedPaneID; }

    QTemporaryDir home;
    QTemporaryDir sessions;
    std::shared_ptr<WorkspaceTesting::FakeTimerSource> timers = std::make_shared<WorkspaceTesting::FakeTimerSource>();
    std::unique_ptr<KavrelloStore> store;
};

TEST(KavrelloStore, TheRestoresEventReachesTheStoreMadeDuringItsCreation)
{
    QTemporaryDir sessions;
    const QUuid session = QUuid::createUuid();
    {
        StoreWindow first(false, session, sessions.path());
        first.store->perform(C::CreateWorkspaceArea {});
        first.store->prepareForTermination();
    }
    StoreWindow second(true, session, sessions.path());
    EXPECT_EQ(second.workspaces().workspaceAreas().size(), 2u);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return second.store->handledEventCount() > 0; }));
}

TEST(KavrelloStore, DispatcherRows)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    KavrelloWorkspaceStore& workspaces = window.workspaces();
    const QUuid first = *workspaces.activeWorkspaceAreaID();

    EXPECT_EQ(store.perform(C::CreateWorkspaceArea {}), AppCommandHandlingResult::handled);
    EXPECT_EQ(workspaces.workspaceAreas().size(), 2);
    EXPECT_EQ(store.perform(C::FocusWorkspaceAreaAtIndex { -1 }), AppCommandHandlingResult::handled);
    store.perform(C::FocusWorkspaceAreaAtIndex { 2 });
    EXPECT_NE(workspaces.activeWorkspaceAreaID(), first) << "an index out of range does nothing";
    store.perform(C::FocusWorkspaceAreaAtIndex { 0 });
    EXPECT_EQ(workspaces.activeWorkspaceAreaID(), first);

    store.perform(C::RenameWorkspaceArea { first, "Build" });
    EXPECT_EQ(workspaces.activeWorkspaceArea()->title, "Build");

    store.perform(C::SplitTerminal { TerminalSplitAxis::horizontal });
    EXPECT_EQ(workspaces.activeWorkspaceArea()->terminalLayout.panes.size(), 2);
    const TerminalPaneID split = window.focusedPane();
    EXPECT_EQ(workspaces.activeWorkspaceArea()->preferredFocus, KavrelloWorkspacePreferredFocus::terminalPane(split));

    const QUrl folder = QUrl::fromLocalFile(window.home.path() + "/");
    store.perform(C::TerminalWorkingDirectoryChanged { split, QUrl::fromLocalFile("/tmp/") });
    EXPECT_EQ(workspaces.activeWorkspaceArea()->terminalLayout.panes[split].cwdURL, QUrl::fromLocalFile("/tmp/"));
    store.perform(C::TerminalTitleChanged { split, "vim" });
    EXPECT_EQ(workspaces.activeWorkspaceArea()->terminalLayout.panes[split].title, "vim");
    store.perform(C::OpenWorkspacePath { folder });
    EXPECT_EQ(workspaces.activeWorkspaceArea()->terminalLayout.panes.size(), 3) << "a folder opens as a terminal";

    // The right panel's commands pass on to the next handler.
    EXPECT_EQ(store.perform(C::WorkspacePanel { WorkspacePanelDomain::WorkspacePanelCommand::Git { GitDomain::GitCommand::LoadAllChanges {} } }),
        AppCommandHandlingResult::unhandled);
    EXPECT_FALSE(workspaces.shellLayout().rightPanel.isVisible);
    EXPECT_EQ(store.perform(C::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::files }), AppCommandHandlingResult::unhandled);
    EXPECT_TRUE(workspaces.shellLayout().rightPanel.isVisible) << "a hidden right panel is shown";
    store.perform(C::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::files });
    EXPECT_TRUE(workspaces.shellLayout().rightPanel.isVisible) << "a shown one is not toggled";

    store.perform(C::ToggleShortcutsCheatSheet {});
    EXPECT_TRUE(store.isShortcutsCheatSheetPresented());

    store.perform(C::TerminalExited { split });
    EXPECT_FALSE(workspaces.activeWorkspaceArea()->terminalLayout.panes.contains(split));

    store.prepareForTermination();
    const TerminalPaneID remaining = window.focusedPane();
    store.perform(C::TerminalExited { remaining });
    EXPECT_TRUE(workspaces.activeWorkspaceArea()->terminalLayout.panes.contains(remaining)) << "once quitting, no exit closes a pane";
}

TEST(KavrelloStore, ClosingAPaneAsksWhileAProgramRunsInIt)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID pane = window.focusedPane();
    // A copy: a starting terminal may report at once, which changes the areas.
    const auto panes = window.workspaces().activeWorkspaceArea()->terminalLayout.panes;
    for (const TerminalPane& each : panes)
        store.terminalProcesses().makeOrReuseTerminalView(each);
    store.terminalProcesses().sendInput(pane, QStringLiteral("sleep 30\r"));
    ASSERT_TRUE(Testing::processEventsUntil([&] { return store.terminalProcesses().foregroundProcessName(pane) == QStringLiteral("sleep"); }));

    store.closeFocusedTerminal();
    EXPECT_EQ(store.pendingTerminalClose(), KavrelloStore::PendingTerminalClose { "sleep" });
    EXPECT_TRUE(window.workspaces().activeWorkspaceArea()->terminalLayout.panes.contains(pane));
    store.confirmPendingTerminalClose();
    EXPECT_FALSE(window.workspaces().activeWorkspaceArea()->terminalLayout.panes.contains(pane));
    EXPECT_FALSE(store.pendingTerminalClose().has_value());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return store.terminalProcesses().view(pane) == nullptr; })) << "its terminal ends";

    // A pane running nothing closes at once.
    const TerminalPaneID idle = window.focusedPane();
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    store.closeFocusedTerminal();
    EXPECT_FALSE(store.pendingTerminalClose().has_value());
    EXPECT_EQ(window.workspaces().activeWorkspaceArea()->terminalLayout.panes.size(), 1);
    EXPECT_TRUE(window.workspaces().activeWorkspaceArea()->terminalLayout.panes.contains(idle));
}

TEST(KavrelloStore, PaneTitlesFromTerminalTitles)
{
    struct Row {
        QString title;
        std::optional<QString> pane;
    };
    const QString eighty(80, u'a');
    const Row rows[] = {
        { "\u2733 Fix the parser ", "Fix the parser" },
        { "Claude Code", std::nullopt },
        { "  ** ", std::nullopt },
        { "", std::nullopt },
        { "~ zsh", "zsh" },
        { eighty + "bc", eighty },
        { QString(79, u'a') + "e\u0301x", QString(79, u'a') + "e\u0301" },
        { "\U0001D400bc", "\U0001D400bc" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(KavrelloStore::paneTitle(row.title), row.pane) << row.title.toStdString();
}

TEST(KavrelloStore, SplitKeysAndTheSplitAResizeMoves)
{
    const TerminalLayoutNode tree = TerminalLayoutNode::split(TerminalSplitAxis::horizontal,
        TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("A"),
            TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("B"), TerminalLayoutNode::pane("C"))),
        TerminalLayoutNode::pane("D"));
    EXPECT_EQ(KavrelloStore::splitRatioKey("B", KavrelloResizeDirection::left, tree), "vertical:B|C") << "the innermost split wins";
    EXPECT_EQ(KavrelloStore::splitRatioKey("A", KavrelloResizeDirection::right, tree), "vertical:A|B,C");
    EXPECT_EQ(KavrelloStore::splitRatioKey("B", KavrelloResizeDirection::up, tree), "horizontal:A,B,C|D");
    EXPECT_EQ(KavrelloStore::splitRatioKey("Z", KavrelloResizeDirection::up, tree), std::nullopt);
    EXPECT_EQ(KavrelloStore::splitRatioKey("D", KavrelloResizeDirection::up, TerminalLayoutNode::pane("D")), std::nullopt);
}

TEST(KavrelloStore, ResumeTextsCannotRunWhatAFolderNameHolds)
{
    EXPECT_EQ(KavrelloStore::resumeText("/w/it's $(rm -rf ~) `x`", "claude --resume abc"),
        "cd '/w/it'\\''s $(rm -rf ~) `x`' && claude --resume abc");
    EXPECT_EQ(KavrelloStore::resumeText("/w", "  "), std::nullopt);

    // The quoted word reads back as the folder in a real shell.
    const QString folder = "/tmp/a b'\"$(echo pwned)`id`";
    QProcess shell;
    shell.start("/bin/sh", { "-c", "printf %s " + KavrelloStore::shellQuoted(folder) });
    ASSERT_TRUE(shell.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), folder);

    EXPECT_TRUE(KavrelloStore::isSafeSessionID("0f3c-AB_9.z"));
    EXPECT_FALSE(KavrelloStore::isSafeSessionID(""));
    EXPECT_FALSE(KavrelloStore::isSafeSessionID("abc;rm -rf ~"));
    EXPECT_FALSE(KavrelloStore::isSafeSessionID(QString(129, u'a')));
}

} // namespace
} // namespace Kavrello
