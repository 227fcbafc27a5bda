#pragma once

#include "CommandPalette/CommandPaletteItemProvider.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexCollectionSnapshot.h"

#include <functional>
#include <optional>

namespace CommandPaletteWorkspaceIndexing {

// The palette's entries for the indexed files (files mode) and symbols (symbols mode) of every
// root; other modes get none. The query's text is not looked at: the palette matches and ranks
// what comes back. The index is read anew, on the main thread, at every request, and the entries
// are built off it, in root order.
class WorkspaceIndexCommandPaletteProvider final : public CommandPalette::CommandPaletteItemProvider {
public:
    using CollectionSnapshotProvider = std::function<std::optional<WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot>()>;
    using SnapshotProvider = std::function<std::optional<WorkspaceIndexingDomain::WorkspaceIndexSnapshot>()>;

    // `collectionSnapshotProvider` is called on the main thread; nothing from it means no entries.
    explicit WorkspaceIndexCommandPaletteProvider(CollectionSnapshotProvider collectionSnapshotProvider);
    explicit WorkspaceIndexCommandPaletteProvider(WorkspaceIndexingDomain::WorkspaceIndexSnapshot snapshot);
    explicit WorkspaceIndexCommandPaletteProvider(WorkspaceIndexingDomain::WorkspaceIndexCollectionSnapshot collectionSnapshot);
    // One root's snapshot, asked for on the main thread.
    static WorkspaceIndexCommandPaletteProvider fromSnapshotProvider(SnapshotProvider snapshotProvider);

    QFuture<QList<CommandPalette::CommandPaletteItem>> items(const CommandPalette::CommandPaletteQuery& query) override;

    static CommandPalette::CommandPaletteItem fileItem(const WorkspaceIndexingDomain::WorkspaceIndexedFile& file);
    static CommandPalette::CommandPaletteItem symbolItem(const WorkspaceIndexingDomain::WorkspaceIndexedSymbol& symbol);

private:
    CollectionSnapshotProvider snapshotProvider_;
};

} // namespace CommandPaletteWorkspaceIndexing
