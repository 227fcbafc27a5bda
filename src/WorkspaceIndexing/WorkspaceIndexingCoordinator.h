#pragma once

#include "WorkspaceIndexing/WorkspaceFileIndexingService.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexingState.h"

#include <QFuture>

#include <functional>
#include <memory>

namespace WorkspaceIndexing {

// Indexes one root at a time and keeps its state: a new request cancels the one before, a cached
// snapshot of the same root is shown at once while the index is rebuilt, and a finished run passes
// through startingLanguageServices and indexing on its way to ready. A request that a newer one
// (or a cancellation) superseded publishes nothing more and leaves the newer one's task alone.
// Works on a thread of its own, like the collection coordinator.
class WorkspaceIndexingCoordinator {
public:
    using StateCallback = std::function<QFuture<void>(WorkspaceIndexingDomain::WorkspaceIndexingState)>;

    WorkspaceIndexingCoordinator(std::shared_ptr<const WorkspaceFileIndexingService> indexer, qint64 maximumCachedSnapshots);
    ~WorkspaceIndexingCoordinator();
    WorkspaceIndexingCoordinator(const WorkspaceIndexingCoordinator&) = delete;
    WorkspaceIndexingCoordinator& operator=(const WorkspaceIndexingCoordinator&) = delete;

    QFuture<WorkspaceIndexingDomain::WorkspaceIndexingState> state() const;
    // Answers the state once the run has been handled. Never fails.
    QFuture<WorkspaceIndexingDomain::WorkspaceIndexingState> index(WorkspaceIndexingDomain::WorkspaceDescriptor workspace,
        WorkspaceIndexingDomain::WorkspaceIndexingConfiguration configuration, StateCallback onStateChange = {});
    QFuture<void> cancelIndexing(StateCallback onStateChange = {});
    QFuture<void> markSnapshotUsed(WorkspaceIndexingDomain::WorkspaceID workspace);
    QFuture<void> evictSnapshotsOverLimit();

private:
    class Actor;
    std::unique_ptr<Actor> actor_;
};

} // namespace WorkspaceIndexing
