/*
 * Drives KavrelloStore through perform(), one command at a time, and checks both the returned
 * handled/unhandled result and the state left behind in a StoreWindow. The table test turns a row
 * into a run: build a window, split its terminal, prepare it, build the command, send it, then let
 * the row's check read the outcome. Checks look at workspace state, focus, settings and
 * diagnostics, and at the call logs of the window's editor, navigator and palette. A second test
 * keeps one window across several steps, so its order matters there, while table rows can be read
 * on their own.
 */
#include "StoreTestSupport.h"

#include "Settings/SettingsKeys.h"
#include "Terminal/TerminalFindController.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using C = KavrelloCommand;
using AppMessagingDomain::AppCommandHandlingResult;
using CommandPaletteDomain::CommandPaletteMode;
using ShellDomain::ShellLayoutCommand;

// One row per command case: what to send, and what must hold afterwards. Each row runs in a
// fresh window whose active workspace has two panes (the second focused) and a workbench.
struct Row {
    // Goes into the scoped trace, so a failed expectation inside a shared check such as
    // benchCalled still tells which row it came from.
    const char* name;
    // A function rather than a ready command, because pane and area IDs exist only once the row's
    // window has been built and prepared.
    std::function<KavrelloCommand(StoreWindow&)> command;
    // Gets the window as non-const, so a check may go on acting on it: the cheat sheet row sends
    // its command a second time, and the modal dismiss row drains posted events.
    std::function<void(StoreWindow&)> check;
    // Compared with what perform() returns, separately from the state check. Rows are filled by
    // position, so a row that needs prepare has to spell out this value first, even when it is the
    // default.
    AppCommandHandlingResult result = AppCommandHandlingResult::handled;
    // Optional: the loop tests for an empty function before calling it. It runs after the terminal
    // split and before the command is built, so it can set up state the command has to change or
    // refer to.
    std::function<void(StoreWindow&)> prepare = {};
};

