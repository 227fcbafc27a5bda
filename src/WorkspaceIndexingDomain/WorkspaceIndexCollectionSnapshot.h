#pragma once

#include "WorkspaceIndexingDomain/WorkspaceIndexSnapshot.h"

#include <QHash>

namespace WorkspaceIndexingDomain {

// The latest snapshot of every root, at most one each.
struct WorkspaceIndexCollectionSnapshot {
    QHash<WorkspaceID, WorkspaceIndexSnapshot> snapshots;

    bool operator==(const WorkspaceIndexCollectionSnapshot&) const = default;

    // The snapshots by their roots' paths in a file browser's order (a stable sort of the map's order).
    QList<WorkspaceIndexSnapshot> orderedSnapshots() const;
    // Every snapshot's files, snapshot after snapshot in root order.
    QList<WorkspaceIndexedFile> allFiles() const;
    // Every snapshot's symbols, snapshot after snapshot in root order.
    QList<WorkspaceIndexedSymbol> allSymbols() const;
    qsizetype totalFileCount() const;
};

} // namespace WorkspaceIndexingDomain
