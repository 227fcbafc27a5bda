#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"

#include <variant>

namespace WorkspaceIndexingDomain {

// The events of indexing. The coordinators report through a callback with their whole state and
// send none of these.
struct WorkspaceIndexingEvent {
    struct StateChanged {
        WorkspaceID workspace;
        WorkspaceIndexingState state;
        bool operator==(const StateChanged&) const = default;
    };
    struct SnapshotUpdated {
        WorkspaceID workspace;
        WorkspaceIndexSnapshot snapshot;
        bool operator==(const SnapshotUpdated&) const = default;
    };
    struct CollectionUpdated {
        WorkspaceIndexCollectionState state;
        bool operator==(const CollectionUpdated&) const = default;
    };

    std::variant<StateChanged, SnapshotUpdated, CollectionUpdated> value;

    bool operator==(const WorkspaceIndexingEvent&) const = default;
};

} // namespace WorkspaceIndexingDomain
