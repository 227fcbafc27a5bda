/*
 * Keeps token lists by key in one hash and the tick of each key's last use in another. A lookup
 * that hits and a store both renew the tick, and a store that overfills the cache drops the key
 * with the lowest one. Both hashes must hold the same keys, or eviction would miss entries.
 */
#include "EditorUI/Views/BasicEditorSyntaxTokenCache.h"

#include <QHashFunctions>

namespace EditorUI {

size_t qHash(const BasicEditorSyntaxTokenCacheKey& key, size_t seed)
{
    return qHashMulti(seed, key.languageID, key.contentRevision, key.firstLine, key.lastLine, key.bufferLength, key.bufferLineCount);
}

std::optional<QList<EditorDomain::EditorSyntaxToken>> BasicEditorSyntaxTokenCache::tokens(const BasicEditorSyntaxTokenCacheKey& key)
{
    const auto found = entries_.constFind(key);
    if (found == entries_.cend())
        return std::nullopt;
    accessTicks_[key] = ++nextAccessTick_;
    return *found;
}

void BasicEditorSyntaxTokenCache::store(const BasicEditorSyntaxTokenCacheKey& key, QList<EditorDomain::EditorSyntaxToken> tokens)
{
    entries_.insert(key, std::move(tokens));
    accessTicks_[key] = ++nextAccessTick_;
    while (entries_.size() > maximumEntryCount && !accessTicks_.isEmpty()) {
        auto oldest = accessTicks_.cbegin();
        for (auto it = accessTicks_.cbegin(); it != accessTicks_.cend(); ++it) {
            if (it.value() < oldest.value())
                oldest = it;
        }
        // Copied out first, because the removal invalidates the iterator the key is read through.
        const BasicEditorSyntaxTokenCacheKey evicted = oldest.key();
        accessTicks_.remove(evicted);
        entries_.remove(evicted);
    }
}

void BasicEditorSyntaxTokenCache::removeAll()
{
    entries_.clear();
    accessTicks_.clear();
}

} // namespace EditorUI
