#pragma once

#include "EditorEngine/FoldingRange.h"
#include "EditorEngine/TextBuffer.h"

#include <QList>
#include <QSet>

#include <optional>

namespace EditorEngine {

// Finds a text's foldable line ranges by two language-blind rules, curly braces and indentation
// under lines ending in ":", merged into one list sorted by start line with one range per start
// line; and answers which lines a set of folded start lines hides. Stateless and thread-safe.
struct FoldingService {
    // A stretch of hidden lines, first to last.
    struct HiddenRun {
        qint64 first = 1;
        qint64 last = 1;
        bool operator==(const HiddenRun&) const = default;
    };

    QList<FoldingRange> foldingRanges(const TextBuffer& buffer) const;
    std::optional<FoldingRange> foldingRange(qint64 startingAt, const TextBuffer& buffer) const;
    static QSet<qint64> hiddenLines(const QSet<qint64>& foldedLineStarts, const QList<FoldingRange>& ranges);
    // The same lines as sorted, disjoint, non-adjacent runs: as cheap for a long fold as a short one.
    static QList<HiddenRun> hiddenLineRuns(const QSet<qint64>& foldedLineStarts, const QList<FoldingRange>& ranges);
    QSet<qint64> hiddenLines(const QSet<qint64>& foldedLineStarts, const TextBuffer& buffer) const;

    // The rules on their own, over the lines' texts (element i is line i + 1).
    static QList<FoldingRange> braceRanges(const QList<QStringView>& lines);
    static QList<FoldingRange> indentationRanges(const QList<QStringView>& lines);
    static QList<FoldingRange> mergedRanges(const QList<FoldingRange>& ranges);
    // Leading spaces count 1, tabs 4.
    static qint64 indentationWidth(QStringView line);
};

} // namespace EditorEngine
