#include "WorkspaceIndexing/WorkspaceSnapshotCache.h"

namespace WorkspaceIndexing {

using namespace WorkspaceIndexingDomain;

std::optional<WorkspaceIndexSnapshot> WorkspaceSnapshotCache::snapshot(const WorkspaceID& id, const QString& rootPath)
{
    const auto cached = snapshots_.constFind(id);
    if (cached == snapshots_.cend() || cached->workspace.rootPath != rootPath)
        return std::nullopt;
    WorkspaceIndexSnapshot found = *cached;
    markSnapshotUsed(id);
    return found;
}

void WorkspaceSnapshotCache::store(const WorkspaceIndexSnapshot& snapshot)
{
    if (capacity_ <= 0)
        return;
    snapshots_.insert(snapshot.workspace.id, snapshot);
    markSnapshotUsed(snapshot.workspace.id);
    evictSnapshotsOverLimit();
}

void WorkspaceSnapshotCache::markSnapshotUsed(const WorkspaceID& id)
{
    accessOrder_.removeAll(id);
    accessOrder_.append(id);
}

void WorkspaceSnapshotCache::evictSnapshotsOverLimit()
{
    while (!accessOrder_.isEmpty() && accessOrder_.size() > capacity_)
        snapshots_.remove(accessOrder_.takeFirst());
}

} // namespace WorkspaceIndexing
