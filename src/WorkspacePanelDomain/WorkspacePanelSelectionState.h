#pragma once

#include "WorkspacePanelDomain/WorkspacePanelItemID.h"

#include <QJsonObject>

#include <optional>

namespace WorkspacePanelDomain {

struct WorkspacePanelSelectionState {
    WorkspacePanelItemIDSet selectedIDs;
    // The row whose name is being edited: a draft's id while a new item is named, the item's id
    // during a rename.
    std::optional<WorkspacePanelItemID> editingID;

    // The id single-item operations act on: the first in raw-value order (only a move of several
    // items selects more than one).
    std::optional<WorkspacePanelItemID> primaryID() const;

    bool operator==(const WorkspacePanelSelectionState&) const = default;

    // "selectedIDs" (a list, in raw-value order), "editingID" (left out when absent).
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspacePanelSelectionState> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspacePanelDomain
