/*
 * Sends focus requests, clicks, splits, resizes and panel toggles to a store built by StoreWindow
 * and checks where focus ends up. The results are read from three places: the coordinator's
 * focused target, the recorded diagnostics events, and the layout held by the workspace store.
 * State is set either directly in the workspace store, which leaves the reaction to an explicit
 * call such as reconcileFocus, or through perform, which runs the whole command. Work that the
 * store puts off happens only when a test advances the fake timers or drains the posted events.
 */
#include "StoreTestSupport.h"

#include "Marrowick/View/LocalProcessTerminalView.h"

#include <QDir>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace StoreTesting;
using C = KavrelloCommand;
using ShellDomain::ShellLayoutCommand;
using Preferred = KavrelloWorkspacePreferredFocus;

// Takes the label from the latest ReconcileEnded event. An empty result means that the pass found
// nothing to focus, not that no pass ran: back() needs at least one recorded event, so call
// reconcileFocus first.
std::optional<QString> lastResolved(const StoreWindow& window)
{
    return window.diagnostics->all<KavrelloDiagEvent::ReconcileEnded>().back().resolvedTarget;
}

TEST(KavrelloStoreFocus, ReconciliationRulesInOrder)
{
    // a: an applicable preference wins over everything else.
    {
        StoreWindow window;
        window.workspaces().setEditorAreaVisible(true);
        // The preference goes straight into the workspace store, so applying it is left to
        // reconcileFocus. The editor is visible as well, so a broken rule a would show up as
        // "editor".
        window.workspaces().setActivePreferredFocus(Preferred::terminalPane(window.focusedPane()));
        window.store->reconcileFocus("test");
        EXPECT_EQ(lastResolved(window), "preferred");
    }
    // b: the editor shown beats the focused pane.
    {
        StoreWindow window;
        window.workspaces().setEditorAreaVisible(true);
        // A left-panel preference is one that rule a cannot apply, so the pass has to fall through
        // to the next rule.
        window.workspaces().setActivePreferredFocus(Preferred::leftPanel());
        window.store->reconcileFocus("test");
        // The workbench has no open tabs here, yet the visible editor is still chosen. This
        // differs from isFocusTargetAvailable, which wants a tab too, as the next test shows.
        EXPECT_EQ(lastResolved(window), "editor");
        EXPECT_EQ(window.focused(), KavrelloFocusTarget::editorPanel());
    }
    // c: the focused pane.
    {
        StoreWindow window;
        window.workspaces().setActivePreferredFocus(Preferred::leftPanel());
        window.store->reconcileFocus("test");
        // A terminal's label is the prefix followed by the first eight characters of the pane id,
        // so the test cuts the id the same way.
        EXPECT_EQ(lastResolved(window), "terminal:" + window.focusedPane().rawValue.left(8));
    }
    // d, e, f: with no workspace at all, the right panel, then the left panel, then nothing.
    {
        StoreWindow window;
        // From here on there is no active area. The window's active() and focusedPane()
        // dereference it, so this block must not call them.
        window.workspaces().resetToEmpty();
        window.workspaces().applyShellLayoutCommand(ShellLayoutCommand::SetLeftPanelVisible { true });
        window.workspaces().applyShellLayoutCommand(ShellLayoutCommand::SetRightPanelVisible { true });
        window.store->reconcileFocus("test");
        // Both panels are visible, which proves the order: the right one wins, and the left one is
        // reached after the right is hidden.
        EXPECT_EQ(lastResolved(window), "rightPanel");
        window.workspaces().applyShellLayoutCommand(ShellLayoutCommand::SetRightPanelVisible { false });
        window.store->reconcileFocus("test");
        EXPECT_EQ(lastResolved(window), "leftPanel");
        window.workspaces().applyShellLayoutCommand(ShellLayoutCommand::SetLeftPanelVisible { false });
        // Read before the pass, because a pass that resolves to nothing must still raise the
        // counter by one and record both its events. Those events then carry no workspace, while
        // the reason "test" is kept.
        const int before = window.store->diagReconcileCounter();
        window.store->reconcileFocus("test");
        EXPECT_EQ(lastResolved(window), std::nullopt);
        EXPECT_EQ(window.store->diagReconcileCounter(), before + 1);
        EXPECT_EQ(window.diagnostics->all<KavrelloDiagEvent::ReconcileBegan>().back(),
            (KavrelloDiagEvent::ReconcileBegan { std::nullopt, "test" }));
        EXPECT_EQ(window.diagnostics->all<KavrelloDiagEvent::ReconcileEnded>().back().workspaceID, std::nullopt);
    }
}

