#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItem.h"

#include <QList>
#include <QString>

#include <optional>

namespace Kavrello {

using WorkspacePanelDomain::WorkspacePanelItemID;

// The keyboard operations of the file tree's store.
class FileTreePanelStoreInterface {
public:
    using Item = WorkspacePanelDomain::WorkspacePanelItem;

    virtual ~FileTreePanelStoreInterface() = default;

    // The selection's ids; the first is the one single-item actions use.
    virtual QList<WorkspacePanelItemID> selectedIDs() const = 0;
    // The item of the primary selected id, when the tree has it.
    virtual std::optional<Item> selectedItem() const = 0;
    // Inline entries in the given folder, else the default creation parent.
    virtual void beginNewFile(const std::optional<WorkspacePanelItemID>& folder) = 0;
    virtual void beginNewFolder(const std::optional<WorkspacePanelItemID>& folder) = 0;
    // An inline rename of the item, else of the first selected id.
    virtual void beginRename(const std::optional<WorkspacePanelItemID>& item) = 0;
    virtual void cancelInlineEdit() = 0;
    // Deletes the selection as it is when called.
    virtual void deleteSelectedItems() = 0;
    // Deletes exactly these items.
    virtual void deleteItems(const QList<WorkspacePanelItemID>& items) = 0;
    virtual void revealItem(const WorkspacePanelItemID& item) = 0;
    virtual void copyPath(const WorkspacePanelItemID& item) = 0;
    virtual void moveSelection(int delta) = 0;
    virtual void expandOrCollapseSelection(bool expand) = 0;
    virtual void activateSelection() = 0;
};

} // namespace Kavrello
