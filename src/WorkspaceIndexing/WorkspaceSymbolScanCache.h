#pragma once

#include "WorkspaceIndexing/WorkspaceSymbolCacheEntry.h"

#include <QHash>

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace WorkspaceIndexing {

// The symbols of recently scanned files by absolute path, least recently used out first. Every
// operation runs alone (one lock around each whole operation, none held while scanning), so an
// entry and its use tick always change together.
class WorkspaceSymbolScanCache {
public:
    static constexpr qint64 maximumCachedFiles = 5000;

    WorkspaceSymbolScanCache() = default;

    // The cached symbols when the entry matches the signature and language; a mismatching entry
    // is dropped, so the next lookup misses too.
    std::optional<QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol>> symbols(const QString& path,
        const WorkspaceSymbolFileSignature& signature, EditorDomain::EditorLanguageIdentifier language);
    // Records a scan result (replacing any entry), then evicts down to capacity.
    void store(QList<WorkspaceIndexingDomain::WorkspaceIndexedSymbol> symbols, const QString& path,
        const WorkspaceSymbolFileSignature& signature, EditorDomain::EditorLanguageIdentifier language);

    qint64 count() const;
    bool contains(const QString& path) const;
    // The tick of a path's last use, for tests of the order.
    std::optional<std::uint64_t> accessTick(const QString& path) const;

private:
    void touch(const QString& path);
    void evictLeastRecentlyUsed();

    mutable std::mutex mutex_;
    QHash<QString, WorkspaceSymbolCacheEntry> entries_;
    QHash<QString, std::uint64_t> accessTicks_;
    std::map<std::uint64_t, QString> pathsByTick_; // the oldest use first
    std::uint64_t nextAccessTick_ = 0;
};

} // namespace WorkspaceIndexing
