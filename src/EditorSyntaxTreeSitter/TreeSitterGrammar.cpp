/*
 * Builds a grammar from a language and its query, then answers requests for trees from a cache, by
 * an incremental parse or by a full one. A tree obtained for a text is stored under the request's
 * key, and the caller gets a separate copy. The map and the recency list hold the same keys and
 * change together in store() and remove(), which, like parse(), expect the lock to be held. Trees
 * leaving the cache are collected in a vector declared before the lock guard, and so destroyed
 * after it.
 */
#include "EditorSyntaxTreeSitter/TreeSitterGrammar.h"

#include "EditorSyntaxTreeSitter/TreeSitterTextInput.h"

namespace EditorSyntaxTreeSitter {

using EditorEngine::TextBuffer;

// Each early return destroys the partly built grammar, whose destructor frees whichever of the
// query and parser already exist.
std::unique_ptr<TreeSitterGrammar> TreeSitterGrammar::make(const TSLanguage* language, const QByteArray& highlightsQuery)
{
    if (!language)
        return nullptr;
    std::unique_ptr<TreeSitterGrammar> grammar(new TreeSitterGrammar);
    grammar->language_ = language;
    uint32_t errorOffset = 0;
    TSQueryError error = TSQueryErrorNone;
    grammar->query_ = ts_query_new(language, highlightsQuery.constData(), static_cast<uint32_t>(highlightsQuery.size()), &errorOffset, &error);
    if (!grammar->query_ || error != TSQueryErrorNone)
        return nullptr;
    grammar->parser_ = ts_parser_new();
    if (!grammar->parser_ || !ts_parser_set_language(grammar->parser_, language))
        return nullptr;
    return grammar;
}

TreeSitterGrammar::~TreeSitterGrammar()
{
    cache_.clear();
    if (parser_)
        ts_parser_delete(parser_);
    if (query_)
        ts_query_delete(query_);
}

// Call with lock_ held, as the parser is shared, mutable state. An old tree must already carry the
// edit that leads to this text; null asks for a full parse. The caller owns the result.
TSTree* TreeSitterGrammar::parse(const TextBuffer& text, const TSTree* oldTree)
{
    return ts_parser_parse(parser_, oldTree, TreeSitterTextInput::input(text));
}

TreeSitterTree TreeSitterGrammar::tree(const TextBuffer& text, const std::optional<QString>& cacheKey)
{
    // Trees that leave the cache are deleted after the lock is released.
    std::vector<TreeSitterTree> released;
    const std::scoped_lock guard(lock_);
    const QString key = cacheKey.value_or(QString());

    if (text.utf16Length() > maxParsedLength) {
        remove(key, released);
        return nullptr;
    }

    // Stays unset only when the key has no entry; that case alone needs the scan of the whole text
    // further down.
    std::optional<bool> loneCarriageReturns;
    if (const auto found = cache_.find(key); found != cache_.end()) {
        const CacheEntry& cached = found->second;
        const TreeSitterTextInput::CommonEnds ends = cached.source.isSameSnapshot(text)
            ? TreeSitterTextInput::CommonEnds { text.utf16Length(), 0 }
            : TreeSitterTextInput::commonEnds(cached.source, text);
        // Only the changed middle can bring a lone CR into a text that had none (and the unit
        // before it, a CR that lost its LF).
        loneCarriageReturns = cached.loneCarriageReturns
            || TreeSitterTextInput::hasLoneCarriageReturn(text, ends.prefix - 1, text.utf16Length() - ends.suffix);
        // Once set, the flag is carried through incremental parses without another scan; only a
        // text with no cached entry has it worked out afresh.
        const auto edit = TreeSitterTextInput::edit(cached.source, cached.loneCarriageReturns, text, *loneCarriageReturns, ends);
        // No edit means the cached tree already fits. The entry is stored again with the new text
        // as its source, which also makes the key the most recent, and no parse is counted.
        if (!edit) {
            TreeSitterTree same(ts_tree_copy(cached.tree.get()));
            // The new entry is complete before store() runs, so `cached` is read before its tree
            // is moved out of the map.
            store(key, CacheEntry { text, cached.loneCarriageReturns, TreeSitterTree(ts_tree_copy(cached.tree.get())) }, released);
            return same;
        }
        // The cached tree is never edited: its copy is, and the cached one stays whole for
        // callers still querying their own copies of it.
        TreeSitterTree edited(ts_tree_copy(cached.tree.get()));
        // If the copy or the incremental parse fails, control falls through to a full parse, with
        // the flag already known.
        if (edited) {
            ts_tree_edit(edited.get(), &*edit);
            if (TSTree* parsed = parse(text, edited.get())) {
                ++counts_.incremental;
                TreeSitterTree result(ts_tree_copy(parsed));
                store(key, CacheEntry { text, *loneCarriageReturns, TreeSitterTree(parsed) }, released);
                return result;
            }
        }
    }

    if (!loneCarriageReturns)
        loneCarriageReturns = TreeSitterTextInput::hasLoneCarriageReturn(text, 0, text.utf16Length());
    if (TSTree* parsed = parse(text, nullptr)) {
        ++counts_.fromScratch;
        TreeSitterTree result(ts_tree_copy(parsed));
        store(key, CacheEntry { text, *loneCarriageReturns, TreeSitterTree(parsed) }, released);
        return result;
    }
    remove(key, released);
    return nullptr;
}

void TreeSitterGrammar::store(const QString& key, CacheEntry entry, std::vector<TreeSitterTree>& released)
{
    // Moved out first, because assigning over the entry would delete the old tree while the lock
    // is held.
    if (const auto found = cache_.find(key); found != cache_.end())
        released.push_back(std::move(found->second.tree));
    cache_.insert_or_assign(key, std::move(entry));
    // Removing before appending keeps each key in the list once, with the newest last; the loop
    // below therefore evicts older keys first. A 17th key pushes out the least recently used one.
    lru_.removeAll(key);
    lru_.append(key);
    while (lru_.size() > cacheCapacity)
        remove(lru_.first(), released);
}

void TreeSitterGrammar::remove(const QString& key, std::vector<TreeSitterTree>& released)
{
    if (const auto found = cache_.find(key); found != cache_.end()) {
        released.push_back(std::move(found->second.tree));
        cache_.erase(found);
    }
    lru_.removeAll(key);
}

// Waits for the lock, and so for a parse in progress. With 10 trees and `keeping` 8 the two oldest
// go; a negative value empties the cache like 0.
void TreeSitterGrammar::trimCache(qsizetype keeping)
{
    std::vector<TreeSitterTree> released;
    const std::scoped_lock guard(lock_);
    while (lru_.size() > std::max<qsizetype>(keeping, 0))
        remove(lru_.first(), released);
}

void TreeSitterGrammar::forget(const QString& key)
{
    std::vector<TreeSitterTree> released;
    const std::scoped_lock guard(lock_);
    remove(key, released);
}

QStringList TreeSitterGrammar::cachedKeys() const
{
    const std::scoped_lock guard(lock_);
    return lru_;
}

TreeSitterGrammar::ParseCounts TreeSitterGrammar::parseCounts() const
{
    const std::scoped_lock guard(lock_);
    return counts_;
}

} // namespace EditorSyntaxTreeSitter
