#pragma once

#include <QList>
#include <QRectF>

#include <optional>
#include <utility>

namespace EditorUI {

// Display rows stacked at one line height, with extra-height blocks between rows (a block at row
// r lies directly above it; one at `lineCount` lies below the last row). Every lookup is
// logarithmic; nothing walks the rows.
struct LinesLayout {
    double lineHeight = 18;
    qint64 lineCount = 0;
    qint64 overscan = 6;
    QList<qint64> blockRows;
    QList<double> blockHeights;
    QList<double> blockPrefix { 0 };

    void setBlocks(const QList<std::pair<qint64, double>>& blocks);
    double blockOffset(qint64 row) const;
    double rowTop(qint64 row) const;
    double contentHeight() const { return double(lineCount) * lineHeight + blockPrefix.last(); }
    qint64 row(double y) const;
    std::optional<std::pair<qint64, qint64>> visibleRange(const QRectF& viewport) const;
    std::optional<double> blockHeight(qint64 row) const;

    bool operator==(const LinesLayout&) const = default;
};

} // namespace EditorUI
