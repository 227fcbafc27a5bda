#pragma once

#include "FileSystemDomain/FileSystemSearchOutcome.h"
#include "WorkspacePanelDomain/WorkspacePanelSearchResult.h"

#include <QList>

#include <functional>
#include <optional>

namespace WorkspacePanelDomain {

// A search's matching lines in the panel's values, and how much of the folders it looked at
// (none when the query was too short to search).
struct WorkspacePanelSearchOutcome {
    QList<WorkspacePanelSearchResult> results;
    std::optional<FileSystemDomain::FileSystemSearchCoverage> coverage;

    bool operator==(const WorkspacePanelSearchOutcome&) const = default;
};

// What a search hands each result to as it is found, what tells it to stop, and how many results
// it may give at most (over every root); as the file-system search's sink.
struct WorkspacePanelSearchSink {
    std::function<void(const WorkspacePanelSearchResult&)> onResult;
    std::function<bool()> isCancelled;
    std::optional<qsizetype> resultLimit;
};

} // namespace WorkspacePanelDomain
