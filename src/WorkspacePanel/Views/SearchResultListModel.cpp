/*
 * Answers a list view's queries about search matches: the path as text, the line and preview as
 * tooltip, and a token and selection word for accessibility. Rows come from the base model, but
 * the selected id is read from the store on each call, so a new selection changes an answer
 * without changing the rows.
 */
#include "WorkspacePanel/Views/SearchResultListModel.h"

#include "WorkspacePanelDomain/AccessibilityToken.h"

namespace WorkspacePanel {

SearchResultListModel::SearchResultListModel(const SearchPanelStore& store, QObject* parent)
    : WorkspacePanelListModel(parent)
    , store_(store)
{
    update();
}

QVariant SearchResultListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WorkspacePanelSearchResult& result = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return result.path;
    case Qt::ToolTipRole:
        return QObject::tr("%1: %2").arg(result.line).arg(result.preview);
    case Qt::AccessibleTextRole:
        return QStringLiteral("rightPanel.search.result.") + WorkspacePanelDomain::accessibilityToken(result.path);
    case Qt::AccessibleDescriptionRole:
        return store_.state().selectedResultID == result.id ? QStringLiteral("selected") : QStringLiteral("notSelected");
    default:
        return {};
    }
}

// Linear search by id; -1 means that no current row has it.
int SearchResultListModel::rowOf(const QString& id) const
{
    for (int i = 0; i < rowCount(); ++i) {
        if (row(i).id == id)
            return i;
    }
    return -1;
}

} // namespace WorkspacePanel
