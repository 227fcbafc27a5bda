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
    QList<WorkspacePanelSearchResult> results; // of the last search, in its order, as it finds them
    std::optional<QString> selectedResultID;
    // A search runs: more results may come.
    bool isSearching = false;
    // What the last completed search looked at; none before one, while one runs, and for a query
    // too short to search.
    std::optional<FileSystemDomain::FileSystemSearchCoverage> coverage;

    bool operator==(const SearchPanelState&) const = default;
};

} // namespace WorkspacePanelDomain
