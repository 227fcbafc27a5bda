#pragma once

#include "EditorDomain/EditorSelection.h"
#include "EditorDomain/Utf16Range.h"

#include <QDateTime>
#include <QString>

namespace EditorDomain {

// How an edit came about; an undo's inverse edit is recorded as silent.
enum class EditorEditKind {
    typing,
    semantic,
    silent,
};

// One undoable edit of a document's text, in offset form.
struct EditorEditOperation {
    Utf16Range replacedRange; // in the text before the edit
    QString replacedText;
    QString insertedText;
    EditorSelection beforeSelection;
    EditorSelection afterSelection;
    EditorEditKind kind = EditorEditKind::typing;
    QDateTime timestamp;

    // The one replacement that turns `beforeText` into `afterText`: the longest common prefix,
    // then the longest common suffix that does not overlap it, compared in UTF-16 code units.
    // Neither end splits a surrogate pair, so both texts stay valid UTF-16.
    static EditorEditOperation between(const QString& beforeText, const QString& afterText, EditorSelection beforeSelection,
        EditorSelection afterSelection, EditorEditKind kind, QDateTime timestamp);

    // Where the inserted text stands after the edit (what an undo replaces).
    Utf16Range insertedRange() const { return { replacedRange.location, insertedText.size() }; }

    bool operator==(const EditorEditOperation&) const = default;
};

} // namespace EditorDomain
