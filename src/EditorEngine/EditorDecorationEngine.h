#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorDecoration.h"

#include <QList>

namespace EditorEngine {

using EditorDomain::EditorDecoration;
using EditorDomain::EditorDecorationLayer;
using EditorDomain::EditorDecorationRangeBehavior;
using EditorDomain::EditorDecorationSeverity;

// The decorations of one editor in one fixed order (layer by raw value, then start, then end;
// stable), with the standard builders: current line, bracket pair, diagnostics, search matches.
struct EditorDecorationEngine {
    QList<EditorDecoration> decorations;

    EditorDecorationEngine() = default;
    explicit EditorDecorationEngine(QList<EditorDecoration> decorations);

    // Removes the layer's decorations (all of them without a layer), adds the given ones, sorts.
    void replaceDecorations(const QList<EditorDecoration>& replacement, std::optional<EditorDecorationLayer> layer);
    // Those touching the lines from startLine over lineCount lines, sorted.
    QList<EditorDecoration> visibleDecorations(qint64 startLine, qint64 lineCount) const;
    // The decorations carried through a change: moved with the text after it, stretched over
    // the inserted text when they overlap it, or dropped when closed and overlapping.
    QList<EditorDecoration> decorationsApplying(const TextChange& change, const TextBuffer& before, const TextBuffer& after) const;

    static EditorDecoration currentLineDecoration(qint64 offset, const TextBuffer& buffer);
    // The bracket at the offset (the last unit at or past the end) and its partner; none or two.
    static QList<EditorDecoration> bracketMatchDecorations(qint64 offset, const TextBuffer& buffer);
    struct Diagnostic {
        EditorRange range;
        EditorDecorationSeverity severity = EditorDecorationSeverity::info;
        QString message;
    };
    static QList<EditorDecoration> diagnosticDecorations(const QList<Diagnostic>& diagnostics);
    // Canonically equivalent occurrences, ignoring case unless caseSensitive; the query as payload.
    static QList<EditorDecoration> searchDecorations(const QString& query, const TextBuffer& buffer, bool caseSensitive);

    // The decoration order.
    static bool precedes(const EditorDecoration& a, const EditorDecoration& b);
    static void sort(QList<EditorDecoration>& decorations);

    bool operator==(const EditorDecorationEngine&) const = default;
};

} // namespace EditorEngine