TEST(KavrelloStoreFocus, PreferencesAndAvailability)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    // A left-panel preference is never applied; a preferred pane that closed is not either.
    window.workspaces().setActivePreferredFocus(Preferred::leftPanel());
    // The result tells whether the preference was applied, so false lets a caller go on to other
    // targets.
    EXPECT_FALSE(store.applyPreferredFocus());
    // No pane in the window has this id, so the preference has nothing to focus.
    window.workspaces().setActivePreferredFocus(Preferred::terminalPane(TerminalPaneID("gone")));
    EXPECT_FALSE(store.applyPreferredFocus());
    // A right-panel preference shows the panel.
    window.workspaces().setActivePreferredFocus(Preferred::rightPanel());
    // Applying this preference also changes the layout, which is why the panel's visibility is
    // checked after the call.
    EXPECT_TRUE(store.applyPreferredFocus());
    EXPECT_TRUE(window.workspaces().shellLayout().rightPanel.isVisible);

    // Nothing in this test has opened the palette, so its target is not there to be focused.
    EXPECT_FALSE(store.isFocusTargetAvailable(KavrelloFocusTarget::commandPalette()));
    window.workspaces().setEditorAreaVisible(true);
    EXPECT_FALSE(store.isFocusTargetAvailable(KavrelloFocusTarget::editorPanel())) << "a visible editor without tabs";
    // The fake workbench answers hasOpenTabs from this flag. Visibility was set above, so this is
    // the second half of the condition.
    window.editor->workbench.openTabs = true;
    EXPECT_TRUE(store.isFocusTargetAvailable(KavrelloFocusTarget::editorPanel()));

    // The last preference this test set was the right panel, yet the answer is the focused pane:
    // do not expect this call to echo setActivePreferredFocus. An id that no area has gives an
    // empty result.
    EXPECT_EQ(store.preferredFocus(window.active().id), Preferred::terminalPane(window.focusedPane()));
    EXPECT_EQ(store.preferredFocus(QUuid::createUuid()), std::nullopt);
}

TEST(KavrelloStoreFocus, RevealClickAndAlertContext)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    // Both ids are taken before the second area is created. The new area becomes the active one,
    // and focusedPane() and active() would then answer for it.
    const TerminalPaneID firstPane = window.focusedPane();
    const QUuid firstArea = window.active().id;
    store.createWorkspaceArea();

    // A pane of an inactive area: its area is activated first.
    store.revealTerminalPane(firstPane);
    EXPECT_EQ(window.active().id, firstArea);
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(firstPane));
    // A pane no area holds: only the focus request.
    const auto requests = window.diagnostics->all<KavrelloDiagEvent::FocusRequest>().size();
    store.revealTerminalPane(TerminalPaneID("nowhere"));
    EXPECT_EQ(window.active().id, firstArea);
    EXPECT_EQ(window.diagnostics->all<KavrelloDiagEvent::FocusRequest>().size(), requests + 1);

    // Clicking the pane that already has focus leaves the layout alone.
    store.requestTerminalFocus(firstPane);
    // The revision is compared because it reveals a layout write even when the focused pane comes
    // out the same.
    const int revision = window.workspaces().terminalLayoutRevision();
    store.focusTerminalPaneFromClick(firstPane);
    EXPECT_EQ(window.workspaces().terminalLayoutRevision(), revision);
    // The split moves focus to the new pane, so the next click on firstPane is a real change.
    // Without it, the second click would be another one that leaves the layout alone.
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    store.focusTerminalPaneFromClick(firstPane);
    EXPECT_EQ(window.focusedPane(), firstPane);
    EXPECT_GT(window.workspaces().terminalLayoutRevision(), revision);

    // The workspace is named by its folder, as the window shows it, not by a title shown nowhere.
    const QString folder = QDir(window.home.path()).dirName();
    // The flag is true while firstPane has focus with nothing over it. Opening the palette turns
    // it false, and the folder name stays as it is.
    EXPECT_EQ(store.paneAlertContext(firstPane), (KavrelloStore::PaneAlertContext { folder, true }));
    store.perform(C::OpenCommandPalette {});
    EXPECT_EQ(store.paneAlertContext(firstPane), (KavrelloStore::PaneAlertContext { folder, false }))
        << "the palette is over the pane";
    EXPECT_EQ(store.paneAlertContext(TerminalPaneID("nowhere")), std::nullopt);
}

