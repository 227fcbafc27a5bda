// The key-binding executor on fakes: contexts, panel actions, workspace stepping, the centre,
// delete confirmation and the terminal's special keys.
#include "Kavrello/Keys/KavrelloKeyBindingExecutor.h"
#include "KeysTestSupport.h"

#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;
using P = KavrelloPanelAction;
using Context = KavrelloKeyContext;
using Tab = WorkspacePanelDomain::WorkspacePanelTab;
using WorkspacePanelDomain::WorkspacePanelItemKind;

// Feeds hand-made key presses and panel actions to the key-binding executor and checks what
// reaches the fakes around it. A KeyPath bundles the executor with a store, a focus coordinator, a
// panel model and toasts, which record calls as strings. The usual path is to set focus, from
// which the executor derives its context, then call handle, which looks the press up and runs its
// action, or perform, which skips the lookup. Commands travel over the bus and are read with
// dispatched(), while panel actions and confirmations are recorded at once. Some tests drop a fake
// midway, since the executor must outlive its collaborators.
KavrelloKeyPress key(Qt::KeyboardModifiers modifiers, int qtKey, char32_t character = 0)
{
    KavrelloKeyPress press;
    press.key = qtKey;
    press.modifiers = modifiers;
    press.character = press.baseCharacter = character;
    return press;
}

TEST(KavrelloKeyBindingExecutor, ContextFollowsTheFocusedTargetAndTab)
{
    // Until something is focused the context is none, the starting point for the rows that follow.
    KeyPath path;
    EXPECT_EQ(path.executor->currentContext(), Context::none);
    struct Case {
        Target target;
        Tab tab;
        Context context;
    };
    // The tab counts only for the right panel: the first three rows all carry the files tab and
    // still give three different contexts.
    const Case cases[] = {
        { Target::leftPanel(), Tab::files, Context::workspaceTabs },
        { Target::editorPanel(), Tab::files, Context::editor },
        { Target::terminalPane(TerminalPaneID("A")), Tab::files, Context::terminal },
        { Target::rightPanel(), Tab::files, Context::explorer },
        { Target::rightPanel(), Tab::search, Context::search },
        { Target::rightPanel(), Tab::sourceControl, Context::sourceControl },
        { Target::rightPanel(), Tab::worktrees, Context::worktrees },
    };
    // One path serves all rows, so a context remembered from the row before would fail here; it
    // has to be worked out from the present tab and target.
    for (const Case& c : cases) {
        path.panels->tab = c.tab;
        path.focus(c.target);
        EXPECT_EQ(path.executor->currentContext(), c.context) << text(c.target.description());
    }
    // The last row left the right panel focused on the worktrees tab, so this shows that an open
    // palette outranks the focused panel.
    path.coordinator->paletteWillOpen(std::nullopt);
    EXPECT_EQ(path.executor->currentContext(), Context::commandPalette);

    // A panel model that is gone leaves the right panel without a context.
    path.coordinator->paletteDidClose();
    // Letting go of this reference has to end the model for the executor too, so the executor
    // cannot hold a strong one of its own.
    path.panels.reset();
    EXPECT_EQ(path.executor->currentContext(), Context::none);
    // The executor's constructor takes the coordinator as a raw pointer, yet the executor must
    // notice that it is gone and answer none.
    path.coordinator.reset();
    EXPECT_EQ(path.executor->currentContext(), Context::none);
}

TEST(KavrelloKeyBindingExecutor, ACommandBindingIsHandledBeforeItsCommandRuns)
{
    KeyPath path;
    path.focus(Target::editorPanel());
    EXPECT_TRUE(path.executor->handle(key(Qt::ControlModifier, Qt::Key_S, U's')));
    // The command must not have arrived when handle returns. Reading sent before dispatched()
    // matters, because the command shows up only in the latter.
    EXPECT_TRUE(path.sent->empty());
    EXPECT_EQ(path.dispatched(), std::vector<std::string> { "saveActiveDocument" });
    // Ctrl+J has no row in the editor context, so handle returns false and the key is left to the
    // focused widget.
    EXPECT_FALSE(path.executor->handle(key(Qt::ControlModifier, Qt::Key_J, U'j')));

    // With no handler on the bus yet, a bound command is still taken.
    KavrelloKeyBindingExecutor executor(path.store, path.coordinator.get(), path.panels, KavrelloCommandBus::create(), path.toasts);
    EXPECT_TRUE(executor.handle(key(Qt::ControlModifier, Qt::Key_S, U's')));
}

