#pragma once

#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <QList>

#include <optional>

namespace WorkspacePanelDomain {

// The Search tab.
struct SearchPanelState {
    WorkspacePanelSearchQuery query;
    QList<WorkspacePanelSearchResult> results; // of the last completed search, in its order
    std::optional<QString> selectedResultID;

    bool operator==(const SearchPanelState&) const = default;
};

} // namespace WorkspacePanelDomain
