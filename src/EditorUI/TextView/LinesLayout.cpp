/*
 * Turns rows into y positions and back. setBlocks boils the blocks down to sorted rows with
 * running totals; rowTop adds the right total to the plain row height, and row searches over
 * rowTop. Since rows are clamped against lineCount, that has to be set before setBlocks is called.
 */
#include "EditorUI/TextView/LinesLayout.h"

#include <QMap>

#include <algorithm>
#include <cmath>

namespace EditorUI {

void LinesLayout::setBlocks(const QList<std::pair<qint64, double>>& blocks)
{
    QMap<qint64, double> totals;
    for (const auto& [row, height] : blocks) {
        // Written as a negation so that NaN is dropped too.
        if (!(height > 0) || !std::isfinite(height))
            continue;
        // Blocks on the same row add up to one entry, which keeps blockRows free of duplicates.
        totals[std::clamp<qint64>(row, 0, std::max<qint64>(lineCount, 0))] += height;
    }
    blockRows = totals.keys();
    blockHeights = totals.values();
    // One entry longer than blockRows: entry k is the height of the first k blocks.
    blockPrefix = { 0 };
    for (double height : blockHeights)
        blockPrefix.append(blockPrefix.last() + height);
}

double LinesLayout::blockOffset(qint64 row) const
{
    if (blockRows.isEmpty())
        return 0;
    // The upper bound counts a block at the row itself, as it lies above that row. With 18 pixel
    // rows and a 30 pixel block at row 2, row 1 starts at 18 and row 2 at 66.
    const auto k = std::upper_bound(blockRows.begin(), blockRows.end(), row) - blockRows.begin();
    return blockPrefix[k];
}

double LinesLayout::rowTop(qint64 row) const
{
    const qint64 r = lineCount > 0 ? std::clamp<qint64>(row, 0, lineCount - 1) : 0;
    return double(r) * lineHeight + blockOffset(r);
}

qint64 LinesLayout::row(double y) const
{
    if (lineCount < 1)
        return 0;
    y = std::isfinite(y) ? std::max(y, 0.0) : 0.0;
    if (blockRows.isEmpty())
        return std::min<qint64>(qint64(std::floor(y / lineHeight)), lineCount - 1);
    qint64 lo = 0;
    qint64 hi = lineCount - 1;
    qint64 found = 0;
    while (lo <= hi) {
        const qint64 mid = lo + (hi - lo) / 2;
        // Finds the last row starting at or above y, so a y inside a block gives the row above it:
        // 50 gives row 1 in that example.
        if (rowTop(mid) <= y) {
            found = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return found;
}

std::optional<std::pair<qint64, qint64>> LinesLayout::visibleRange(const QRectF& viewport) const
{
    if (lineCount < 1)
        return std::nullopt;
    const qint64 lower = row(viewport.top()) - overscan;
    qint64 upper = row(viewport.bottom()) + overscan;
    if (lower < 0)
        return std::pair<qint64, qint64> { 0, upper < 0 ? 0 : std::min(upper, lineCount - 1) };
    upper = std::min(std::max(upper, lower), lineCount - 1);
    // Both ends are inclusive.
    return std::pair<qint64, qint64> { std::min(lower, upper), upper };
}

std::optional<double> LinesLayout::blockHeight(qint64 row) const
{
    const auto it = std::lower_bound(blockRows.begin(), blockRows.end(), row);
    if (it == blockRows.end() || *it != row)
        return std::nullopt;
    return blockHeights[it - blockRows.begin()];
}

} // namespace EditorUI
