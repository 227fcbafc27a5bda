#pragma once

#include "WorkspacePanel/Stores/FileTreePanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelListModel.h"

namespace WorkspacePanel {

struct FileTreeRowTraits {
    static bool same(const WorkspacePanelVisibleItem& a, const WorkspacePanelVisibleItem& b)
    {
        return (&a.item() == &b.item() || a.id() == b.id()) && a.depth() == b.depth() && a.isInlineDraft() == b.isInlineDraft();
    }
    static bool equal(const WorkspacePanelVisibleItem& a, const WorkspacePanelVisibleItem& b) { return a == b; }
};

// The store's shared rows as the list model's list: taking them copies no row.
struct FileTreeRowList {
    std::shared_ptr<const WorkspacePanelDomain::WorkspacePanelVisibleRows> rows;
    qsizetype size() const { return rows ? rows->size() : 0; }
    const WorkspacePanelVisibleItem& at(qsizetype index) const { return rows->at(index); }
};

inline bool isSameList(const FileTreeRowList& a, const FileTreeRowList& b) { return a.rows == b.rows; }

// The file tree's rows as a list: the store's visible rows, followed by difference on each change;
// rows made from the shown ones by opening or closing a folder bring that change with them.
// Automation reads each row's identifier (accessible text) and "selected" or "notSelected"
// (accessible description).
class FileTreeListModel : public WorkspacePanelListModel<WorkspacePanelVisibleItem, FileTreeRowTraits, FileTreeRowList> {
    Q_OBJECT
public:
    explicit FileTreeListModel(const FileTreePanelStore& store, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Takes the store's rows.
    void update();
    // The row showing the id, searched outward from `near` (the last row looked up); -1 when none.
    int rowOf(const WorkspacePanelItemID& id, int near = 0) const;

private:
    const FileTreePanelStore& store_;
};

} // namespace WorkspacePanel
