#pragma once

#include "WorkspaceIndexing/WorkspaceFileIndexingService.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionState.h"

#include <QFuture>

#include <functional>
#include <memory>
#include <optional>

namespace WorkspaceIndexing {

// Keeps the index of a set of roots current. Each call hands over every root that should be
// indexed now: roots no longer listed are dropped (their work cancelled, their state forgotten),
// each listed root that is neither running nor indexed for the same path gets one indexing task, a
// recently built snapshot is shown at once from a small cache while it is refreshed, and the whole
// state is published through the caller's callback after every change. Results of superseded runs
// are told apart by a generation token per root and dropped.
//
// The coordinator works on a thread of its own; every operation may be called from any thread and
// answers with a future. It suspends only while it awaits a callback or its tasks, and other calls
// run in between.
class WorkspaceIndexingCollectionCoordinator {
public:
    // Receives each published state; the coordinator awaits the returned future before going on.
    using StateCallback = std::function<QFuture<void>(WorkspaceIndexingDomain::WorkspaceIndexCollectionState)>;

    // A negative capacity keeps no snapshots, like 0.
    WorkspaceIndexingCollectionCoordinator(std::shared_ptr<const WorkspaceFileIndexingService> indexer, qint64 maximumCachedSnapshots);
    // Cancels every running task; calls still waiting end cancelled.
    ~WorkspaceIndexingCollectionCoordinator();
    WorkspaceIndexingCollectionCoordinator(const WorkspaceIndexingCollectionCoordinator&) = delete;
    WorkspaceIndexingCollectionCoordinator& operator=(const WorkspaceIndexingCollectionCoordinator&) = delete;

    QFuture<WorkspaceIndexingDomain::WorkspaceIndexCollectionState> state() const;

    // Indexes exactly these roots (the first descriptor of each root path counts); answers the state
    // once every listed root with a running task has been handled. Never fails.
    QFuture<WorkspaceIndexingDomain::WorkspaceIndexCollectionState> indexCollection(QList<WorkspaceIndexingDomain::WorkspaceDescriptor> workspaces,
        WorkspaceIndexingDomain::WorkspaceIndexingConfiguration configuration, StateCallback onStateChange = {});

    // Cancels the given roots' tasks (all running ones when none are given) and makes them idle.
    QFuture<void> cancelIndexing(std::optional<QSet<WorkspaceIndexingDomain::WorkspaceID>> workspaces = std::nullopt,
        StateCallback onStateChange = {});

    QFuture<void> markSnapshotUsed(WorkspaceIndexingDomain::WorkspaceID workspace);
    QFuture<void> evictSnapshotsOverLimit();

private:
    class Actor;
    std::unique_ptr<Actor> actor_;
};

} // namespace WorkspaceIndexing
