/*
 * Walks the line from its start for each answer, because a tab's width depends on the column it
 * begins at.
 */
#include "EditorUI/TextView/MonospaceLineGrid.h"

#include <algorithm>

namespace EditorUI {

qint64 MonospaceLineGrid::visualColumn(qint64 index, QStringView line) const
{
    const qint64 n = std::min<qint64>(line.size(), std::max<qint64>(index, 0));
    qint64 v = 0;
    // With tabs of 4, a tab at column 2 or 3 ends at 4, one at 4 ends at 8.
    for (qint64 i = 0; i < n; ++i)
        v = line[i] == u'\t' ? (v / tabSize + 1) * tabSize : v + 1;
    return v;
}

qint64 MonospaceLineGrid::characterIndex(double x, QStringView line) const
{
    if (line.isEmpty())
        return 0;
    const double t = (x - leadingPadding) / charWidth;
    qint64 start = 0;
    for (qint64 j = 0; j < line.size(); ++j) {
        const qint64 end = line[j] == u'\t' ? (start / tabSize + 1) * tabSize : start + 1;
        // A leading tab spans 0 to 4 with its middle at 2, so 1.5 columns gives index 0 and 3
        // gives index 1.
        if (double(start) + double(end - start) * 0.5 >= t)
            return j;
        start = end;
    }
    return line.size();
}

} // namespace EditorUI
