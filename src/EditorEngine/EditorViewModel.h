#pragma once

#include "EditorEngine/TextBuffer.h"

#include "EditorDomain/EditorConfiguration.h"
#include "EditorDomain/EditorDecoration.h"
#include "EditorDomain/EditorGutterGlyph.h"
#include "EditorDomain/EditorOverviewRulerMarker.h"
#include "EditorDomain/EditorSelection.h"

#include <QList>

namespace EditorEngine {

using EditorDomain::EditorConfiguration;
using EditorDomain::EditorGutterGlyph;
using EditorDomain::EditorGutterLane;
using EditorDomain::EditorIndentGuide;
using EditorDomain::EditorLineNumberMode;
using EditorDomain::EditorOverviewRulerMarker;

// The visible window: the first line shown and how many lines fit.
struct EditorViewport {
    qint64 startLine = 1;
    qint64 visibleLineCount = 0;
    bool operator==(const EditorViewport&) const = default;
};

struct EditorVisualLine {
    qint64 lineNumber = 1;
    Utf16Range range; // with the line break
    QString text;     // without it

    EditorVisualLine() = default;
    EditorVisualLine(qint64 lineNumber, Utf16Range range, QString text) : lineNumber(std::max<qint64>(lineNumber, 1)), range(range), text(std::move(text)) { }
    bool operator==(const EditorVisualLine&) const = default;
};

struct EditorGutterLine {
    qint64 lineNumber = 1;
    QString label;
    bool isCurrentLine = false;

    EditorGutterLine() = default;
    EditorGutterLine(qint64 lineNumber, QString label, bool isCurrentLine)
        : lineNumber(std::max<qint64>(lineNumber, 1)), label(std::move(label)), isCurrentLine(isCurrentLine)
    {
    }
    bool operator==(const EditorGutterLine&) const = default;
};

struct EditorGutterModel {
    EditorLineNumberMode mode = EditorLineNumberMode::absolute;
    QList<EditorGutterLine> lines;
    QList<EditorGutterGlyph> glyphs;
    QList<EditorGutterLane> lanes;
    qint64 digitCount = 2; // at least 2
    bool glyphMarginEnabled = false;

    bool operator==(const EditorGutterModel&) const = default;
};

// Marks along the scroll bar, sorted by line and then layer.
struct EditorOverviewRulerModel {
    QList<EditorOverviewRulerMarker> markers;
    qint64 lineCount = 1;

    EditorOverviewRulerModel() = default;
    EditorOverviewRulerModel(QList<EditorOverviewRulerMarker> markers, qint64 lineCount);
    // 0 for line 1, 1 for the last line; not clamped.
    double position(const EditorOverviewRulerMarker& marker) const;

    bool operator==(const EditorOverviewRulerModel&) const = default;
};

// What one editor surface shows, computed from plain values on demand: visible lines, the gutter,
// indent guides, the overview ruler and the position under a visible row and column.
struct EditorViewModel {
    TextBuffer buffer;
    EditorConfiguration configuration;
    EditorViewport viewport;
    EditorDomain::EditorSelection selection;
    QList<EditorDomain::EditorDecoration> decorations;

    EditorPosition cursorPosition() const { return buffer.lineColumn(selection.location); }
    QList<EditorVisualLine> visibleLines() const;
    EditorGutterModel gutterModel() const;
    QList<EditorGutterGlyph> gutterGlyphs() const;
    QList<EditorGutterLane> gutterLanes() const;
    // None when guides are off or the tab size is below 1.
    QList<EditorIndentGuide> indentGuides() const;
    QList<qint64> indentLevels(QStringView lineText) const;
    EditorOverviewRulerModel overviewRulerModel() const;
    EditorPosition position(qint64 visibleRow, qint64 column) const;

    bool operator==(const EditorViewModel&) const = default;
};

} // namespace EditorEngine
