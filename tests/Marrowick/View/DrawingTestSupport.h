#pragma once

// Fixtures for the drawing tests: a view of 10 x 20 cells at scale 1 whose selection a test can
// set, its screen drawn into an image, and probes of cells in that image.

#include "ViewTestSupport.h"

#include <QImage>
#include <QPainter>

#include <optional>
#include <utility>

namespace Marrowick::Testing {

class SelectableView : public TerminalView {
public:
    using TerminalView::TerminalView;

    std::optional<std::pair<Position, Position>> selection;

protected:
    std::optional<std::pair<Position, Position>> selectionEnds() const override { return selection; }
};

class DrawingFixture {
public:
    static constexpr int cellWidth = 10;
    static constexpr int cellHeight = 20;

    // A view of cols x rows cells and `extraHeight` pixels under the last row, in a window of
    // `scale` device pixels per unit.
    explicit DrawingFixture(int cols = 20, int rows = 6, int extraHeight = 0, double scale = 1)
        : scale(scale)
        , view(QSizeF(cellWidth, cellHeight), scale,
              QRect(0, 0, cols * cellWidth + static_cast<int>(TerminalView::scrollerWidth), rows * cellHeight + extraHeight),
              std::nullopt, nullptr, scheduler.timing())
    {
    }

    // The whole view drawn as its paint pass draws it, in device pixels.
    QImage render()
    {
        QImage image(view.size() * scale, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(scale);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        view.drawRows(painter, QRectF(view.rect()), view.getTerminal().displayBuffer().yDisp());
        return image;
    }

    static QRect cellRect(int col, int row, int span = 1)
    {
        return QRect(col * cellWidth, row * cellHeight, span * cellWidth, cellHeight);
    }

    static QColor pixel(const QImage& image, int x, int y) { return image.pixelColor(x, y); }
    static QColor cellCentre(const QImage& image, int col, int row)
    {
        return image.pixelColor(col * cellWidth + cellWidth / 2, row * cellHeight + 2);
    }

    // Pixels of the area whose colour differs from `background`.
    static int inkIn(const QImage& image, const QRect& area, const QColor& background)
    {
        int ink = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) != background)
                    ++ink;
            }
        }
        return ink;
    }

    // For each pixel row of the area, how many of its pixels have exactly this colour.
    static std::vector<int> rowCounts(const QImage& image, const QRect& area, const QColor& color)
    {
        std::vector<int> counts;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            int count = 0;
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixelColor(x, y) == color)
                    ++count;
            }
            counts.push_back(count);
        }
        return counts;
    }

    static std::vector<int> columnCounts(const QImage& image, const QRect& area, const QColor& color)
    {
        std::vector<int> counts;
        for (int x = area.left(); x <= area.right(); ++x) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (image.pixelColor(x, y) == color)
                    ++count;
            }
            counts.push_back(count);
        }
        return counts;
    }

    QColor palette(int index) const
    {
        return TerminalView::terminalColor(view.getTerminal().ansiColors()[static_cast<std::size_t>(index)]);
    }
    QColor background() const { return view.nativeBackgroundColor(); }

    double scale;
    ManualScheduler scheduler;
    FixedCellView<SelectableView> view;
};

} // namespace Marrowick::Testing