// Runs the table in a loop with a new StoreWindow per row, so nothing stored in one window reaches
// the next row. State that lives outside the window has to be put back by the row itself, as the
// terminal find row does.
TEST(KavrelloStoreDispatcher, EveryCaseHasItsEffect)
{
    // Looks up the front of the area list at the moment of the call instead of remembering an ID.
    // After a move or a close it can therefore name a different area than it did when the command
    // was built, and the move row relies on that.
    const auto first = [](StoreWindow& w) { return w.workspaces().workspaceAreas().first().id; };
    const auto editorCalled = [](const QString& call) {
        // The text is captured by value because the returned check runs long after the helper's
        // argument is gone.
        return [call](StoreWindow& w) { EXPECT_TRUE(w.editor->calls.contains(call)) << call.toStdString(); };
    };
    const auto benchCalled = [](const QString& call) {
        // Reads the workbench's own log, which is separate from the editor's log used by
        // editorCalled.
        return [call](StoreWindow& w) { EXPECT_TRUE(w.editor->workbench.calls.contains(call)) << call.toStdString(); };
    };
    // Expected numbers follow from the window's starting values. The reset rows show font sizes of
    // 11 for the editor and 12 for the terminal, so adjusting the editor by 2 gives 13, while 12
    // plus 30 would be 42 and the stored terminal size stops at 28. Lambdas that capture by
    // reference use the local helper first, so the table must not outlive this function.
    const std::vector<Row> rows {
        { "shell", [](StoreWindow&) { return C::Shell { ShellLayoutCommand::ToggleLeftPanel {} }; },
            [](StoreWindow& w) { EXPECT_TRUE(w.workspaces().shellLayout().leftPanel.isVisible); } },
        { "focusWorkspaceArea", [&](StoreWindow& w) { return C::FocusWorkspaceArea { first(w) }; },
            [&](StoreWindow& w) {
                // The preparation creates a second area, which becomes the active one. Without it
                // the first area would be active already and this would hold before the command
                // ran.
                EXPECT_EQ(w.workspaces().activeWorkspaceAreaID(), first(w));
                EXPECT_EQ(w.diagnostics->all<KavrelloDiagEvent::ReconcileBegan>().back().callsite, "focusWorkspaceArea");
            },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->createWorkspaceArea(); } },
        { "focusWorkspaceAreaAtIndex", [](StoreWindow&) { return C::FocusWorkspaceAreaAtIndex { 0 }; },
            [&](StoreWindow& w) { EXPECT_EQ(w.workspaces().activeWorkspaceAreaID(), first(w)); }, AppCommandHandlingResult::handled,
            [](StoreWindow& w) { w.store->createWorkspaceArea(); } },
        { "renameWorkspaceArea", [&](StoreWindow& w) { return C::RenameWorkspaceArea { first(w), "Build" }; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().title, "Build"); } },
        { "closeWorkspaceArea", [&](StoreWindow& w) { return C::CloseWorkspaceArea { first(w) }; },
            [](StoreWindow& w) {
                // Two areas exist after the preparation, and the closed one is the inactive first
                // area, so one remains.
                EXPECT_EQ(w.workspaces().workspaceAreas().size(), 1);
                EXPECT_TRUE(w.navigator->calls.contains("rebuild"));
            },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->createWorkspaceArea(); } },
        { "moveWorkspaceArea", [&](StoreWindow& w) { return C::MoveWorkspaceArea { first(w), std::nullopt }; },
            [&](StoreWindow& w) { EXPECT_EQ(first(w), w.active().id) << "the first area moved behind the second"; },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->createWorkspaceArea(); } },
        { "openWorkspacePath", [](StoreWindow& w) { return C::OpenWorkspacePath { QUrl::fromLocalFile(w.home.filePath("a.txt")) }; },
            [](StoreWindow& w) {
                // The path names a file. A folder takes another route and opens a terminal
                // instead, which the EdgeCases test covers.
                EXPECT_EQ(w.editor->opened.size(), 1);
                EXPECT_EQ(w.store->userDrivenIndexingPulse(), 1);
            } },
        { "openWorkspaceLocation",
            [](StoreWindow& w) { return C::OpenWorkspaceLocation { QUrl::fromLocalFile(w.home.filePath("a.txt")), 0, 0 }; },
            [](StoreWindow& w) { EXPECT_EQ(w.editor->openedSelections.value(0), (KavrelloOrderedTextRange { 1, 1, 1, 1 })); } },
        { "openTerminalAt", [](StoreWindow& w) { return C::OpenTerminalAt { QUrl::fromLocalFile(w.home.path() + "/") }; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 3); } },
        { "splitTerminal", [](StoreWindow&) { return C::SplitTerminal { TerminalSplitAxis::horizontal }; },
            [](StoreWindow& w) {
                // The loop has already split once, so two panes become three.
                EXPECT_EQ(w.active().terminalLayout.panes.size(), 3);
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::terminalPane(w.focusedPane()));
            } },
        { "moveTerminal", [](StoreWindow&) { return C::MoveTerminal { TerminalMoveDirection::left }; },
            [](StoreWindow& w) {
                // focusedPane() is read again after the move, so this compares the window's focus
                // target with the pane the layout now holds as focused.
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::terminalPane(w.focusedPane()));
                EXPECT_EQ(w.diagnostics->all<KavrelloDiagEvent::FocusRequest>().back().reason, "requestTerminalFocus");
            } },
        { "moveTerminalToNewTab", [](StoreWindow& w) { return C::MoveTerminalToNewTab { w.focusedPane() }; },
            [](StoreWindow& w) {
                // The pane leaves its two-pane area for a new one, which becomes active. That is
                // why the active layout holds a single pane, while the area count has gone from
                // one to two.
                EXPECT_EQ(w.workspaces().workspaceAreas().size(), 2);
                EXPECT_EQ(w.active().terminalLayout.panes.size(), 1);
            } },
        { "moveTerminalToNewWindow", [](StoreWindow& w) { return C::MoveTerminalToNewWindow { w.focusedPane() }; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 2) << "no pane relocator yet: nothing moves"; } },
        { "revealComparisonSection", [](StoreWindow&) { return C::RevealComparisonSection { "src/a.c" }; },
            benchCalled("reveal:src/a.c") },
        { "terminalWorkingDirectoryChanged",
            [](StoreWindow& w) { return C::TerminalWorkingDirectoryChanged { w.focusedPane(), QUrl::fromLocalFile("/tmp/") }; },
            [](StoreWindow& w) {
                EXPECT_EQ(w.active().terminalLayout.panes[w.focusedPane()].cwdURL, QUrl::fromLocalFile("/tmp/"));
                // A directory change reaches beyond the stored pane: the editor gets a cancel with
                // this reason, and the navigator is told to forget the pane.
                EXPECT_TRUE(w.editor->calls.contains("cancel:cwd-changed"));
                EXPECT_TRUE(w.navigator->calls.contains("forget:" + w.focusedPane().rawValue));
            } },
        { "terminalExited", [](StoreWindow& w) { return C::TerminalExited { w.focusedPane() }; },
            [](StoreWindow& w) {
                EXPECT_EQ(w.active().terminalLayout.panes.size(), 1);
                // The exited pane was the focused one, so focusedPane() now names the survivor and
                // focus must have landed there.
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::terminalPane(w.focusedPane()));
                EXPECT_TRUE(w.navigator->calls.contains("refresh"));
            } },
        { "workspacePanel",
            [](StoreWindow&) { return C::WorkspacePanel { WorkspacePanelDomain::WorkspacePanelCommand::Git { GitDomain::GitCommand::LoadAllChanges {} } }; },
            [](StoreWindow& w) { EXPECT_FALSE(w.workspaces().shellLayout().rightPanel.isVisible); }, AppCommandHandlingResult::unhandled },
        { "focus", [](StoreWindow&) { return C::Focus { KavrelloFocusDirection::left }; },
            [](StoreWindow& w) { EXPECT_EQ(w.focused(), KavrelloFocusTarget::terminalPane(w.active().terminalLayout.root->paneIDs().first())); } },
        { "focusHighLevelHorizontal", [](StoreWindow&) { return C::FocusHighLevelHorizontal { KavrelloFocusDirection::right }; },
            [](StoreWindow& w) {
                // The right panel is hidden in a fresh window, so moving right has to reveal it
                // before it can take focus.
                EXPECT_TRUE(w.workspaces().shellLayout().rightPanel.isVisible);
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::rightPanel());
            } },
        { "navigateToHistory", [](StoreWindow& w) { return C::NavigateToHistory { w.workspaces().activeNavigationSnapshot().backStack.first().id.rawValue }; },
            [](StoreWindow& w) { EXPECT_EQ(w.store->flashingTerminalPaneID(), w.active().terminalLayout.root->paneIDs().first()); } },
        { "openCommandPalette", [](StoreWindow&) { return C::OpenCommandPalette { CommandPaletteMode::files }; },
            [](StoreWindow& w) {
                // Compares the whole list, so a second presentation would fail as well as a wrong
                // mode.
                EXPECT_EQ(w.palette->presented, QList { CommandPaletteMode::files });
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::commandPalette());
                EXPECT_EQ(w.palette->fieldClaims.value(0), false) << "the field gives up the keyboard, then claims it";
            } },
        { "commandPaletteAction",
            [](StoreWindow& w) {
                return C::CommandPaletteAction { CommandPaletteDomain::CommandPaletteAction::openFile(w.home.filePath("b.txt")) };
            },
            [](StoreWindow& w) {
                // The preparation opens the palette, so there is an overlay that running the
                // action has to dismiss before or while it opens the file.
                EXPECT_FALSE(w.coordinator->overlay());
                EXPECT_EQ(w.editor->opened.size(), 1);
            },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->perform(C::OpenCommandPalette {}); } },
        { "focusTarget", [](StoreWindow&) { return C::FocusTarget { KavrelloFocusTarget::leftPanel() }; },
            [](StoreWindow& w) { EXPECT_EQ(w.focused(), KavrelloFocusTarget::leftPanel()); } },
        { "resizeFocusedSurface", [](StoreWindow&) { return C::ResizeFocusedSurface { KavrelloResizeDirection::left }; },
            [](StoreWindow& w) { EXPECT_DOUBLE_EQ(w.workspaces().terminalSplitRatios().first(), 0.44); } },
        { "selectRightWorkspacePanelTab",
            [](StoreWindow&) { return C::SelectRightWorkspacePanelTab { WorkspacePanelDomain::WorkspacePanelTab::files }; },
            [](StoreWindow& w) {
                // This row expects unhandled although the panel is shown and takes focus: the
                // return value does not tell whether state changed.
                EXPECT_TRUE(w.workspaces().shellLayout().rightPanel.isVisible);
                EXPECT_EQ(w.focused(), KavrelloFocusTarget::rightPanel());
            },
            AppCommandHandlingResult::unhandled },
        { "advanceWorkspaceSwitcher", [](StoreWindow&) { return C::AdvanceWorkspaceSwitcher { false }; },
            [](StoreWindow& w) { EXPECT_TRUE(w.workspaces().workspaceSwitcher()); }, AppCommandHandlingResult::handled,
            [](StoreWindow& w) { w.store->createWorkspaceArea(); } },
        { "cycleEditorTab", [](StoreWindow&) { return C::CycleEditorTab { true }; }, benchCalled("previousTab") },
        { "adjustEditorFontSize", [](StoreWindow&) { return C::AdjustEditorFontSize { 2 }; },
            [](StoreWindow& w) { EXPECT_DOUBLE_EQ(w.editorFont.size(), 13); } },
        { "adjustTerminalFontSize", [](StoreWindow&) { return C::AdjustTerminalFontSize { 30 }; },
            [](StoreWindow& w) { EXPECT_DOUBLE_EQ(w.settings.read(Settings::SettingsKeys::terminalFontSize), 28) << "clamped"; } },
        { "terminalTitleChanged", [](StoreWindow& w) { return C::TerminalTitleChanged { w.focusedPane(), "\u2733 Fix the parser" }; },
            [](StoreWindow& w) {
                EXPECT_EQ(w.active().terminalLayout.panes[w.focusedPane()].title, "\u2733 Fix the parser");
                EXPECT_TRUE(w.navigator->calls.contains("goal:" + w.focusedPane().rawValue + "=Fix the parser"));
                EXPECT_TRUE(w.navigator->calls.contains("forget:" + w.focusedPane().rawValue));
            } },
        { "terminalPromptJump", [](StoreWindow&) { return C::TerminalPromptJump { true }; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 2); } },
        { "openTerminal", [](StoreWindow&) { return C::OpenTerminal {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 3); } },
        { "createWorkspaceArea", [](StoreWindow&) { return C::CreateWorkspaceArea {}; },
            [](StoreWindow& w) {
                EXPECT_EQ(w.workspaces().workspaceAreas().size(), 2);
                // Creating an area must also switch the editor to it, or the editor would go on
                // showing the tabs of the previous area.
                EXPECT_EQ(w.editor->activeAreaID(), w.workspaces().activeWorkspaceAreaID());
            } },
        { "openActivePaneMenu", [](StoreWindow&) { return C::OpenActivePaneMenu {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 2) << "no live view: no menu"; } },
        { "splitEditorRight", [](StoreWindow&) { return C::SplitEditorRight {}; }, editorCalled("splitRight") },
        { "splitEditorDown", [](StoreWindow&) { return C::SplitEditorDown {}; }, editorCalled("splitDown") },
        { "navigateBack", [](StoreWindow&) { return C::NavigateBack {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.store->flashingTerminalPaneID(), w.active().terminalLayout.root->paneIDs().first()); } },
        { "navigateForward", [](StoreWindow&) { return C::NavigateForward {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.store->flashingTerminalPaneID(), w.focusedPane()); }, AppCommandHandlingResult::handled,
            [](StoreWindow& w) { w.store->perform(C::NavigateBack {}); } },
        { "closeActiveSurface", [](StoreWindow&) { return C::CloseActiveSurface {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 1); } },
        { "focusReturnHome", [](StoreWindow&) { return C::FocusReturnHome {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.focused(), KavrelloFocusTarget::terminalPane(w.focusedPane())); },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->perform(C::FocusTarget { KavrelloFocusTarget::leftPanel() }); } },
        { "commitWorkspaceSwitcher", [](StoreWindow&) { return C::CommitWorkspaceSwitcher {}; },
            [&](StoreWindow& w) {
                EXPECT_FALSE(w.workspaces().workspaceSwitcher());
                // With two areas and the second active, one advance selects the first, and
                // committing makes that selection the active area.
                EXPECT_EQ(w.workspaces().activeWorkspaceAreaID(), first(w));
            },
            AppCommandHandlingResult::handled,
            [](StoreWindow& w) {
                // Both steps are needed: the second area gives the switcher somewhere to go, and
                // the advance opens it so that there is something to commit.
                w.store->createWorkspaceArea();
                w.store->perform(C::AdvanceWorkspaceSwitcher { false });
            } },
        { "cancelWorkspaceSwitcher", [](StoreWindow&) { return C::CancelWorkspaceSwitcher {}; },
            [&](StoreWindow& w) {
                EXPECT_FALSE(w.workspaces().workspaceSwitcher());
                // Same preparation as the commit row, opposite outcome: the advance had only
                // selected the first area, so cancelling leaves the created one active.
                EXPECT_NE(w.workspaces().activeWorkspaceAreaID(), first(w));
            },
            AppCommandHandlingResult::handled,
            [](StoreWindow& w) {
                w.store->createWorkspaceArea();
                w.store->perform(C::AdvanceWorkspaceSwitcher { false });
            } },
        { "saveActiveDocument", [](StoreWindow&) { return C::SaveActiveDocument {}; }, benchCalled("save") },
        { "openFind", [](StoreWindow&) { return C::OpenFind {}; }, benchCalled("openFind") },
        { "closeFind", [](StoreWindow&) { return C::CloseFind {}; }, benchCalled("closeFind") },
        { "openGoToLine", [](StoreWindow&) { return C::OpenGoToLine {}; }, benchCalled("goToLine") },
        { "resetEditorFontSize", [](StoreWindow&) { return C::ResetEditorFontSize {}; },
            [](StoreWindow& w) { EXPECT_DOUBLE_EQ(w.editorFont.size(), 11); }, AppCommandHandlingResult::handled,
            [](StoreWindow& w) { w.editorFont.setSize(15); } },
        { "resetTerminalFontSize", [](StoreWindow&) { return C::ResetTerminalFontSize {}; },
            [](StoreWindow& w) { EXPECT_DOUBLE_EQ(w.settings.read(Settings::SettingsKeys::terminalFontSize), 12); },
            AppCommandHandlingResult::handled, [](StoreWindow& w) { w.store->perform(C::AdjustTerminalFontSize { 4 }); } },
        { "openTerminalFind", [](StoreWindow&) { return C::OpenTerminalFind {}; },
            [](StoreWindow& w) {
                // The find controller is a shared instance that outlives the row's window, unlike
                // the rest of the state checked here.
                auto& finder = Terminal::TerminalFindController::shared();
                EXPECT_EQ(finder.activePaneID(), w.active().terminalLayout.focusedPaneID->rawValue) << "the focused pane's bar opens";
                EXPECT_EQ(w.active().terminalLayout.panes.size(), 2);
                // Clears the shared controller, so later rows and tests do not start with a find
                // bar tied to a pane of a destroyed window.
                finder.setActivePaneID(std::nullopt);
            } },
        { "copyLastCommandOutput", [](StoreWindow&) { return C::CopyLastCommandOutput {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.active().terminalLayout.panes.size(), 2); } },
        { "toggleShortcutsCheatSheet", [](StoreWindow&) { return C::ToggleShortcutsCheatSheet {}; },
            [](StoreWindow& w) {
                EXPECT_TRUE(w.store->isShortcutsCheatSheetPresented());
                // The toggle is sent again from inside the check, because a row carries a single
                // command and closing needs a second one.
                w.store->perform(C::ToggleShortcutsCheatSheet {});
                EXPECT_FALSE(w.store->isShortcutsCheatSheetPresented()) << "the same command closes it";
            } },
        { "toggleSessionHistory", [](StoreWindow&) { return C::ToggleSessionHistory {}; },
            [](StoreWindow& w) { EXPECT_EQ(w.palette->presented, QList { CommandPaletteMode::history }); } },
        { "restoreFocusAfterModalDismiss", [](StoreWindow&) { return C::RestoreFocusAfterModalDismiss {}; },
            [](StoreWindow& w) {
                // Counted after perform() has returned. A focus request made during the command
                // itself would already be included here, so the growth checked below can come only
                // from the drained events.
                const int before = int(w.diagnostics->all<KavrelloDiagEvent::FocusRequest>().size());
                Testing::drainPostedEvents();
                const auto requests = w.diagnostics->all<KavrelloDiagEvent::FocusRequest>();
                EXPECT_GT(int(requests.size()), before) << "on a later turn, the pane again";
                // The diagnostic target carries just the first eight characters of the pane ID, so
                // the expected text is shortened the same way.
                EXPECT_EQ(requests.back().target, "terminalPane:" + w.focusedPane().rawValue.left(8));
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        StoreWindow window;
        // Gives the row its second pane and, with it, the focus history that the navigateBack and
        // navigateToHistory rows step back through.
        window.store->perform(C::SplitTerminal { TerminalSplitAxis::vertical });
        if (row.prepare)
            row.prepare(window);
        // The focused pane changes in some preparations: commands name it afterwards.
        if (window.workspaces().workspaceAreas().size() == 1)
            window.store->requestTerminalFocus(window.focusedPane());
        // The command is built here, after the preparation and the refocus, so it picks up the
        // current IDs. In the navigateForward row the forward entry must also survive that refocus
        // of the already focused pane. A wrong result is reported without stopping, and the row's
        // check still runs.
        EXPECT_EQ(window.store->perform(row.command(window)), row.result);
        row.check(window);
    }
}

