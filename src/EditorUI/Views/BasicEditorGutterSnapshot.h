#pragma once

#include "EditorUI/Views/BasicEditorGutterLayout.h"

#include <QList>

namespace EditorUI {

// What an editor's gutter shows: the lines not hidden by folds, their rows, the width and each
// line's marks in drawing order.
struct BasicEditorGutterSnapshot {
    qint64 lineCount = 1;
    QList<qint64> visibleLineNumbers;
    QList<double> rowHeights;
    double gutterWidth = 0;
    BasicEditorGutterLayout::ItemsByLine itemsByLine;
};

} // namespace EditorUI
