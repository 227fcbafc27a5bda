#pragma once

#include "EditorEngine/FoldingRange.h"

#include <QList>
#include <QSet>

namespace EditorEngine {

// What the user set on a file's lines beside its text: breakpoints and folded ranges (by their
// start lines). Line numbers are kept as set, whatever the text does.
struct FileEditorState {
    QSet<qint64> breakpoints;
    QSet<qint64> foldedLineStarts;

    FileEditorState togglingBreakpoint(qint64 line) const;
    FileEditorState togglingFoldedLineStart(qint64 line) const;
    bool isFolded(qint64 line) const { return foldedLineStarts.contains(line); }
    // The ranges of the list that are folded, in list order.
    QList<FoldingRange> foldedRanges(const QList<FoldingRange>& ranges) const;
    QSet<qint64> hiddenLines(const QList<FoldingRange>& ranges) const;
    // Folds kept only where a range of the list still starts.
    FileEditorState pruningFolds(const QList<FoldingRange>& ranges) const;

    bool operator==(const FileEditorState&) const = default;
};

} // namespace EditorEngine
