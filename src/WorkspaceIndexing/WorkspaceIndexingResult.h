#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"

#include <expected>

namespace WorkspaceIndexing {

// How a run that yields no snapshot ended: cancelled, or failed with an error's description.
struct WorkspaceIndexingFailure {
    bool isCancellation = false;
    QString description; // empty for a cancellation

    static WorkspaceIndexingFailure cancellation() { return { true, {} }; }
    static WorkspaceIndexingFailure error(QString description) { return { false, std::move(description) }; }

    bool operator==(const WorkspaceIndexingFailure&) const = default;
};

using WorkspaceIndexingResult = std::expected<WorkspaceIndexingDomain::WorkspaceIndexSnapshot, WorkspaceIndexingFailure>;

} // namespace WorkspaceIndexing
