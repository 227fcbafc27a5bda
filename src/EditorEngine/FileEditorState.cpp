/*
 * Holds breakpoints and folds as sets of line numbers, and changes them by returning a new state
 * that carries the other set over.
 */
#include "EditorEngine/FileEditorState.h"

#include "EditorEngine/FoldingService.h"

namespace EditorEngine {

namespace {

QSet<qint64> toggled(QSet<qint64> set, qint64 line)
{
    // remove reports whether the line was present, so one lookup decides between taking it out and
    // adding it.
    if (!set.remove(line))
        set.insert(line);
    return set;
}

} // namespace

FileEditorState FileEditorState::togglingBreakpoint(qint64 line) const
{
    return FileEditorState { toggled(breakpoints, line), foldedLineStarts };
}

FileEditorState FileEditorState::togglingFoldedLineStart(qint64 line) const
{
    return FileEditorState { breakpoints, toggled(foldedLineStarts, line) };
}

QList<FoldingRange> FileEditorState::foldedRanges(const QList<FoldingRange>& ranges) const
{
    QList<FoldingRange> out;
    for (const FoldingRange& range : ranges) {
        // Ranges sharing a folded start line are all returned.
        if (foldedLineStarts.contains(range.startLine))
            out.append(range);
    }
    return out;
}

QSet<qint64> FileEditorState::hiddenLines(const QList<FoldingRange>& ranges) const
{
    return FoldingService::hiddenLines(foldedLineStarts, ranges);
}

// With folds {3, 10} and ranges starting at 3 and 7, fold 3 remains. An empty list drops all
// folds.
FileEditorState FileEditorState::pruningFolds(const QList<FoldingRange>& ranges) const
{
    QSet<qint64> starts;
    for (const FoldingRange& range : ranges)
        starts.insert(range.startLine);
    QSet<qint64> kept;
    for (qint64 line : foldedLineStarts) {
        if (starts.contains(line))
            kept.insert(line);
    }
    return FileEditorState { breakpoints, kept };
}

} // namespace EditorEngine
