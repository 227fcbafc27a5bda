#pragma once

#include "EditorDomain/GutterItem.h"

#include <QHash>
#include <QList>

namespace EditorUI {

// The gutter's lanes and width: a glyph lane (16, else a 6-point margin), the number lane for
// the largest line number (7 a digit at the default font size, scaled with the editor's font;
// at least 2 digits and 16 points), a fold lane (18) and a 6-point right margin.
struct BasicEditorGutterLayout {
    qint64 maxLineNumber = 1;
    bool hasLeftGlyphLane = false;
    bool hasFoldLane = false;

    using ItemsByLine = QHash<qint64, QList<EditorDomain::GutterItem>>;

    // The lanes the items need.
    static BasicEditorGutterLayout forItems(qint64 maxLineNumber, const ItemsByLine& itemsByLine);
    static BasicEditorGutterLayout forItems(qint64 maxLineNumber, const QList<EditorDomain::GutterItem>& items);

    double leadingWidth() const { return hasLeftGlyphLane ? 16 : 6; }
    double foldLaneWidth() const { return hasFoldLane ? 18 : 0; }
    double width() const;
    // The line numbers grow with the editor's font: 1 at its default size.
    static double numberScale();

    bool operator==(const BasicEditorGutterLayout&) const = default;
};

// How wide a text's horizontal scrolling must reach for lines of these lengths (UTF-16 units),
// at the editor's character width: widest line plus 34, between 320 and 24,000.
double basicEditorHorizontalContentWidth(const QList<qint64>& lineContentLengths);

} // namespace EditorUI
