#include "WorkspacePanelDomain/WorkspacePanelVisibleRows.h"

namespace WorkspacePanelDomain {

WorkspacePanelVisibleRows::WorkspacePanelVisibleRows(QList<WorkspacePanelVisibleItem> rows)
    : rows_(std::move(rows))
{
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).isInlineDraft()) {
            draftRow_ = i;
            break;
        }
    }
    // One inline edit at a time gives at most one draft row.
    Q_ASSERT(std::count_if(rows_.cbegin(), rows_.cend(), [](const WorkspacePanelVisibleItem& row) { return row.isInlineDraft(); }) <= 1);
}

std::optional<qsizetype> WorkspacePanelVisibleRows::selectableIndex(const WorkspacePanelItemID& id) const
{
    std::call_once(indexed_, [this] {
        index_.reserve(selectableCount());
        for (qsizetype i = selectableCount() - 1; i >= 0; --i)
            index_.insert(selectable(i).id(), i); // the first row wins
    });
    const auto found = index_.constFind(id);
    if (found == index_.cend())
        return std::nullopt;
    return *found;
}

} // namespace WorkspacePanelDomain
