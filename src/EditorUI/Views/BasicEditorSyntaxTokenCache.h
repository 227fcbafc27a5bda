#pragma once

#include "EditorDomain/EditorSyntaxToken.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace EditorUI {

// The tokens of one window of lines at one revision of one buffer shape.
struct BasicEditorSyntaxTokenCacheKey {
    QString languageID;
    qint64 contentRevision = 0;
    qint64 firstLine = 1;
    qint64 lastLine = 1;
    qint64 bufferLength = 0;
    qint64 bufferLineCount = 0;
    bool operator==(const BasicEditorSyntaxTokenCacheKey&) const = default;
};

size_t qHash(const BasicEditorSyntaxTokenCacheKey& key, size_t seed = 0);

// The tokens of the last windows a text surface coloured, least recently used first out: scrolling
// back to a window at the same revision costs no tokenization. Main thread.
class BasicEditorSyntaxTokenCache {
public:
    static constexpr qsizetype maximumEntryCount = 24;

    std::optional<QList<EditorDomain::EditorSyntaxToken>> tokens(const BasicEditorSyntaxTokenCacheKey& key);
    void store(const BasicEditorSyntaxTokenCacheKey& key, QList<EditorDomain::EditorSyntaxToken> tokens);
    void removeAll();

    qsizetype count() const { return entries_.size(); }
    bool contains(const BasicEditorSyntaxTokenCacheKey& key) const { return entries_.contains(key); }

private:
    QHash<BasicEditorSyntaxTokenCacheKey, QList<EditorDomain::EditorSyntaxToken>> entries_;
    QHash<BasicEditorSyntaxTokenCacheKey, quint64> accessTicks_;
    quint64 nextAccessTick_ = 0; // wraps instead of failing
};

} // namespace EditorUI
