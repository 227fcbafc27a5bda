#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionSnapshot.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingState.h"

namespace WorkspaceIndexingDomain {

// What is published about all roots: the snapshot shown for each, and each one's state. A root may
// have a state and no snapshot (while it is scanned for the first time, or after a failure).
struct WorkspaceIndexCollectionState {
    WorkspaceIndexCollectionSnapshot snapshot;
    QHash<WorkspaceID, WorkspaceIndexingState> states;

    bool operator==(const WorkspaceIndexCollectionState&) const = default;

    // Whether any root is being scanned or indexed; the snapshots are not consulted.
    bool isIndexing() const;
};

} // namespace WorkspaceIndexingDomain
