#pragma once

#include "WorkspacePanelDomain/WorkspacePanelSearchQuery.h"
#include "FileSystemDomain/FileSystemSearchOutcome.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <QList>

#include <optional>

namespace WorkspacePanelDomain {

// The Search tab.
struct SearchPanelState {
    WorkspacePanelSearchQuery query;
    QList<WorkspacePanelSearchResult> results; // of the last completed search, in its order
    std::optional<QString> selectedResultID;
    // What the last completed search looked at; none before one, and for a query too short to search.
    std::optional<FileSystemDomain::FileSystemSearchCoverage> coverage;

    bool operator==(const SearchPanelState&) const = default;
};

} // namespace WorkspacePanelDomain
