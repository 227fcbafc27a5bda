#pragma once

// Helpers for the drawing tests: a transparent image at a device-pixel ratio, and views of its
// alpha channel in device pixels.

#include <QImage>
#include <QPainter>
#include <QRect>

#include <string>
#include <vector>

namespace Marrowick::Testing {

// A transparent ARGB32 premultiplied image of widthPx x heightPx device pixels at the ratio.
inline QImage transparentCanvas(int widthPx, int heightPx, qreal devicePixelRatio)
{
    QImage image(widthPx, heightPx, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

inline int alphaAt(const QImage& image, int x, int y)
{
    return qAlpha(image.pixel(x, y));
}

// One string per device-pixel row: '#' fully covered, '+' partly covered, '.' untouched.
inline std::vector<std::string> coverageRows(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const int a = alphaAt(image, x, y);
            row += a == 0 ? '.' : a == 255 ? '#' : '+';
        }
        rows.push_back(row);
    }
    return rows;
}

// The same picture built from device-pixel rectangles that are fully covered.
inline std::vector<std::string> rowsFromRects(int widthPx, int heightPx, const std::vector<QRect>& rects)
{
    std::vector<std::string> rows(std::size_t(heightPx), std::string(std::size_t(widthPx), '.'));
    for (const QRect& r : rects) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                rows[std::size_t(y)][std::size_t(x)] = '#';
        }
    }
    return rows;
}

} // namespace Marrowick::Testing
