#pragma once

#include "WorkspacePanelDomain/WorkspacePanelDropPreviewState.h"
#include "WorkspacePanelDomain/WorkspacePanelInlineEditState.h"
#include "WorkspacePanelDomain/WorkspacePanelItem.h"
#include "WorkspacePanelDomain/WorkspacePanelSelectionState.h"

#include <QList>

#include <optional>

namespace WorkspacePanelDomain {

// The whole Files tab. Nothing ties the fields together: the tree service and the store keep the
// relations they need.
struct WorkspacePanelState {
    QList<WorkspacePanelItem> rootItems; // one per root folder, in the roots' order
    WorkspacePanelSelectionState selection;
    WorkspacePanelItemIDSet expandedIDs; // may name ids gone from the tree until pruned
    std::optional<WorkspacePanelInlineEditState> inlineEdit;
    std::optional<WorkspacePanelDropPreviewState> dropPreview;

    bool operator==(const WorkspacePanelState&) const = default;
};

} // namespace WorkspacePanelDomain
