/*
 * Presents the store's visible rows to a Qt view. The rows are those taken by the last update(),
 * which has to run after each store change, while the selection and the inline edit are read live
 * from the store on each data() call.
 */
#include "WorkspacePanel/Views/FileTreeListModel.h"

#include "WorkspacePanel/Views/FileTreeItemRow.h"

namespace WorkspacePanel {

FileTreeListModel::FileTreeListModel(const FileTreePanelStore& store, QObject* parent)
    : WorkspacePanelListModel(parent)
    , store_(store)
{
    update();
}

void FileTreeListModel::update()
{
    // A splice is used only when it starts from the very list now shown, since its positions mean
    // nothing against another one. In the other case the whole new list goes to replaceRows.
    FileTreeRowList next { store_.visibleRows() };
    if (const auto& splice = next.rows->splice(); splice && splice->isFrom(shownRows().rows))
        spliceRows(std::move(next), splice->at, splice->removed, splice->inserted);
    else
        replaceRows(std::move(next));
}

QVariant FileTreeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const WorkspacePanelVisibleItem& visible = row(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return visible.item().name;
    case Qt::AccessibleTextRole:
        // The editing row carries no identifier.
        if (store_.state().inlineEdit && store_.state().inlineEdit->itemID == visible.id())
            return QString();
        return FileTreeItemRow { visible }.accessibilityIdentifier();
    case Qt::AccessibleDescriptionRole:
        return store_.state().selection.selectedIDs.contains(visible.id()) ? QStringLiteral("selected") : QStringLiteral("notSelected");
    case Qt::ToolTipRole:
        return FileTreeItemRow { visible }.unreadableText();
    default:
        return {};
    }
}

Qt::ItemFlags FileTreeListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsEditable : Qt::NoItemFlags;
}

int FileTreeListModel::rowOf(const WorkspacePanelItemID& id, int near) const
{
    const int count = rowCount();
    // A remembered row can lie past the end once the list has shrunk, so it is pulled back into
    // range. The inner max keeps the range valid for an empty list, which then gives -1.
    near = std::clamp(near, 0, std::max(0, count - 1));
    // Keys move the selection by one row: look next to the last row first.
    for (int distance = 0; distance < count; ++distance) {
        // With 5 rows and near 3 the order is 3, 4, 2, 1, 0: one side running out does not end the
        // search, both do.
        const int below = near + distance;
        const int above = near - distance;
        if (below >= count && above < 0)
            break;
        if (below < count && row(below).id() == id)
            return below;
        if (distance > 0 && above >= 0 && row(above).id() == id)
            return above;
    }
    return -1;
}

} // namespace WorkspacePanel
