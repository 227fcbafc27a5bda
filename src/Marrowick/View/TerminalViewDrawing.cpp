// Screen drawing: the background, then each touched row's characters at their cells' origins in
// the default colours.
#include "Marrowick/View/TerminalView.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Marrowick {

// Fills the dirty area, then redraws the text of the rows it touches. Pixel positions become view
// rows by dividing by the cell height, and adding yDisp gives the buffer row to read. Each
// character is placed from its own column, so rounding in glyph widths cannot build up along a
// row. Without a cell size or a terminal only the background is painted.
void TerminalView::drawTerminalContents(QPainter& painter, const QRect& dirty)
{
    painter.fillRect(dirty, nativeBackgroundColor());
    if (!cellDimension_ || !terminal_)
        return;
    const Buffer& buffer = shownBuffer();
    const QSizeF cell = *cellDimension_;
    const QFontMetricsF metrics(fontSet_.normal);
    // With a cell 20 high, a descent of 4.2 and no leading, the baseline lies 15 below the row's
    // top.
    const double baselineOffset = cell.height() - std::ceil(metrics.descent() + std::max(0.0, metrics.leading()));

    const auto firstView = static_cast<std::int64_t>(std::floor(dirty.top() / cell.height()));
    const auto lastView = static_cast<std::int64_t>(std::floor((dirty.bottom() + 1) / cell.height()));
    const std::int64_t count = buffer.lines().count();
    const std::int64_t cols = buffer.cols();

    painter.setFont(fontSet_.normal);
    painter.setPen(nativeForegroundColor());
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (std::int64_t viewRow = std::max<std::int64_t>(firstView, 0); viewRow <= lastView; ++viewRow) {
        const std::int64_t row = buffer.yDisp() + viewRow;
        // The dirty area can reach past the last buffer line, and reading there must be avoided.
        if (row < 0 || row >= count)
            continue;
        const BufferLine& line = buffer.lines().read(row);
        const double top = static_cast<double>(viewRow) * cell.height();
        for (std::int64_t col = 0; col < cols; ++col) {
            const CharData& data = line[col];
            // Empty cells and the spacer after a wide character draw nothing.
            if (data.code == 0 || data.code == ' ' || data.width == 0)
                continue;
            const QString text = QString::fromStdString(terminal_->stringForCharacterCode(data.code));
            painter.drawText(QPointF(static_cast<double>(col) * cell.width(), top + baselineOffset), text);
        }
    }
}

} // namespace Marrowick
