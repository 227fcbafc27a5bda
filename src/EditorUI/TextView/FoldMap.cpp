/*
 * Builds the list of shown lines once from the hidden runs, then answers both directions from it:
 * row by binary search, line by index. Out-of-range input is clamped, not rejected.
 */
#include "EditorUI/TextView/FoldMap.h"

#include <algorithm>

namespace EditorUI {

FoldMap::FoldMap(qint64 count, const QList<EditorEngine::FoldingService::HiddenRun>& hiddenRuns) : documentLineCount(std::max<qint64>(count, 0))
{
    if (hiddenRuns.isEmpty() || documentLineCount <= 0)
        return;
    // The shown lines are the stretches between the sorted runs.
    QList<qint64> lines;
    qint64 next = 1;
    for (const auto& run : hiddenRuns) {
        for (qint64 line = next; line < std::min(run.first, documentLineCount + 1); ++line)
            lines.append(line);
        // The max keeps next from going back when a run lies inside an earlier one.
        next = std::max(next, run.last + 1);
    }
    for (qint64 line = next; line <= documentLineCount; ++line)
        lines.append(line);
    visibleLines = std::move(lines);
}

qint64 FoldMap::row(qint64 line) const
{
    if (!visibleLines)
        return line <= 0 || documentLineCount <= 0 ? 0 : std::min(line, documentLineCount) - 1;
    const auto it = std::upper_bound(visibleLines->begin(), visibleLines->end(), line);
    return it == visibleLines->begin() ? 0 : (it - visibleLines->begin()) - 1;
}

qint64 FoldMap::line(qint64 row) const
{
    if (!visibleLines)
        return documentLineCount <= 0 ? 1 : std::min(std::max<qint64>(row, 0), documentLineCount - 1) + 1;
    if (visibleLines->isEmpty())
        return 1;
    return (*visibleLines)[std::min<qint64>(std::max<qint64>(row, 0), visibleLines->size() - 1)];
}

} // namespace EditorUI