// perform is called directly, so actions that no key binds, such as explorerTrash and
// cancelInlineEdit, are covered too.
TEST(KavrelloKeyBindingExecutor, PanelActionsReachTheStoreOfTheContext)
{
    // The result says whether the action was taken. The calls are compared as a whole list, so a
    // row expecting false with no calls also proves that no panel was touched.
    struct Case {
        P action;
        Context context;
        bool result;
        Calls calls;
    };
    // Up moves by -1 and down by 1 in whichever list the context names. The workspace tabs refuse
    // selectionUp and accept, and search has nothing to collapse, so those rows give false.
    const Case cases[] = {
        { P::explorerNewFile, Context::explorer, true, { "newFile" } },
        { P::explorerNewFolder, Context::explorer, true, { "newFolder" } },
        { P::explorerRename, Context::explorer, true, { "rename" } },
        // Asks first (the toast); nothing reaches the tree until confirmed.
        { P::explorerTrash, Context::explorer, true, {} },
        { P::explorerRevealInFinder, Context::explorer, true, { "reveal root/a" } },
        { P::explorerCopyPath, Context::explorer, true, { "copyPath root/a" } },
        { P::cancelInlineEdit, Context::explorer, true, { "cancelInlineEdit" } },
        { P::selectionUp, Context::explorer, true, { "tree move -1" } },
        { P::selectionDown, Context::search, true, { "search move 1" } },
        { P::selectionDown, Context::sourceControl, true, { "git move 1" } },
        { P::selectionUp, Context::worktrees, true, { "worktrees move -1" } },
        { P::selectionUp, Context::workspaceTabs, false, {} },
        { P::horizontalLeft, Context::explorer, true, { "tree collapse" } },
        { P::horizontalRight, Context::sourceControl, true, { "git expand" } },
        { P::horizontalRight, Context::worktrees, true, { "worktrees expand" } },
        { P::horizontalLeft, Context::search, false, {} },
        { P::accept, Context::explorer, true, { "tree activate" } },
        { P::accept, Context::search, true, { "search open" } },
        { P::accept, Context::sourceControl, true, { "git diff" } },
        { P::accept, Context::worktrees, true, { "worktrees activate" } },
        { P::accept, Context::workspaceTabs, false, {} },
    };
    for (const Case& c : cases) {
        KeyPath path;
        // A selection is set for every row because rename, trash, reveal and copy path refuse to
        // act without one.
        path.panels->tree.selection = { WorkspacePanelItemID { QStringLiteral("root/a") } };
        EXPECT_EQ(path.executor->perform(c.action, c.context), c.result) << text(caseName(c.action));
        EXPECT_EQ(path.panels->calls, c.calls) << text(caseName(c.action));
    }
}

TEST(KavrelloKeyBindingExecutor, SelectionActionsWithoutASelectionLetTheKeyThrough)
{
    KeyPath path;
    // The tree starts with no selection. A false result lets the key go on to the focused widget
    // instead of being swallowed for nothing.
    for (P action : { P::explorerRename, P::explorerRevealInFinder, P::explorerCopyPath, P::explorerTrash, P::delete_ })
        EXPECT_FALSE(path.executor->perform(action, Context::explorer)) << text(caseName(action));
    EXPECT_TRUE(path.panels->calls.empty());
    // Trash and delete normally ask through a toast, so the toasts must stay silent too: there is
    // nothing to name in the question.
    EXPECT_TRUE(path.toasts->calls.empty());

    // With the panel model gone there is no tree to act on, so perform returns false rather than
    // claiming the key.
    path.panels.reset();
    EXPECT_FALSE(path.executor->perform(P::explorerNewFile, Context::explorer));
}

