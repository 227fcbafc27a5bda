#pragma once

#include "Marrowick/Core/KittyPlacementImage.h"

#include <QImage>

#include <atomic>
#include <cstdint>

namespace Marrowick {

// One row-high stripe of a placed picture as the view draws it: a premultiplied QImage in
// device pixels, `pixelWidth` × `pixelHeight` points on the grid. Lines share stripes with
// snapshots and the drawing code; the picture never changes after the stripe is made.
class AppleImage final : public KittyPlacementImage {
public:
    AppleImage(QImage image, std::int64_t pixelWidth, std::int64_t pixelHeight, std::int64_t col)
        : KittyPlacementImage(pixelWidth, pixelHeight, col, static_cast<std::int64_t>(image.sizeInBytes()))
        , image_(std::move(image))
        , serial_(nextSerial())
    {
    }

    const QImage& image() const { return image_; }
    // How much larger the stripe draws in rows `cellHeight` high than in the rows it was cut for:
    // after a font-size change a picture keeps its rows, its proportions and all of its pixels.
    double scaleForCellHeight(double cellHeight) const
    {
        return pixelHeight() > 0 && cellHeight > 0 ? cellHeight / static_cast<double>(pixelHeight()) : 1.0;
    }
    // Distinct for every stripe ever made: what texture caches key on.
    std::uint64_t serial() const { return serial_; }

private:
    static std::uint64_t nextSerial()
    {
        static std::atomic<std::uint64_t> counter { 1 };
        return counter.fetch_add(1, std::memory_order_relaxed);
    }

    QImage image_;
    std::uint64_t serial_;
};

} // namespace Marrowick
