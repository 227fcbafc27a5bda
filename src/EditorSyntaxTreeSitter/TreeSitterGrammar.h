#pragma once

#include "EditorSyntaxTreeSitter/TreeSitterTree.h"

#include "EditorEngine/TextBuffer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace EditorSyntaxTreeSitter {

// One tree-sitter language: its parser, its compiled highlight query and a least-recently-used
// cache of parse trees by document, from which an edited document is re-parsed incrementally.
// Every operation may be called from any thread; the parser runs under the grammar's lock, one
// parse at a time, while queries run on the callers' own tree copies.
class TreeSitterGrammar {
public:
    static constexpr qsizetype cacheCapacity = 16;
    // Texts longer than this (UTF-16 units) are not parsed: a tree costs tens of bytes per byte
    // of text (a minified script near a hundred), so a 5 MB file would cost hundreds of
    // megabytes. Past a mebibyte, where the editor counts a file as large, the regex grammars
    // colour the lines in sight instead.
    static constexpr qint64 maxParsedLength = 1'048'576;

    // None when the query does not compile for the language or the parser rejects the language.
    static std::unique_ptr<TreeSitterGrammar> make(const TSLanguage* language, const QByteArray& highlightsQuery);
    ~TreeSitterGrammar();
    TreeSitterGrammar(const TreeSitterGrammar&) = delete;
    TreeSitterGrammar& operator=(const TreeSitterGrammar&) = delete;

    const TSLanguage* language() const { return language_; }
    // Immutable once compiled: any thread may run it with a cursor of its own.
    const TSQuery* highlightsQuery() const { return query_; }

    // A tree of exactly this text, the caller's own copy. The cache key is the document id (none
    // shares the empty key); a cached tree of the key is the starting point of an incremental
    // re-parse. None when the parse fails or the text is too long; the key's entry is dropped.
    TreeSitterTree tree(const EditorEngine::TextBuffer& text, const std::optional<QString>& cacheKey);

    // Keeps the `keeping` most recently used trees.
    void trimCache(qsizetype keeping);
    // Drops the tree cached under the key (a closed document's).
    void forget(const QString& key);

    // The cache keys, least recently used first.
    QStringList cachedKeys() const;
    // How many parses ran, for tests and measurement.
    struct ParseCounts {
        int fromScratch = 0;
        int incremental = 0;
        bool operator==(const ParseCounts&) const = default;
    };
    ParseCounts parseCounts() const;

private:
    struct CacheEntry {
        EditorEngine::TextBuffer source;
        bool loneCarriageReturns = false;
        TreeSitterTree tree;
    };

    TreeSitterGrammar() = default;
    TSTree* parse(const EditorEngine::TextBuffer& text, const TSTree* oldTree);
    // Stores under `key`, hands back what it replaces or pushes out of the cache.
    void store(const QString& key, CacheEntry entry, std::vector<TreeSitterTree>& released);
    void remove(const QString& key, std::vector<TreeSitterTree>& released);

    const TSLanguage* language_ = nullptr;
    TSQuery* query_ = nullptr;
    TSParser* parser_ = nullptr;
    mutable std::mutex lock_;
    std::map<QString, CacheEntry> cache_;
    QStringList lru_;
    ParseCounts counts_;
};

} // namespace EditorSyntaxTreeSitter
