#include "WorkspaceIndexing/WorkspaceSymbolScanCache.h"

namespace WorkspaceIndexing {

using WorkspaceIndexingDomain::WorkspaceIndexedSymbol;

std::optional<QList<WorkspaceIndexedSymbol>> WorkspaceSymbolScanCache::symbols(const QString& path,
    const WorkspaceSymbolFileSignature& signature, EditorDomain::EditorLanguageIdentifier language)
{
    std::lock_guard lock(mutex_);
    const auto entry = entries_.constFind(path);
    if (entry != entries_.cend() && entry->signature == signature && entry->language == language) {
        touch(path);
        return entry->symbols;
    }
    if (entry != entries_.cend()) {
        entries_.erase(entry);
        if (const auto tick = accessTicks_.constFind(path); tick != accessTicks_.cend()) {
            pathsByTick_.erase(*tick);
            accessTicks_.erase(tick);
        }
    }
    return std::nullopt;
}

void WorkspaceSymbolScanCache::store(QList<WorkspaceIndexedSymbol> symbols, const QString& path, const WorkspaceSymbolFileSignature& signature,
    EditorDomain::EditorLanguageIdentifier language)
{
    std::lock_guard lock(mutex_);
    entries_.insert(path, WorkspaceSymbolCacheEntry { signature, language, std::move(symbols) });
    touch(path);
    evictLeastRecentlyUsed();
}

void WorkspaceSymbolScanCache::touch(const QString& path)
{
    if (const auto old = accessTicks_.constFind(path); old != accessTicks_.cend())
        pathsByTick_.erase(*old);
    const std::uint64_t tick = ++nextAccessTick_;
    accessTicks_.insert(path, tick);
    pathsByTick_.emplace(tick, path);
}

void WorkspaceSymbolScanCache::evictLeastRecentlyUsed()
{
    while (entries_.size() > maximumCachedFiles && !pathsByTick_.empty()) {
        const auto oldest = pathsByTick_.begin();
        entries_.remove(oldest->second);
        accessTicks_.remove(oldest->second);
        pathsByTick_.erase(oldest);
    }
}

qint64 WorkspaceSymbolScanCache::count() const
{
    std::lock_guard lock(mutex_);
    return entries_.size();
}

bool WorkspaceSymbolScanCache::contains(const QString& path) const
{
    std::lock_guard lock(mutex_);
    return entries_.contains(path);
}

std::optional<std::uint64_t> WorkspaceSymbolScanCache::accessTick(const QString& path) const
{
    std::lock_guard lock(mutex_);
    if (const auto tick = accessTicks_.constFind(path); tick != accessTicks_.cend())
        return *tick;
    return std::nullopt;
}

} // namespace WorkspaceIndexing
