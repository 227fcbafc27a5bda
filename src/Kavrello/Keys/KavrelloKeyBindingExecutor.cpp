/*
 * Resolves a key press against the binding table for the region that holds focus, then either
 * queues the bound command on the bus or carries the panel action out on the stores before
 * returning. The region comes from the focus coordinator and, for the right panel, from the panel
 * model's selected tab. Weakly held objects are locked again in each call that needs them, and the
 * local lock keeps them alive until that call ends. A false result from the handling methods
 * leaves the press unhandled.
 */
#include "Kavrello/Keys/KavrelloKeyBindingExecutor.h"

#include "Kavrello/Keys/KavrelloKeyBinding.h"
#include "Kavrello/Keys/TextEntryFocus.h"

namespace Kavrello {

namespace {

using Context = KavrelloKeyContext;
using P = KavrelloPanelAction;
using WorkspacePanelDomain::WorkspacePanelItemKind;
using WorkspacePanelDomain::WorkspacePanelTab;

// Covers the left workspace panel and the right panel's tabs; in a terminal, the editor or the
// palette, handle() looks the press up without checking for a text field.
bool isPanelContext(Context context)
{
    return KavrelloKeyBinding::panelContexts.contains(context);
}

} // namespace

// commandBus must not be null, because dispatch() calls straight through it. toastCenter may be
// null, which confirmExplorerDelete() tests for.
KavrelloKeyBindingExecutor::KavrelloKeyBindingExecutor(std::weak_ptr<KavrelloStoreInterface> store,
    QPointer<KavrelloFocusCoordinator> focusCoordinator, std::weak_ptr<KavrelloWorkspacePanelModelInterface> workspacePanelModel,
    std::shared_ptr<KavrelloCommandBus> commandBus, std::shared_ptr<KavrelloToastCenterInterface> toastCenter)
    : store_(std::move(store))
    , focusCoordinator_(std::move(focusCoordinator))
    , workspacePanelModel_(std::move(workspacePanelModel))
    , commandBus_(std::move(commandBus))
    , toastCenter_(std::move(toastCenter))
{
}

// The focused target's kind settles the context except for the right panel, where the selected tab
// decides. Without a coordinator, a target or (for the right panel) a live model the result is
// none, in which only rows that list none or have no context list can match.
KavrelloKeyContext KavrelloKeyBindingExecutor::currentContext() const
{
    if (!focusCoordinator_)
        return Context::none;
    const std::optional<KavrelloFocusTarget>& target = focusCoordinator_->focusedTarget();
    if (!target)
        return Context::none;
    switch (target->kind()) {
    case KavrelloFocusTarget::Kind::leftPanel:
        return Context::workspaceTabs;
    case KavrelloFocusTarget::Kind::editorPanel:
        return Context::editor;
    case KavrelloFocusTarget::Kind::commandPalette:
        return Context::commandPalette;
    case KavrelloFocusTarget::Kind::terminalPane:
        return Context::terminal;
    // Leaves the switch instead of returning, because this kind doesn't tell which tab is shown.
    case KavrelloFocusTarget::Kind::rightPanel:
        break;
    }
    const auto model = workspacePanelModel_.lock();
    if (!model)
        return Context::none;
    switch (model->selectedTab()) {
    case WorkspacePanelTab::files:
        return Context::explorer;
    case WorkspacePanelTab::search:
        return Context::search;
    case WorkspacePanelTab::sourceControl:
        return Context::sourceControl;
    case WorkspacePanelTab::worktrees:
        return Context::worktrees;
    }
    return Context::none;
}

bool KavrelloKeyBindingExecutor::handle(const KavrelloKeyPress& press)
{
    // Read once, so the text-field check, the table lookup and the panel action all work on the
    // same region.
    const Context context = currentContext();
    // Typing in a panel's search or name field is never a shortcut.
    if (isPanelContext(context) && textEntryHasFocus())
        return false;
    const std::optional<KavrelloBoundAction> action = KavrelloKeyBinding::actionFor(press, context);
    if (!action)
        return false;
    // A panel action can still decline, as a rename with nothing selected does, and the press then
    // counts as unhandled. A command counts as handled as soon as it is queued.
    if (const KavrelloPanelAction* panelAction = action->panelAction())
        return perform(*panelAction, context);
    dispatch(*action->command());
    return true;
}

void KavrelloKeyBindingExecutor::dispatch(KavrelloCommand command)
{
    // Handled on a later turn of the event loop; the result is not waited for.
    commandBus_->dispatch(std::move(command));
}

// The model is locked before the action is looked at, so even the workspace-area actions need a
// live panel model. The context matters only to the selection, horizontal and accept actions,
// which return false where they have no target.
bool KavrelloKeyBindingExecutor::perform(KavrelloPanelAction action, KavrelloKeyContext context)
{
    const auto model = workspacePanelModel_.lock();
    if (!model)
        return false;
    FileTreePanelStoreInterface& tree = model->fileTreeStore();
    switch (action) {
    case P::workspaceAreaUp:
        focusWorkspaceArea(-1);
        return true;
    case P::workspaceAreaDown:
        focusWorkspaceArea(1);
        return true;
    case P::focusActiveCenter:
        focusActiveCenter();
        return true;
    case P::explorerNewFile:
        tree.beginNewFile(std::nullopt);
        return true;
    case P::explorerNewFolder:
        tree.beginNewFolder(std::nullopt);
        return true;
    // The rename call names no item, so the selection is checked first.
    case P::explorerRename:
        if (tree.selectedIDs().isEmpty())
            return false;
        tree.beginRename(std::nullopt);
        return true;
    case P::explorerTrash:
        // Deleting from disk is asked first, whatever key led here.
        return confirmExplorerDelete(model);
    case P::explorerRevealInFinder:
    case P::explorerCopyPath: {
        // Only the first selected item is used: with three selected, one is revealed or one path
        // is copied.
        const QList<WorkspacePanelItemID> selected = tree.selectedIDs();
        if (selected.isEmpty())
            return false;
        if (action == P::explorerRevealInFinder)
            tree.revealItem(selected.first());
        else
            tree.copyPath(selected.first());
        return true;
    }
    case P::selectionUp:
    case P::selectionDown: {
        const int step = action == P::selectionUp ? -1 : 1;
        // Each list moves its own selection, so the context picks the store that receives the
        // step.
        switch (context) {
        case Context::explorer:
            tree.moveSelection(step);
            return true;
        case Context::search:
            model->searchStore().moveSelection(step);
            return true;
        case Context::sourceControl:
            model->gitStore().moveSelection(step);
            return true;
        case Context::worktrees:
            model->worktreeStore().moveSelection(step);
            return true;
        default:
            return false;
        }
    }
    case P::horizontalLeft:
    case P::horizontalRight: {
        // Right expands and left collapses. Search has no case below, so both keys stay unhandled
        // there.
        const bool expand = action == P::horizontalRight;
        switch (context) {
        case Context::explorer:
            tree.expandOrCollapseSelection(expand);
            return true;
        case Context::sourceControl:
            model->gitStore().setSelectedGroupExpanded(expand);
            return true;
        case Context::worktrees:
            model->worktreeStore().expandOrCollapseSelection(expand);
            return true;
        default:
            return false;
        }
    }
    // The stores report nothing back here, so the press counts as handled even if the list had no
    // selection to open.
    case P::accept:
        switch (context) {
        case Context::explorer:
            tree.activateSelection();
            return true;
        case Context::search:
            model->searchStore().openSelectedResult();
            return true;
        case Context::sourceControl:
            model->gitStore().openSelectedResourceDiff();
            return true;
        case Context::worktrees:
            model->worktreeStore().activateSelection();
            return true;
        default:
            return false;
        }
    case P::delete_:
        return confirmExplorerDelete(model);
    case P::cancelInlineEdit:
        tree.cancelInlineEdit();
        return true;
    }
    // Each case above returns, so only a value without a case gets here.
    return false;
}

// Counts from the active area, or from the first one when none is active; an active ID that isn't
// in the list is also treated as index 0.
void KavrelloKeyBindingExecutor::focusWorkspaceArea(int offset)
{
    const auto store = store_.lock();
    if (!store)
        return;
    KavrelloWorkspaceStoreInterface* workspaces = store->workspaceStore();
    if (workspaces == nullptr)
        return;
    const QList<QUuid> areas = workspaces->workspaceAreaIDs();
    if (areas.isEmpty())
        return;
    const QUuid reference = workspaces->activeWorkspaceAreaID().value_or(areas.first());
    const qsizetype found = areas.indexOf(reference);
    const qsizetype index = found < 0 ? 0 : found;
    const qsizetype count = areas.size();
    // In C++ the remainder keeps the sign of the dividend, so count is added before the second
    // one. With three areas, index 0 and offset -1 give (-1 + 3) % 3 = 2, the last area; index 2
    // and offset 1 give 0. The empty list must be turned away first, since a remainder by zero is
    // undefined.
    const QUuid target = areas[((index + offset) % count + count) % count];
    // The restorable focus is recorded before the area is activated, so it is already in place
    // when activation and the reconcile after it run.
    if (const auto focus = store->restorableFocus(target))
        workspaces->setPreferredFocus(*focus, target);
    store->activateWorkspaceArea(target);
    store->reconcileFocus(QStringLiteral("focusWorkspaceArea"));
}

// A missing store, layout or focused pane leaves the pane empty, which selects the editor panel,
// so a command is dispatched in either case.
void KavrelloKeyBindingExecutor::focusActiveCenter()
{
    std::optional<TerminalPaneID> pane;
    if (const auto store = store_.lock()) {
        if (KavrelloWorkspaceStoreInterface* workspaces = store->workspaceStore()) {
            if (const auto layout = workspaces->activeWorkspaceAreaTerminalLayout())
                pane = layout->focusedPaneID;
        }
    }
    dispatch(KavrelloCommand::FocusTarget { pane ? KavrelloFocusTarget::terminalPane(*pane) : KavrelloFocusTarget::editorPanel() });
}

// Returns true once there is a selection, before the user has answered. Without a toast center
// nothing is deleted, but the key still counts as handled.
bool KavrelloKeyBindingExecutor::confirmExplorerDelete(const std::shared_ptr<KavrelloWorkspacePanelModelInterface>& model)
{
    FileTreePanelStoreInterface& tree = model->fileTreeStore();
    const QList<WorkspacePanelItemID> selected = tree.selectedIDs();
    if (selected.isEmpty())
        return false;
    QString title;
    // A single item is named with its kind, as in "Delete folder “src”?", while four items give
    // "Delete 4 items?".
    if (selected.size() == 1) {
        const std::optional<FileTreePanelStoreInterface::Item> item = tree.selectedItem();
        const bool folder = item && item->kind == WorkspacePanelItemKind::folder;
        title = QStringLiteral("Delete %1 \u201c%2\u201d?")
                    .arg(folder ? QStringLiteral("folder") : QStringLiteral("file"),
                        item ? item->name : QStringLiteral("selected items"));
    } else {
        title = QStringLiteral("Delete %1 items?").arg(selected.size());
    }
    if (toastCenter_) {
        // Deletes what the title named, whatever is selected by the time the user confirms; the
        // model stays alive until then.
        toastCenter_->confirmDestructive(title, [model, selected] { model->fileTreeStore().deleteItems(selected); });
        toastCenter_->reportToastState(QStringLiteral("confirmDelete:%1").arg(selected.size()));
    }
    return true;
}

// Hands over the raw Qt event, not a normalized press. The pane comes from the active area's
// layout, and the terminal side's answer decides whether the key was taken.
bool KavrelloKeyBindingExecutor::handleTerminalSpecialKey(const QKeyEvent& event)
{
    if (currentContext() != Context::terminal)
        return false;
    // Keeps typing in a text field away from the terminal while the coordinator still names a
    // terminal pane.
    if (textEntryHasFocus())
        return false;
    const auto store = store_.lock();
    if (!store)
        return false;
    KavrelloWorkspaceStoreInterface* workspaces = store->workspaceStore();
    TerminalProcessesInterface* terminals = store->terminalProcesses();
    if (workspaces == nullptr || terminals == nullptr)
        return false;
    const auto layout = workspaces->activeWorkspaceAreaTerminalLayout();
    if (!layout || !layout->focusedPaneID)
        return false;
    return terminals->handleSpecialKey(event, *layout->focusedPaneID);
}

// False when the store or its workspace store is absent.
bool KavrelloKeyBindingExecutor::isWorkspaceSwitcherShown() const
{
    const auto store = store_.lock();
    const KavrelloWorkspaceStoreInterface* workspaces = store ? store->workspaceStore() : nullptr;
    return workspaces != nullptr && workspaces->isWorkspaceSwitcherShown();
}

// False once the store is gone.
bool KavrelloKeyBindingExecutor::isShortcutsCheatSheetPresented() const
{
    const auto store = store_.lock();
    return store && store->isShortcutsCheatSheetPresented();
}

} // namespace Kavrello
