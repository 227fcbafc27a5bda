#pragma once

#include "WorkspacePanelDomain/WorkspacePanelVisibleItem.h"

#include <QHash>
#include <QList>

#include <mutex>
#include <optional>

namespace WorkspacePanelDomain {

// The rows of one state, shared by everyone who reads them while the state's tree, open folders
// and inline edit stay the same. Keyboard moves walk the selectable rows (every row but an inline
// draft) and find the selected one through an index built on first use.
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
    // The index among the selectable rows of the first row showing the id.
    std::optional<qsizetype> selectableIndex(const WorkspacePanelItemID& id) const;

private:
    QList<WorkspacePanelVisibleItem> rows_;
    qsizetype draftRow_ = -1;
    mutable std::once_flag indexed_;
    mutable QHash<WorkspacePanelItemID, qsizetype> index_;
};

} // namespace WorkspacePanelDomain
