/*
 * Declares a list model over the search store's results and the two row comparisons handed to its
 * base class. The constructor fills the rows once; after that they change when update() is called.
 */
#pragma once

#include "WorkspacePanel/Stores/SearchPanelStore.h"
#include "WorkspacePanel/Views/WorkspacePanelListModel.h"

namespace WorkspacePanel {

struct SearchResultRowTraits {
    // Matches on id alone, so a result whose other fields changed still counts as the same row.
    static bool same(const WorkspacePanelSearchResult& a, const WorkspacePanelSearchResult& b) { return a.id == b.id; }
    static bool equal(const WorkspacePanelSearchResult& a, const WorkspacePanelSearchResult& b) { return a == b; }
};

// The matches of the search store, one row each, followed by difference.
class SearchResultListModel : public WorkspacePanelListModel<WorkspacePanelSearchResult, SearchResultRowTraits> {
    Q_OBJECT
public:
    explicit SearchResultListModel(const SearchPanelStore& store, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    void update() { replaceRows(store_.state().results); }
    int rowOf(const QString& id) const;

private:
    // Held by reference: the store must outlive the model.
    const SearchPanelStore& store_;
};

} // namespace WorkspacePanel