TEST(KavrelloStoreFocus, ClickMonitorFocusesThePaneWhoseViewWasPressed)
{
    // StoreWindow turns the installed click monitor off, so the test hands its events to
    // handleClickFocusEvent directly.
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID left = window.focusedPane();
    // Focus moves to the new pane here. That leaves the left one unfocused, so a press in it has
    // something to change.
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    const auto panes = window.active().terminalLayout.panes;
    // Locals are destroyed in reverse order, so "outside", a child of host, leaves it first. A
    // QWidget deletes the children it still has, and that must not happen to an object on the
    // stack.
    QWidget host;
    Marrowick::LocalProcessTerminalView* view = store.terminalProcesses().makeOrReuseTerminalView(panes[left]);
    view->setParent(&host);
    QWidget inner(view);
    QWidget outside(&host);

    // The same event, with the same position, is sent to both widgets. The outcomes differ, so it
    // is the receiving widget that selects the pane and not the coordinates.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_FALSE(store.handleClickFocusEvent(&outside, &press)) << "every click goes on";
    EXPECT_NE(window.focusedPane(), left);
    // The press lands on a child of the terminal view, so the store has to match the view as an
    // ancestor of the widget. The result stays false even when focus moves, and the widget still
    // gets its click.
    EXPECT_FALSE(store.handleClickFocusEvent(&inner, &press));
    EXPECT_EQ(window.focusedPane(), left) << "a press inside the pane's view focuses it";
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(left));
    store.terminalProcesses().pruneTerminals({});
}

TEST(KavrelloStoreFocus, ResizeSurfaces)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID a = window.focusedPane();
    // A | (B over C): resizing in C moves the inner horizontal split up and down, the outer
    // vertical one sideways.
    store.perform(C::SplitTerminal { TerminalSplitAxis::vertical });
    const TerminalPaneID b = window.focusedPane();
    store.perform(C::SplitTerminal { TerminalSplitAxis::horizontal });
    const TerminalPaneID c = window.focusedPane();
    // A split's ratio is stored under a key made of its axis and the pane ids on both sides: a bar
    // parts the sides, and commas join the panes within one. The outer split reads
    // "vertical:A|B,C". Closing or adding a pane on either side therefore gives another key.
    const QString inner = "horizontal:" + b.rawValue + "|" + c.rawValue;
    const QString outer = "vertical:" + a.rawValue + "|" + b.rawValue + "," + c.rawValue;

    store.resizeFocusedSurface(KavrelloResizeDirection::down);
    // The expected values fit an even 0.5 moved by 0.06. Down and right raise the ratio, so the
    // divider moves in the direction named, even if the focused pane gets smaller: here B grows
    // and C shrinks.
    EXPECT_DOUBLE_EQ(window.workspaces().terminalSplitRatio(inner), 0.56);
    store.resizeFocusedSurface(KavrelloResizeDirection::right);
    EXPECT_DOUBLE_EQ(window.workspaces().terminalSplitRatio(outer), 0.56);
    // Starting from 0.56, four steps reach 0.80 and the fifth would give 0.86, which is held at
    // 0.85. The other five must leave it there.
    for (int i = 0; i < 10; ++i)
        store.resizeFocusedSurface(KavrelloResizeDirection::right);
    EXPECT_DOUBLE_EQ(window.workspaces().terminalSplitRatio(outer), 0.85) << "never above 0.85";

    // In A, up finds no horizontal split: nothing changes.
    store.requestTerminalFocus(a);
    // The whole map is kept, not one entry, so a change to any stored split would fail the
    // comparison.
    const auto ratios = window.workspaces().terminalSplitRatios();
    store.resizeFocusedSurface(KavrelloResizeDirection::up);
    EXPECT_EQ(window.workspaces().terminalSplitRatios(), ratios);

    // With the editor shown, sideways moves the editor/terminal ratio.
    window.workspaces().setEditorAreaVisible(true);
    // A still has the outer vertical split beside it, but the editor boundary takes the sideways
    // resize first: 0.5 less 0.06 is 0.44.
    store.resizeFocusedSurface(KavrelloResizeDirection::left);
    EXPECT_DOUBLE_EQ(window.active().mainEditorTerminalSplitRatio, 0.44);
    EXPECT_EQ(window.active().preferredFocus, Preferred::terminalPane(a));

    // A hidden left panel is shown first, then widened by 32.
    store.perform(C::FocusTarget { KavrelloFocusTarget::leftPanel() });
    // The width is read before the resize, so showing the panel and widening it can both be
    // checked after a single call.
    const double width = window.workspaces().shellLayout().leftPanel.width;
    store.resizeFocusedSurface(KavrelloResizeDirection::right);
    EXPECT_TRUE(window.workspaces().shellLayout().leftPanel.isVisible);
    EXPECT_DOUBLE_EQ(window.workspaces().shellLayout().leftPanel.width, width + 32);
    // The right panel grows leftwards and becomes the preference.
    store.perform(C::FocusTarget { KavrelloFocusTarget::rightPanel() });
    const double right = window.workspaces().shellLayout().rightPanel.width;
    store.resizeFocusedSurface(KavrelloResizeDirection::left);
    EXPECT_DOUBLE_EQ(window.workspaces().shellLayout().rightPanel.width, right + 32);
    EXPECT_EQ(window.active().preferredFocus, Preferred::rightPanel());
}

