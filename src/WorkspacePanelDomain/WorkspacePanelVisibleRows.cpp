#include "WorkspacePanelDomain/WorkspacePanelVisibleRows.h"

#include <algorithm>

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

std::optional<qsizetype> WorkspacePanelVisibleRows::rowIndex(const WorkspacePanelItemID& id, qsizetype near) const
{
    const qsizetype count = rows_.size();
    near = std::clamp<qsizetype>(near, 0, std::max<qsizetype>(0, count - 1));
    const auto shows = [&](qsizetype row) { return row != draftRow_ && rows_.at(row).id() == id; };
    for (qsizetype distance = 0; near - distance >= 0 || near + distance < count; ++distance) {
        if (near - distance >= 0 && shows(near - distance))
            return near - distance;
        if (distance > 0 && near + distance < count && shows(near + distance))
            return near + distance;
    }
    return std::nullopt;
}

std::optional<qsizetype> WorkspacePanelVisibleRows::selectableIndex(const WorkspacePanelItemID& id, qsizetype near) const
{
    // Selectable index i is row i, or row i + 1 from the draft on.
    const auto toRow = [this](qsizetype index) { return draftRow_ >= 0 && index >= draftRow_ ? index + 1 : index; };
    const std::optional<qsizetype> row = rowIndex(id, toRow(near));
    if (!row)
        return std::nullopt;
    return draftRow_ >= 0 && *row > draftRow_ ? *row - 1 : *row;
}

} // namespace WorkspacePanelDomain
