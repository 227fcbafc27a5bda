#pragma once

#include "WorkspacePanelDomain/WorkspacePanelVisibleItem.h"

#include <QList>

#include <optional>

namespace WorkspacePanelDomain {

// The rows of one state, shared by everyone who reads them while the state's tree, open folders
// and inline edit stay the same. Keyboard moves walk the selectable rows (every row but an inline
// draft) and find the selected one by searching outward from where it was last seen: a move
// finds it at once, and a change elsewhere in the tree shifts it by only the rows it added.
class WorkspacePanelVisibleRows {
public:
    explicit WorkspacePanelVisibleRows(QList<WorkspacePanelVisibleItem> rows);
    WorkspacePanelVisibleRows(const WorkspacePanelVisibleRows&) = delete;
    WorkspacePanelVisibleRows& operator=(const WorkspacePanelVisibleRows&) = delete;

    const QList<WorkspacePanelVisibleItem>& rows() const { return rows_; }

    qsizetype selectableCount() const { return rows_.size() - (draftRow_ >= 0 ? 1 : 0); }
    const WorkspacePanelVisibleItem& selectable(qsizetype index) const
    {
        return rows_.at(draftRow_ >= 0 && index >= draftRow_ ? index + 1 : index);
    }
    // The index of the row (not the draft) showing the id nearest to the row `near` (of two at
    // equal distance, the one above); none when no row shows it.
    std::optional<qsizetype> rowIndex(const WorkspacePanelItemID& id, qsizetype near = 0) const;
    // The same among the selectable rows.
    std::optional<qsizetype> selectableIndex(const WorkspacePanelItemID& id, qsizetype near = 0) const;

private:
    QList<WorkspacePanelVisibleItem> rows_;
    qsizetype draftRow_ = -1;
};

} // namespace WorkspacePanelDomain
