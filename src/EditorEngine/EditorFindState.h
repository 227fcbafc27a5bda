#pragma once

#include "EditorDomain/EditorRange.h"

#include <QList>
#include <QString>

#include <optional>

namespace EditorEngine {

// The in-editor find bar: the query, whether case matters, the occurrences the caller found
// (TextBuffer::ranges) and the current one.
struct EditorFindState {
    QString query;
    bool isCaseSensitive = false;
    QList<EditorDomain::EditorRange> matches;
    std::optional<qsizetype> activeMatchIndex;

    std::optional<EditorDomain::EditorRange> activeMatch() const;
    // Replaces the matches; the current index becomes 0 when unset, else is kept within the new
    // list, and is unset when the list is empty.
    void updateMatches(const QList<EditorDomain::EditorRange>& newMatches);
    // Steps to the next (or previous) match, wrapping around; nothing happens without matches.
    void advanceActiveMatch(bool backward);

    bool operator==(const EditorFindState&) const = default;
};

} // namespace EditorEngine
