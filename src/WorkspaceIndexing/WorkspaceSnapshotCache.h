#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"

#include <QHash>
#include <QList>

#include <optional>

namespace WorkspaceIndexing {

// The recently completed snapshots of the indexing coordinators, least recently used out first.
// A capacity of 0 (or less) keeps nothing.
class WorkspaceSnapshotCache {
public:
    explicit WorkspaceSnapshotCache(qint64 maximumCachedSnapshots)
        : capacity_(std::max<qint64>(0, maximumCachedSnapshots))
    {
    }

    qint64 capacity() const { return capacity_; }

    // The cached snapshot of an id when it belongs to `rootPath`; marks the id used on a hit.
    std::optional<WorkspaceIndexingDomain::WorkspaceIndexSnapshot> snapshot(const WorkspaceIndexingDomain::WorkspaceID& id,
        const QString& rootPath);
    // Caches a completed snapshot under its own workspace id, marks it used and evicts over the
    // limit; nothing with a capacity of 0.
    void store(const WorkspaceIndexingDomain::WorkspaceIndexSnapshot& snapshot);

    // Moves the id to the most recently used end.
    void markSnapshotUsed(const WorkspaceIndexingDomain::WorkspaceID& id);
    // Removes the least recently used ids while more than the capacity are kept.
    void evictSnapshotsOverLimit();

    bool contains(const WorkspaceIndexingDomain::WorkspaceID& id) const { return snapshots_.contains(id); }
    const QList<WorkspaceIndexingDomain::WorkspaceID>& accessOrder() const { return accessOrder_; }

private:
    qint64 capacity_;
    QHash<WorkspaceIndexingDomain::WorkspaceID, WorkspaceIndexingDomain::WorkspaceIndexSnapshot> snapshots_;
    QList<WorkspaceIndexingDomain::WorkspaceID> accessOrder_;
};

} // namespace WorkspaceIndexing