TEST(KavrelloKeyBindingExecutor, StepsThroughWorkspaceAreasWrapping)
{
    // The index points into the three areas made below; -1 stands for an active id that is not
    // among them.
    struct Case {
        int activeIndex;
        int offset;
        Calls calls;
    };
    // With three areas, index 0 and offset -1 wrap to 2, and index 2 and offset 1 wrap to 0. The
    // lists are compared in order, so the area must be activated before focus is reconciled. The
    // last row counts from 0 and so ends at area2, like the first.
    const Case cases[] = {
        { 0, -1, { "activate area2", "reconcile focusWorkspaceArea" } },
        { 0, 1, { "activate area1", "reconcile focusWorkspaceArea" } },
        { 2, 1, { "prefer editor for area0", "activate area0", "reconcile focusWorkspaceArea" } },
        // An active id that is not in the list counts as the first area.
        { -1, -1, { "activate area2", "reconcile focusWorkspaceArea" } },
    };
    for (const Case& c : cases) {
        KeyPath path;
        path.store->areas = { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid() };
        path.store->active = c.activeIndex >= 0 ? path.store->areas[c.activeIndex] : QUuid::createUuid();
        path.executor->focusWorkspaceArea(c.offset);
        EXPECT_EQ(path.store->calls, c.calls) << c.activeIndex << " " << c.offset;
    }
    // One area: re-activated, and focus still reconciled.
    KeyPath single;
    single.store->areas = { QUuid::createUuid() };
    single.store->active = single.store->areas[0];
    single.focus(Target::leftPanel());
    // This goes through handle, so it also covers the binding of Up in the workspace tabs. With
    // one area, stepping by -1 wraps from 0 back to 0.
    EXPECT_TRUE(single.executor->handle(key({}, Qt::Key_Up)));
    EXPECT_EQ(single.store->calls,
        (Calls { "prefer editor for area0", "activate area0", "reconcile focusWorkspaceArea" }));
}

TEST(KavrelloKeyBindingExecutor, TheCentreIsTheFocusedPaneElseTheEditor)
{
    KeyPath path;
    // The calls build up: first before an active area is set, then with an area but no focused
    // pane, then with pane P7. Only the last has a terminal to go to.
    path.executor->focusActiveCenter();
    path.store->active = QUuid::createUuid();
    path.executor->focusActiveCenter();
    path.store->focusedPane = TerminalPaneID("P7");
    path.executor->focusActiveCenter();
    EXPECT_EQ(path.dispatched(),
        (std::vector<std::string> { "focusTarget(editorPanel)", "focusTarget(editorPanel)", "focusTarget(terminalPane(P7))" }));
}

TEST(KavrelloKeyBindingExecutor, DeleteAsksAndDeletesWhatItNamed)
{
    struct Case {
        QList<WorkspacePanelItemID> selection;
        std::optional<FileTreePanelStoreInterface::Item> item;
        const char* title;
    };
    const WorkspacePanelItemID a { QStringLiteral("root/a.txt") };
    const WorkspacePanelItemID b { QStringLiteral("root/b") };
    // One item with a record in the tree is named by kind and name. Without a record the title
    // falls back to a file called "selected items", and several items are only counted, so three
    // give "Delete 3 items?".
    const Case cases[] = {
        { { a }, FileTreePanelStoreInterface::Item { a, QStringLiteral("a.txt"), WorkspacePanelItemKind::file },
            "Delete file \u201ca.txt\u201d?" },
        { { b }, FileTreePanelStoreInterface::Item { b, QStringLiteral("src"), WorkspacePanelItemKind::folder },
            "Delete folder \u201csrc\u201d?" },
        { { b }, std::nullopt, "Delete file \u201cselected items\u201d?" },
        { { a, b, WorkspacePanelItemID { QStringLiteral("root/c") } }, std::nullopt, "Delete 3 items?" },
    };
    for (const Case& c : cases) {
        KeyPath path;
        path.panels->tree.selection = c.selection;
        path.panels->tree.item = c.item;
        path.focus(Target::rightPanel());
        EXPECT_TRUE(path.executor->handle(key({}, Qt::Key_Delete)));
        // The number after confirmDelete is the size of the selection, so the three-item row
        // reports confirmDelete:3.
        EXPECT_EQ(path.toasts->calls,
            (Calls { std::string("confirm ") + c.title, "report confirmDelete:" + std::to_string(c.selection.size()) }));
        EXPECT_TRUE(path.panels->calls.empty()) << "nothing is deleted before confirming";
    }

    // The selection changes while the confirmation is up: confirming deletes what it named.
    KeyPath path;
    path.panels->tree.selection = { a };
    path.focus(Target::rightPanel());
    ASSERT_TRUE(path.executor->handle(key({}, Qt::Key_Backspace)));
    // The question named a, so from here on b must not be touched, even though it is what the tree
    // now has selected.
    path.panels->tree.selection = { b };
    std::weak_ptr<FakePanelModel> model = path.panels;
    // This raw pointer outlives path.panels and is valid only while the pending confirmation holds
    // the model. That is why the check below is an ASSERT: it stops the test before the pointer is
    // read.
    Calls* calls = &path.panels->calls;
    path.panels.reset();
    ASSERT_FALSE(model.expired()) << "the confirmation keeps the tree alive";
    path.toasts->pendingConfirm();
    EXPECT_EQ(*calls, Calls { "delete root/a.txt" });
}

