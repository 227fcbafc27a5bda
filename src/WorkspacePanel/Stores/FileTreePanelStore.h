#pragma once

#include "WorkspacePanel/Stores/FileTreePanelStoreInterface.h"
#include "WorkspacePanel/Stores/WorkspacePanelCommandBus.h"
#include "WorkspacePanelDomain/WorkspacePanelTreeService.h"

#include <QObject>

#include <memory>

namespace WorkspacePanel {

using WorkspacePanelDomain::WorkspacePanelItem;
using WorkspacePanelDomain::WorkspacePanelItemID;
using WorkspacePanelDomain::WorkspacePanelItemIDSet;
using WorkspacePanelDomain::WorkspacePanelState;
using WorkspacePanelDomain::WorkspacePanelVisibleItem;

// The Files tab of one window: every operation computes the next state with the tree service,
// publishes it, and only then sends what the world outside must do. The store never touches the
// file system; the panel model delivers roots and folders. Main thread only.
class FileTreePanelStore : public QObject, public Kavrello::FileTreePanelStoreInterface {
    Q_OBJECT
public:
    FileTreePanelStore(WorkspacePanelState state, std::shared_ptr<WorkspacePanelCommandBus> commandBus, QObject* parent = nullptr);

    const WorkspacePanelState& state() const { return state_; }
    // Publishes a whole state; `stateChanged` when it differs from the current one.
    void setState(WorkspacePanelState state);
    WorkspacePanelCommandBus& commandBus() const { return *commandBus_; }
    const WorkspacePanelItemIDSet& activeDraggedItemIDs() const { return activeDraggedItemIDs_; }

    // The rows of the current state, listed once per change of the tree, the open folders or
    // the inline edit (made from the last rows when one folder was opened or closed), and shared
    // until the next.
    const std::shared_ptr<const WorkspacePanelDomain::WorkspacePanelVisibleRows>& visibleRows() const
    {
        (void)rows();
        return rows_;
    }
    // The folder a new file or folder goes into: the selected folder, the selected item's parent,
    // or with nothing selected the first root folder.
    std::optional<WorkspacePanelItemID> creationParentID() const;

    // Selection and navigation.
    QList<WorkspacePanelItemID> selectedIDs() const override;
    std::optional<WorkspacePanelItem> selectedItem() const override;
    // Operations that publish before they use their id take it by value: a caller may pass an id
    // that lives in this store's state or rows.
    void selectItem(WorkspacePanelItemID id);
    void selectFirstItemIfNeeded();
    void moveSelection(int delta) override;
    void expandOrCollapseSelection(bool expand) override;
    // Opening a folder never loaded asks for its children once.
    void toggleExpansion(WorkspacePanelItemID id);
    void activateSelection() override;
    void activateRow(WorkspacePanelVisibleItem row);

    // Inline create and rename.
    void beginNewFile(const std::optional<WorkspacePanelItemID>& folder) override;
    void beginNewFolder(const std::optional<WorkspacePanelItemID>& folder) override;
    void beginRename(const std::optional<WorkspacePanelItemID>& item) override;
    void updateInlineEditName(const QString& text);
    void commitInlineEdit();
    void cancelInlineEdit() override;

    // Commands for items.
    void revealItem(const WorkspacePanelItemID& item) override;
    void copyPath(const WorkspacePanelItemID& item) override;
    void openItemInTerminal(const WorkspacePanelItemID& item);
    void deleteItems(const QList<WorkspacePanelItemID>& items) override;
    void deleteItems(const WorkspacePanelItemIDSet& items);
    void deleteSelectedItems() override;

    // Drag and drop inside the tree.
    void beginDrag(const WorkspacePanelItemIDSet& ids);
    void updateDropPreview(const WorkspacePanelItemID& over);
    void clearDropPreview(const WorkspacePanelItemID& id);
    // Moves the dragged items onto the destination when the drop is valid; the verdict.
    bool performDrop(WorkspacePanelItemID destination);
    // The drag is over, wherever it was dropped: nothing stays dragged for a later drop to move.
    void endDrag();

    // Updates from the panel model. Roots and pruning drop open, selected and editing ids the
    // tree no longer has.
    void setRootItems(const QList<WorkspacePanelItem>& items);
    void setLoadedChildren(const QList<WorkspacePanelItem>& children, const WorkspacePanelItemID& folder);
    // The folder's children as listed, or why it could not be listed.
    void setListing(const WorkspacePanelDomain::WorkspacePanelFolderListing& listing, const WorkspacePanelItemID& folder);
    void pruneMissingItems();
    // Mirrors a file command on the tree without a file system; sends nothing.
    void apply(const WorkspacePanelCommand& command);

Q_SIGNALS:
    void stateChanged();

private:
    const WorkspacePanelDomain::WorkspacePanelVisibleRows& rows() const;
    std::optional<WorkspacePanelItemID> primaryID() const { return state_.selection.primaryID(); }
    WorkspacePanelState pruned(WorkspacePanelState state) const;

    WorkspacePanelState state_;
    std::shared_ptr<WorkspacePanelCommandBus> commandBus_;
    WorkspacePanelDomain::WorkspacePanelTreeService treeService_;
    WorkspacePanelItemIDSet activeDraggedItemIDs_;
    mutable std::shared_ptr<const WorkspacePanelDomain::WorkspacePanelVisibleRows> rows_;
    // The rows last listed and the state they were listed for, until the rows of the state that
    // followed are asked for.
    mutable std::shared_ptr<const WorkspacePanelDomain::WorkspacePanelVisibleRows> listedRows_;
    mutable WorkspacePanelState listedState_;
    // Where the selected row was last found among the selectable rows: the next move looks there first.
    qsizetype selectedRowHint_ = 0;
};

} // namespace WorkspacePanel
