#pragma once

#include "WorkspacePanelDomain/WorkspacePanelCommand.h"
#include "WorkspacePanelDomain/WorkspacePanelState.h"
#include "WorkspacePanelDomain/WorkspacePanelVisibleRows.h"

#include <memory>
#include <optional>

namespace WorkspacePanelDomain {

// Every rule by which the Files tab's state changes: pure functions of their arguments that never
// fail. An id that names nothing answers absent or leaves the state unchanged.
//
// Ids follow the id scheme (a child's id is its parent's, "/" and its name), and the edits keep
// it, so a look-up descends only into the item whose id leads to the one sought: finding,
// changing or removing one item costs its path through the tree, not the whole tree. A changed
// state shares every list the change did not reach with the state it came from.
class WorkspacePanelTreeService {
public:
    static constexpr QStringView draftIDSuffix = u"/.__draft-";

    // Reading and navigating.

    // The rows of the tab, top to bottom: each item, an inline draft right below its parent, the
    // children of open folders.
    QList<WorkspacePanelVisibleItem> visibleItems(const WorkspacePanelState& state) const;
    std::shared_ptr<const WorkspacePanelVisibleRows> visibleRows(const WorkspacePanelState& state) const;
    // The rows of `state` made from `rows`, listed for `listed`, when the two differ in one folder
    // opened or closed: that folder's rows put in or taken out, every other row kept (the folder's
    // row is looked for from `near` outward). Listed afresh for any other difference.
    std::shared_ptr<const WorkspacePanelVisibleRows> visibleRows(const WorkspacePanelState& state, const WorkspacePanelState& listed,
        const std::shared_ptr<const WorkspacePanelVisibleRows>& rows, qsizetype near = 0) const;
    // The first item with the id, depth first; null when there is none. Points into `items`.
    const WorkspacePanelItem* findItem(const WorkspacePanelItemID& id, const QList<WorkspacePanelItem>& items) const;
    std::optional<WorkspacePanelItem> item(const WorkspacePanelItemID& id, const QList<WorkspacePanelItem>& items) const;
    // The id of the item whose children hold the id; none for a top-level or unknown id.
    std::optional<WorkspacePanelItemID> parentID(const WorkspacePanelItemID& id, const QList<WorkspacePanelItem>& items) const;
    bool needsChildren(const WorkspacePanelItemID& id, const WorkspacePanelState& state) const;
    // What committing the open inline edit asks for; none without an edit, for an empty name and
    // for a rename to the same name.
    std::optional<WorkspacePanelCommand> commandForInlineEdit(const WorkspacePanelState& state) const;

    WorkspacePanelState selecting(const WorkspacePanelItemID& id, const WorkspacePanelState& state) const;
    // Moves over the rows that are not drafts, stopping at either end; with nothing selected (or
    // the selected item without a row) down picks the first row and up the last.
    WorkspacePanelState movingSelection(int delta, const WorkspacePanelState& state) const;
    // The same over rows already listed for this state; the selected row is looked for from
    // `near` outward.
    WorkspacePanelState movingSelection(int delta, const WorkspacePanelState& state, const WorkspacePanelVisibleRows& rows, qsizetype near = 0) const;
    WorkspacePanelState togglingExpansion(const WorkspacePanelItemID& id, const WorkspacePanelState& state) const;
    WorkspacePanelState expandOrCollapseSelection(bool expand, const WorkspacePanelState& state) const;
    WorkspacePanelState markingLoading(const WorkspacePanelItemID& id, const WorkspacePanelState& state) const;
    // The folder's children become the items, folders first and names in natural order; with a
    // failure, the folder could not be listed and says why.
    WorkspacePanelState settingChildren(const WorkspacePanelItemID& folder, const QList<WorkspacePanelItem>& items,
        const WorkspacePanelState& state, const QString& failure = {}) const;
    WorkspacePanelState startingNewFile(const WorkspacePanelItemID& parent, const WorkspacePanelState& state) const;
    WorkspacePanelState startingNewFolder(const WorkspacePanelItemID& parent, const WorkspacePanelState& state) const;
    WorkspacePanelState startingRename(const WorkspacePanelItemID& id, const WorkspacePanelState& state) const;
    WorkspacePanelState settingDraftName(const QString& text, const WorkspacePanelState& state) const;
    WorkspacePanelState cancellingInlineEdit(const WorkspacePanelState& state) const;

    // Drops and edits.

    // The verdict on dropping the items on the destination, with the reason of an invalid drop.
    WorkspacePanelDropPreviewState dropPreview(const WorkspacePanelItemIDSet& dragged, const WorkspacePanelItemID& destination,
        const WorkspacePanelState& state) const;
    WorkspacePanelState previewingDrop(const WorkspacePanelItemIDSet& dragged, const WorkspacePanelItemID& destination,
        const WorkspacePanelState& state) const;
    WorkspacePanelState clearingDropPreview(const WorkspacePanelState& state) const;
    // The item added under the folder in display order (unless the folder has a child of its id),
    // the folder open and the item selected.
    WorkspacePanelState inserting(const WorkspacePanelItem& item, const WorkspacePanelItemID& folder, const WorkspacePanelState& state) const;
    // The item under its new name and id, in its old place, with its subtree's ids following;
    // selected. Unchanged when a sibling already has the name.
    WorkspacePanelState renaming(const WorkspacePanelItemID& id, const QString& name, const WorkspacePanelState& state) const;
    WorkspacePanelState removing(const WorkspacePanelItemIDSet& ids, const WorkspacePanelState& state) const;
    // The items (a moved folder carries what it holds) under the destination with new ids, the
    // destination open, the moved items selected. Unchanged for a destination that is not a
    // folder, lies inside a moved item, or would get two children of one name.
    WorkspacePanelState moving(const WorkspacePanelItemIDSet& ids, const WorkspacePanelItemID& destination,
        const WorkspacePanelState& state) const;

    // The id of the draft row of a new file or folder under the parent.
    static WorkspacePanelItemID draftID(const WorkspacePanelItemID& parent, WorkspacePanelItemKind kind);
    // Folders first, then names in natural order; stable.
    static void sortInDisplayOrder(QList<WorkspacePanelItem>& items);
};

} // namespace WorkspacePanelDomain