TEST(KavrelloKeyBindingExecutor, TypingInAPanelFieldIsNeverAShortcut)
{
    KeyPath path;
    path.panels->tree.selection = { WorkspacePanelItemID { QStringLiteral("root/a") } };
    // A real window and field are needed because the executor looks at Qt's focus widget as well
    // as at the coordinator's target.
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return QApplication::focusWidget() == field; }));

    // Up and Escape are bound in the explorer and a selection exists, so only the focused field
    // can explain these refusals.
    path.focus(Target::rightPanel());
    EXPECT_FALSE(path.executor->handle(key({}, Qt::Key_Up)));
    EXPECT_FALSE(path.executor->handle(key({}, Qt::Key_Escape)));
    EXPECT_FALSE(path.executor->handle(key({}, Qt::Key_Return)));
    EXPECT_TRUE(path.panels->calls.empty());
    // Outside the panels the table still applies: Ctrl+S in the editor saves.
    path.focus(Target::editorPanel());
    // The field still has Qt's focus here; what changed is the target, so the rule for typing is
    // limited to the panels.
    EXPECT_TRUE(path.executor->handle(key(Qt::ControlModifier, Qt::Key_S, U's')));

    // A field with focus inside a terminal-focused window keeps its Alt+Backspace.
    path.store->active = QUuid::createUuid();
    path.store->focusedPane = TerminalPaneID("P1");
    path.focus(Target::terminalPane(TerminalPaneID("P1")));
    const QKeyEvent altBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_FALSE(path.executor->handleTerminalSpecialKey(altBackspace));
    // Focus has to leave the field for the same event to reach pane P1. The single recorded call
    // below proves that the first attempt never got there.
    field->clearFocus();
    window.setFocus();
    EXPECT_TRUE(path.executor->handleTerminalSpecialKey(altBackspace));
    EXPECT_EQ(path.store->calls, Calls { "specialKey " + std::to_string(Qt::Key_Backspace) + " P1" });
}

TEST(KavrelloKeyBindingExecutor, SpecialKeysOnlyForTheFocusedPaneOfATerminal)
{
    KeyPath path;
    const QKeyEvent altBackspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::AltModifier);
    path.store->active = QUuid::createUuid();
    path.focus(Target::editorPanel());
    // The obstacles are lifted one at a time: first the wrong target, then a terminal target
    // without a focused pane, then a pane that does not consume the key.
    EXPECT_FALSE(path.executor->handleTerminalSpecialKey(altBackspace));
    path.focus(Target::terminalPane(TerminalPaneID("P1")));
    // The active area has no focused pane.
    EXPECT_FALSE(path.executor->handleTerminalSpecialKey(altBackspace));
    EXPECT_TRUE(path.store->calls.empty());
    path.store->focusedPane = TerminalPaneID("P1");
    path.store->terminals.consumes = false;
    EXPECT_FALSE(path.executor->handleTerminalSpecialKey(altBackspace));
    // The terminal was asked exactly once and declined, so false here means the key was offered
    // and not used, unlike the earlier refusals, which recorded no call.
    EXPECT_EQ(path.store->calls.size(), 1u);

    // With the store gone, both the special key and the cheat sheet query must answer false
    // instead of reaching through it.
    path.store.reset();
    EXPECT_FALSE(path.executor->handleTerminalSpecialKey(altBackspace));
    EXPECT_FALSE(path.executor->isShortcutsCheatSheetPresented());
}

} // namespace
} // namespace Kavrello
