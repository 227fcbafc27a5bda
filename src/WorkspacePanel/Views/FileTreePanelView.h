#pragma once

#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Views/FileTreeItemRow.h"
#include "WorkspacePanel/Views/WorkspacePanelTabView.h"
#include "WorkspacePanel/Views/WorkspacePanelViewContext.h"

#include <QPointer>
#include <QWidget>

class QKeyEvent;

namespace WorkspacePanel {

class FileTreeListModel;
class FileTreeListView;
class WorkspacePanelHeader;
class WorkspacePanelKeyboardFocus;

// The Files tab: the header with its two create buttons over the tree of the workspace's root
// folders. Everything it shows is the store's state; everything the user does goes to the store.
// Keys (without Shift, Ctrl, Alt or Meta): arrows move and open or close, Return activates,
// Delete and Backspace delete the selection after asking, Escape ends an inline edit.
class FileTreePanelView : public WorkspacePanelTabView {
    Q_OBJECT
public:
    FileTreePanelView(FileTreePanelStore& store, WorkspacePanelFocus focus, WorkspacePanelViewServices services, QWidget* parent = nullptr);
    ~FileTreePanelView() override;

    FileTreePanelStore& store() const { return store_; }
    WorkspacePanelHeader* header() const { return header_; }
    FileTreeListView* list() const { return list_; }

    // The row at a list index with its flags, and its actions bound to the store.
    FileTreeItemRow row(int index) const;
    FileTreeItemRow::Actions actions(const WorkspacePanelVisibleItem& item);
    // The panel's keys; false when the key is not the panel's.
    bool handleKeyPress(const QKeyEvent& event);

private:
    void stateChanged();
    void confirmDelete(const WorkspacePanelItemIDSet& ids);

    FileTreePanelStore& store_;
    WorkspacePanelFocus focus_;
    WorkspacePanelViewServices services_;
    WorkspacePanelHeader* header_ = nullptr;
    FileTreeListModel* model_ = nullptr;
    FileTreeListView* list_ = nullptr;
    WorkspacePanelItemIDSet shownSelection_;
    int lastSelectedRow_ = 0;
};

// The question before deleting: the item's kind and name for one, the count for several.
QString deleteConfirmationTitle(const FileTreePanelStore& store, const WorkspacePanelItemIDSet& ids);

} // namespace WorkspacePanel
