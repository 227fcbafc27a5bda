#pragma once

#include "EditorUI/Views/BasicEditorGutterLayout.h"
#include "EditorUI/Views/BasicEditorGutterLines.h"

#include <QList>

namespace EditorUI {

// What an editor's gutter shows: the lines not hidden by folds, their rows, the width and each
// line's marks in drawing order. Rows are a line tall unless heights are listed.
struct BasicEditorGutterSnapshot {
    qint64 lineCount = 1;
    BasicEditorGutterLines visibleLineNumbers;
    QList<double> rowHeights;
    double gutterWidth = 0;
    BasicEditorGutterLayout::ItemsByLine itemsByLine;
};

} // namespace EditorUI
