#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorDecoration.h"

#include <QList>

#include <optional>

namespace EditorEngine {

// One occurrence of a find model's query; its id is its index and range ("1-2-5-2-8").
struct EditorFindMatch {
    QString id;
    EditorRange range;
    qint64 index = 0;

    EditorFindMatch() = default;
    // A negative index is stored as 0.
    EditorFindMatch(const EditorRange& range, qint64 index);

    bool operator==(const EditorFindMatch&) const = default;
};

// The occurrences of a query in a text and the selected one, with wrapping movement. Computed
// in one call from a snapshot.
struct EditorFindModel {
    QString query;
    bool caseSensitive = false;
    QList<EditorFindMatch> matches;
    std::optional<qint64> selectedIndex;

    EditorFindModel() = default;
    EditorFindModel(const QString& query, bool caseSensitive, const QList<EditorFindMatch>& matches, std::optional<qint64> selectedIndex)
        : query(query), caseSensitive(caseSensitive), matches(matches), selectedIndex(selectedIndex)
    {
    }
    // Searches the buffer and selects the first match starting at or after the cursor (wrapping
    // to the first).
    static EditorFindModel searching(const QString& query, const TextBuffer& buffer, bool caseSensitive, qint64 cursorOffset);

    // The engine's literal search: plain text, canonically equivalent sequences matching, letter
    // case ignored unless caseSensitive; non-overlapping, in text order.
    static QList<Utf16Range> occurrences(const TextBuffer& buffer, const QString& query, bool caseSensitive);

    // A copy with the selection moved by a step, wrapping; from no selection a forward step
    // selects the first match and a backward one the last.
    EditorFindModel movingSelection(qint64 step) const;

    // One search-match decoration per match, each with a new id and the query as payload.
    QList<EditorDomain::EditorDecoration> decorations() const;

    bool operator==(const EditorFindModel&) const = default;
};

} // namespace EditorEngine