// Works through one window from top to bottom, so later counts depend on earlier steps. A step
// inserted in between can change the pane count, the indexing pulse or the call logs that follow.
TEST(KavrelloStoreDispatcher, EdgeCases)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const QUuid first = window.active().id;

    // An index out of range does nothing.
    store.perform(C::CreateWorkspaceArea {});
    // The new area is active from here on. There are two areas, so valid indices are 0 and 1, and
    // the calls below try the values just outside on both sides.
    const QUuid second = window.active().id;
    store.perform(C::FocusWorkspaceAreaAtIndex { -1 });
    store.perform(C::FocusWorkspaceAreaAtIndex { 2 });
    EXPECT_EQ(window.active().id, second);

    // A folder opens a terminal and is no user-driven file open.
    store.perform(C::OpenWorkspacePath { QUrl::fromLocalFile(window.home.path()) });
    // The created area started with one pane, and the folder adds the second.
    EXPECT_EQ(window.active().terminalLayout.panes.size(), 2);
    // Still zero because this window has opened no file so far. The openWorkspacePath row shows
    // the pulse going to 1 for a file.
    EXPECT_EQ(store.userDrivenIndexingPulse(), 0);

    // Closing the editor closes one tab and leaves focus; the left panel hides and moves focus.
    window.store->perform(C::Shell { ShellLayoutCommand::SetLeftPanelVisible { true } });
    // CloseActiveSurface acts on whatever has focus, so the target set here decides that an editor
    // tab is closed and not a terminal pane.
    store.perform(C::FocusTarget { KavrelloFocusTarget::editorPanel() });
    store.perform(C::CloseActiveSurface {});
    // An exact count, so closing more than one tab for a single command would fail.
    EXPECT_EQ(window.editor->workbench.calls.count("closeTab"), 1);
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::editorPanel());
    store.perform(C::FocusTarget { KavrelloFocusTarget::leftPanel() });
    // The same command with the left panel focused hides the panel. It was made visible above on
    // purpose: a panel that was hidden all along would satisfy the next check without the command
    // doing anything.
    store.perform(C::CloseActiveSurface {});
    EXPECT_FALSE(window.workspaces().shellLayout().leftPanel.isVisible);
    // A hidden panel cannot keep focus, so it goes back to the focused terminal pane, unlike the
    // editor case above.
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(window.focusedPane()));

    // "claude" with the title "Claude Code" records no goal.
    window.navigator->calls.clear();
    // The log was cleared just before because the check below compares the complete list. Calls
    // left from earlier steps would break it, and a "goal:" entry next to the "forget:" one would
    // too.
    store.perform(C::TerminalTitleChanged { window.focusedPane(), "Claude Code" });
    EXPECT_EQ(window.navigator->calls, QStringList { "forget:" + window.focusedPane().rawValue });

    // Without a palette nothing opens and focus stays.
    StoreWindow bare({ .withPalette = false });
    // Uses a second window built without a palette. The expected focus is the pane it started on,
    // which shows that the command does not move focus to a palette that is not there.
    bare.store->perform(C::OpenCommandPalette {});
    EXPECT_EQ(bare.focused(), KavrelloFocusTarget::terminalPane(bare.focusedPane()));
    (void)first;
}

} // namespace
} // namespace Kavrello