TEST(KavrelloStoreFocus, PanelsHiddenWhileFocusedGiveFocusBack)
{
    StoreWindow window;
    KavrelloStore& store = *window.store;
    const TerminalPaneID pane = window.focusedPane();
    // These commands toggle, so their order matters: the first shows the panel, the second hides
    // it while it holds focus. The pane focused before must then get focus back.
    store.perform(C::Shell { ShellLayoutCommand::ToggleRightPanel {} });
    store.perform(C::FocusTarget { KavrelloFocusTarget::rightPanel() });
    store.perform(C::Shell { ShellLayoutCommand::ToggleRightPanel {} });
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(pane));

    // Hiding it while a terminal has focus only rebuilds the map.
    store.perform(C::Shell { ShellLayoutCommand::ToggleRightPanel {} });
    store.rebuildFocusNavigationMap();
    // With the right panel shown the map has two pages. After it is hidden there is one, and the
    // test reads that without asking for a rebuild itself.
    EXPECT_EQ(window.coordinator->navigationMap().pages.size(), 2u);
    store.perform(C::Shell { ShellLayoutCommand::ToggleRightPanel {} });
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(pane));
    EXPECT_EQ(window.coordinator->navigationMap().pages.size(), 1u);

    // Moving left from the left-most page shows the left panel and focuses it.
    store.moveFocusHighLevelHorizontal(KavrelloFocusDirection::left);
    EXPECT_TRUE(window.workspaces().shellLayout().leftPanel.isVisible);
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::leftPanel());
    // Moving right undoes the step: the left panel is now a page of its own, and the terminal
    // follows it.
    store.moveFocusHighLevelHorizontal(KavrelloFocusDirection::right);
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(pane));
}

TEST(KavrelloStoreFocus, HidingTheEditorRestoresFocusTwice)
{
    StoreWindow window;
    const TerminalPaneID pane = window.focusedPane();
    window.editor->workbench.openTabs = true;
    // The setter changes this window's area, so it is the way the editor store reaches back into
    // the workspace. The open tab set above makes the editor a target that can take focus.
    window.editor->hooks().editorVisibilitySetter(window.active().id, true);
    window.store->perform(C::FocusTarget { KavrelloFocusTarget::editorPanel() });
    window.editor->hooks().editorVisibilitySetter(window.active().id, false);
    EXPECT_FALSE(window.active().isEditorAreaVisible);
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(pane)) << "at once";
    // Something takes focus between the two steps: the second step gives it back.
    window.coordinator->requestFocus(KavrelloFocusTarget::editorPanel());
    // Runs the step that was posted when the editor was hidden. Without this call focus would stay
    // on the editor target requested just above.
    Testing::drainPostedEvents();
    EXPECT_EQ(window.focused(), KavrelloFocusTarget::terminalPane(pane)) << "and on the next turn";
}

TEST(KavrelloStoreFocus, CaretRetriesOnceAfterSixtyMilliseconds)
{
    StoreWindow window;
    // There is no active tab, so the store can focus just the group for now and tries again later
    // for a tab that may have appeared.
    window.store->activateEditorCaret(false);
    EXPECT_EQ(window.editor->workbench.calls, QStringList { "focusGroup" });
    // Advancing by 59 and then by 1 pins the delay exactly: one call before the sixtieth
    // millisecond, two when it is reached.
    window.timers->advance(59);
    EXPECT_EQ(window.editor->workbench.calls.size(), 1);
    window.timers->advance(1);
    EXPECT_EQ(window.editor->workbench.calls, (QStringList { "focusGroup", "focusGroup" }));
    window.timers->advance(1000);
    EXPECT_EQ(window.editor->workbench.calls.size(), 2) << "a retry that finds no tab stops";

    // With an active tab the caret goes straight to the editor. The earlier calls are still in the
    // list, so the last one is compared.
    window.editor->workbench.activeTab = true;
    window.store->activateEditorCaret(false);
    EXPECT_EQ(window.editor->workbench.calls.last(), "focusActiveEditor");
}

} // namespace
} // namespace Kavrello
