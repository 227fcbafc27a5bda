#pragma once

#include "FileSystemDomain/FileSystemSearchOutcome.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <QList>

#include <optional>

namespace WorkspacePanelDomain {

// A search's matching lines in the panel's values, and how much of the folders it looked at
// (none when the query was too short to search).
struct WorkspacePanelSearchOutcome {
    QList<WorkspacePanelSearchResult> results;
    std::optional<FileSystemDomain::FileSystemSearchCoverage> coverage;

    bool operator==(const WorkspacePanelSearchOutcome&) const = default;
};

} // namespace WorkspacePanelDomain
