/*
 * Keeps the state of a file tree and turns user actions into new states and commands. An action
 * asks the tree service for the next state and hands it to setState, which emits stateChanged if
 * anything differs; a command then goes out on the bus where work is needed elsewhere. Results
 * come back through setRootItems, setLoadedChildren and setListing, while apply replays a file
 * command on the tree itself. The visible rows are a cache beside the state: setState retires them
 * and rows() lists them again on demand. Dragged ids live outside the state, so storing them emits
 * nothing by itself.
 */
#include "WorkspacePanel/Stores/FileTreePanelStore.h"

#include "AppMessaging/MainThread.h"
#include "Common/Overloaded.h"

namespace WorkspacePanel {

using Command = WorkspacePanelCommand;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;
using WorkspacePanelDomain::WorkspacePanelItemKind;

FileTreePanelStore::FileTreePanelStore(WorkspacePanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus, QObject* parent)
    : QObject(parent)
    , state_(std::move(state))
    , commandBus_(std::move(commandBus))
{
    // The sends below dereference the bus without a check, so it has to be there from the start.
    Q_ASSERT(commandBus_);
}

void FileTreePanelStore::setState(WorkspacePanelState state)
{
    Q_ASSERT(AppMessaging::isMainThread());
    if (state == state_)
        return;
    // Rows depend on the tree, the open folders and the inline edit only: a new selection or drop
    // preview keeps them. Shared lists compare at once. Changed rows are made from the last ones
    // listed when they are asked for (opening or closing one folder touches only its rows).
    if (!(state.rootItems == state_.rootItems && state.expandedIDs == state_.expandedIDs && state.inlineEdit == state_.inlineEdit)
        && rows_) {
        // Must run before state_ is replaced, since old rows are only of use together with the
        // state they were listed for. The move leaves rows_ null, which tells rows() to list
        // again. With rows listed for state A, then changes to B and C before anyone asks, the
        // second change finds rows_ null and keeps A's pair, so C is listed from A.
        listedRows_ = std::move(rows_);
        listedState_ = state_;
    }
    state_ = std::move(state);
    Q_EMIT stateChanged();
}

// The reference holds until a setState that changes the tree, the open folders or the inline edit;
// copy what is needed for longer.
const WorkspacePanelDomain::WorkspacePanelVisibleRows& FileTreePanelStore::rows() const
{
    if (!rows_) {
        rows_ = treeService_.visibleRows(state_, listedState_, listedRows_, selectedRowHint_);
        // The old pair has been used up; keeping it would hold a second tree and row list in
        // memory.
        listedRows_.reset();
        listedState_ = {};
    }
    return *rows_;
}

std::optional<WorkspacePanelItemID> FileTreePanelStore::creationParentID() const
{
    if (const std::optional<WorkspacePanelItemID> selected = primaryID()) {
        // A selected file, or a selected id the tree lacks, gets whatever parentID answers. The
        // root folders further down are tried only when nothing is selected.
        if (const WorkspacePanelItem* item = treeService_.findItem(*selected, state_.rootItems); item && item->isFolder())
            return item->id;
        return treeService_.parentID(*selected, state_.rootItems);
    }
    for (const WorkspacePanelItem& root : state_.rootItems) {
        if (root.isFolder())
            return root.id;
    }
    return std::nullopt;
}

QList<WorkspacePanelItemID> FileTreePanelStore::selectedIDs() const { return WorkspacePanelDomain::sortedIDs(state_.selection.selectedIDs); }

std::optional<WorkspacePanelItem> FileTreePanelStore::selectedItem() const
{
    const std::optional<WorkspacePanelItemID> selected = primaryID();
    return selected ? treeService_.item(*selected, state_.rootItems) : std::nullopt;
}

void FileTreePanelStore::selectItem(WorkspacePanelItemID id)
{
    // The command follows even if the item was already selected and setState found nothing new,
    // unlike in moveSelection.
    setState(treeService_.selecting(id, state_));
    commandBus_->send(Command::SelectItem { id });
}

void FileTreePanelStore::selectFirstItemIfNeeded()
{
    // The selection is tested first, so an existing one does not cause the rows to be listed.
    if (!state_.selection.selectedIDs.isEmpty() || rows().selectableCount() == 0)
        return;
    // A copy, because the id is used again after setState has replaced the state.
    const WorkspacePanelItemID first = rows().selectable(0).id();
    setState(treeService_.selecting(first, state_));
    commandBus_->send(Command::SelectItem { first });
}

void FileTreePanelStore::moveSelection(int delta)
{
    const std::optional<WorkspacePanelItemID> before = primaryID();
    setState(treeService_.movingSelection(delta, state_, rows(), selectedRowHint_));
    const std::optional<WorkspacePanelItemID> after = primaryID();
    // The search starts where the move should have landed: with the hint at 4 and a delta of 1 it
    // is given 5. An item not found among the selectable rows leaves the hint at 4.
    if (after)
        selectedRowHint_ = rows().selectableIndex(*after, selectedRowHint_ + delta).value_or(selectedRowHint_);
    // A move that ends on the same item, such as one past the last row, sends nothing.
    if (after && after != before)
        commandBus_->send(Command::SelectItem { *after });
}

void FileTreePanelStore::expandOrCollapseSelection(bool expand)
{
    // Opening a closed folder has to go through toggleExpansion, which also asks for children not
    // loaded yet. Collapsing, and expanding anything else, needs no command and is left to the
    // tree service.
    if (expand) {
        if (const std::optional<WorkspacePanelItem> selected = selectedItem();
            selected && selected->isFolder() && !state_.expandedIDs.contains(selected->id)) {
            toggleExpansion(selected->id);
            return;
        }
    }
    setState(treeService_.expandOrCollapseSelection(expand, state_));
}

void FileTreePanelStore::toggleExpansion(WorkspacePanelItemID id)
{
    // Read before the toggle, which reverses the answer. A folder that was open has now been
    // closed and needs no children.
    const bool wasExpanded = state_.expandedIDs.contains(id);
    setState(treeService_.togglingExpansion(id, state_));
    if (wasExpanded)
        return;
    const WorkspacePanelItem* item = treeService_.findItem(id, state_.rootItems);
    // A folder loading or loaded is not asked for again.
    if (!item || item->folderLoadState != WorkspacePanelFolderLoadState::notLoaded)
        return;
    // Marked before sending: if the answer arrives while send is still running, a later mark would
    // overwrite the loaded state with loading.
    setState(treeService_.markingLoading(id, state_));
    commandBus_->send(Command::LoadChildren { id });
}

void FileTreePanelStore::activateSelection()
{
    // An open inline edit takes precedence, so activating confirms the name and does not open or
    // toggle the selected item.
    if (state_.inlineEdit) {
        commitInlineEdit();
        return;
    }
    const std::optional<WorkspacePanelItem> selected = selectedItem();
    if (!selected)
        return;
    if (selected->isFolder())
        toggleExpansion(selected->id);
    else
        commandBus_->send(Command::OpenItem { selected->id });
}

void FileTreePanelStore::activateRow(WorkspacePanelVisibleItem row)
{
    // By value: the row may be one of this store's, which the state change below can drop.
    if (row.isInlineDraft())
        return;
    const WorkspacePanelItem& item = row.item();
    // Only the state learns of this selection; no SelectItem is sent, just what opening the file
    // or folder requires.
    setState(treeService_.selecting(item.id, state_));
    if (item.isFolder())
        toggleExpansion(item.id);
    else
        commandBus_->send(Command::OpenItem { item.id });
}

void FileTreePanelStore::beginNewFile(const std::optional<WorkspacePanelItemID>& folder)
{
    // A given folder wins over the selection. With neither, as in an empty tree with nothing
    // selected, no edit starts.
    if (const std::optional<WorkspacePanelItemID> parent = folder ? folder : creationParentID())
        setState(treeService_.startingNewFile(*parent, state_));
}

void FileTreePanelStore::beginNewFolder(const std::optional<WorkspacePanelItemID>& folder)
{
    if (const std::optional<WorkspacePanelItemID> parent = folder ? folder : creationParentID())
        setState(treeService_.startingNewFolder(*parent, state_));
}

void FileTreePanelStore::beginRename(const std::optional<WorkspacePanelItemID>& item)
{
    if (const std::optional<WorkspacePanelItemID> target = item ? item : primaryID())
        setState(treeService_.startingRename(*target, state_));
}

void FileTreePanelStore::updateInlineEditName(const QString& text) { setState(treeService_.settingDraftName(text, state_)); }

void FileTreePanelStore::commitInlineEdit()
{
    // The command is worked out first because cancelling drops the edit it is made from. The edit
    // ends even when it yields no command.
    const std::optional<Command> command = treeService_.commandForInlineEdit(state_);
    setState(treeService_.cancellingInlineEdit(state_));
    if (command)
        commandBus_->send(*command);
}

void FileTreePanelStore::cancelInlineEdit() { setState(treeService_.cancellingInlineEdit(state_)); }

void FileTreePanelStore::revealItem(const WorkspacePanelItemID& item) { commandBus_->send(Command::RevealItem { item }); }

void FileTreePanelStore::copyPath(const WorkspacePanelItemID& item) { commandBus_->send(Command::CopyPath { item }); }

void FileTreePanelStore::openItemInTerminal(const WorkspacePanelItemID& item) { commandBus_->send(Command::OpenItemInTerminal { item }); }

void FileTreePanelStore::deleteItems(const QList<WorkspacePanelItemID>& items)
{
    // The set drops duplicates: a list of a, b, a becomes one command for a and b.
    deleteItems(WorkspacePanelItemIDSet(items.cbegin(), items.cend()));
}

void FileTreePanelStore::deleteItems(const WorkspacePanelItemIDSet& items)
{
    // The tree is left alone here; the items go when apply or an update from outside removes them.
    if (!items.isEmpty())
        commandBus_->send(Command::DeleteItems { items });
}

void FileTreePanelStore::deleteSelectedItems() { deleteItems(state_.selection.selectedIDs); }

void FileTreePanelStore::beginDrag(const WorkspacePanelItemIDSet& ids)
{
    // Replaces the ids of any earlier drag, and the next line removes a preview it may have left.
    activeDraggedItemIDs_ = ids;
    setState(treeService_.clearingDropPreview(state_));
}

void FileTreePanelStore::updateDropPreview(const WorkspacePanelItemID& over)
{
    // Without a drag begun in this store there is nothing to preview, so hovering changes nothing.
    if (activeDraggedItemIDs_.isEmpty())
        return;
    setState(treeService_.previewingDrop(activeDraggedItemIDs_, over, state_));
}

void FileTreePanelStore::clearDropPreview(const WorkspacePanelItemID& id)
{
    // Leaving one row does not clear what another row has set since.
    if (state_.dropPreview && state_.dropPreview->destinationID == id)
        setState(treeService_.clearingDropPreview(state_));
}

bool FileTreePanelStore::performDrop(WorkspacePanelItemID destination)
{
    // Taking the ids out at once ends the drag whatever the verdict, so a second drop cannot move
    // them again.
    const WorkspacePanelItemIDSet dragged = std::exchange(activeDraggedItemIDs_, {});
    // Judged afresh for this destination, as the preview in the state may belong to another row or
    // be missing.
    const WorkspacePanelDomain::WorkspacePanelDropPreviewState verdict = treeService_.dropPreview(dragged, destination, state_);
    setState(treeService_.clearingDropPreview(state_));
    if (verdict.isValid && !dragged.isEmpty())
        commandBus_->send(Command::MoveItems { dragged, destination });
    return verdict.isValid;
}

void FileTreePanelStore::endDrag()
{
    activeDraggedItemIDs_.clear();
    if (state_.dropPreview)
        setState(treeService_.clearingDropPreview(state_));
}

WorkspacePanelState FileTreePanelStore::pruned(WorkspacePanelState state) const
{
    // Looks in the tree of the state passed in, not in state_, so new roots must be set on it
    // before pruning.
    const auto present = [&](const WorkspacePanelItemID& id) { return treeService_.findItem(id, state.rootItems) != nullptr; };
    state.expandedIDs.removeIf([&](const WorkspacePanelItemID& id) { return !present(id); });
    state.selection.selectedIDs.removeIf([&](const WorkspacePanelItemID& id) { return !present(id); });
    // A draft's id is never in the tree: an update ends a create, while a rename lives on as
    // long as its item does.
    if (state.selection.editingID && !present(*state.selection.editingID)) {
        // Both go together, or the panel would go on editing an item that is gone.
        state.selection.editingID.reset();
        state.inlineEdit.reset();
    }
    return state;
}

void FileTreePanelStore::setRootItems(const QList<WorkspacePanelItem>& items)
{
    // Tree and pruned ids are published in one step, so listeners do not see new roots with stale
    // ids. The roots replace the whole tree, including children loaded earlier unless the new
    // items carry them.
    WorkspacePanelState next = state_;
    next.rootItems = items;
    setState(pruned(std::move(next)));
}

void FileTreePanelStore::setLoadedChildren(const QList<WorkspacePanelItem>& children, const WorkspacePanelItemID& folder)
{
    // Unlike setRootItems this does not call pruned(); pruneMissingItems is the separate step for
    // that.
    setState(treeService_.settingChildren(folder, children, state_));
}

void FileTreePanelStore::setListing(const WorkspacePanelDomain::WorkspacePanelFolderListing& listing, const WorkspacePanelItemID& folder)
{
    setState(treeService_.settingChildren(folder, listing.children, state_, listing.failure));
}

void FileTreePanelStore::pruneMissingItems() { setState(pruned(state_)); }

void FileTreePanelStore::apply(const WorkspacePanelCommand& command)
{
    const auto created = [&](const WorkspacePanelItemID& parent, const QString& name, WorkspacePanelItemKind kind) {
        // An id is the parent's id, a slash and the name: parent "/src" and name "a.cpp" give
        // "/src/a.cpp".
        const WorkspacePanelItem item { WorkspacePanelItemID { parent.rawValue + u'/' + name }, name, kind };
        setState(treeService_.inserting(item, parent, state_));
    };
    // The generic last handler takes every command without a handler of its own, such as OpenItem,
    // and leaves the tree as it is.
    std::visit(Common::Overloaded {
                   [&](const Command::CreateFile& c) { created(c.parent, c.name, WorkspacePanelItemKind::file); },
                   [&](const Command::CreateFolder& c) { created(c.parent, c.name, WorkspacePanelItemKind::folder); },
                   [&](const Command::RenameItem& c) { setState(treeService_.renaming(c.item, c.name, state_)); },
                   [&](const Command::DeleteItems& c) { setState(treeService_.removing(c.items, state_)); },
                   [&](const Command::MoveItems& c) { setState(treeService_.moving(c.items, c.destination, state_)); },
                   [](const auto&) {},
               },
        command.value);
}

} // namespace WorkspacePanel
