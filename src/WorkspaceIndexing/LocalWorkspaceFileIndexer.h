#pragma once

#include "WorkspaceIndexing/WorkspaceFileIndexingService.h"
#include "WorkspaceIndexing/WorkspaceSymbolScanCache.h"
#include "WorkspaceIndexing/WorkspaceSymbolScanCandidate.h"

#include <functional>
#include <memory>

class QThreadPool;

namespace WorkspaceIndexing {

// Walks one root into a snapshot: the files worth indexing (excluded folder names cut off whole,
// regular files no larger than the limit, a language the editor knows, at most the limit of files,
// first come first kept), the symbols found in them and the number of folders left out by name.
// Symbols of files unchanged since an earlier run of this indexer come from its scan cache.
//
// Copies share the cache and the thread pools. A run works on a pool thread of its own and scans
// with up to the configured number of scans at once, the run's own thread one of them.
class LocalWorkspaceFileIndexer final : public WorkspaceFileIndexingService {
public:
    using SymbolScanner = std::function<QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol>(const WorkspaceIndexingDomain::WorkspaceIndexedFile&)>;

    // The pattern scanner and a new, empty cache of 5000 files.
    LocalWorkspaceFileIndexer();
    // `symbolScanner` must be callable from several threads at once.
    LocalWorkspaceFileIndexer(SymbolScanner symbolScanner, std::shared_ptr<WorkspaceSymbolScanCache> symbolCache);

    QFuture<WorkspaceIndexingResult> index(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace,
        const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration) const override;

    // The same run on the calling thread; `isCancelled` is asked at each entry and before each scan.
    WorkspaceIndexingResult indexNow(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace,
        const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration, const std::function<bool()>& isCancelled = {}) const;

    const std::shared_ptr<WorkspaceSymbolScanCache>& symbolCache() const { return symbolCache_; }

    // The symbols the language's patterns find in a file, line by line and within a line in
    // pattern order; columns count UTF-16 units from 1. An unreadable or non-UTF-8 file has none.
    static QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol> regexSymbols(const WorkspaceIndexingDomain::WorkspaceIndexedFile& file);

private:
    struct Walk;
    struct Pools;
    std::optional<Walk> walk(const WorkspaceIndexingDomain::WorkspaceDescriptor& workspace,
        const WorkspaceIndexingDomain::WorkspaceIndexingConfiguration& configuration, const std::function<bool()>& isCancelled) const;
    std::optional<QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol>> scanSymbols(const std::vector<WorkspaceSymbolScanCandidate>& candidates,
        qint64 maximumConcurrentScans, const std::function<bool()>& isCancelled) const;
    QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol> symbolsOf(const WorkspaceSymbolScanCandidate& candidate) const;

    SymbolScanner symbolScanner_;
    std::shared_ptr<WorkspaceSymbolScanCache> symbolCache_;
    std::shared_ptr<Pools> pools_;
};

} // namespace WorkspaceIndexing
