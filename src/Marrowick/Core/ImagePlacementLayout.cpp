/*
 * Turns a program's width and height requests into a size in points and the number of cells it
 * covers. Each axis is resolved alone first, then the aspect rule may derive one from the other.
 * Only then are both checked, capped and rounded up, so a bad derived size is rejected too.
 */
#include "Marrowick/Core/ImagePlacementLayout.h"

#include <algorithm>
#include <cmath>

namespace Marrowick {

namespace {

// Resolves one axis: 10 cells of 8 points give 80, and 50 percent of an 800-point frame gives 400.
double target(const ImageSizeRequest& request, double cell, double frame, double natural, double scale)
{
    switch (request.kind) {
    case ImageSizeRequest::Kind::cells:
        return static_cast<double>(request.value) * cell;
    case ImageSizeRequest::Kind::pixels:
        return static_cast<double>(request.value);
    case ImageSizeRequest::Kind::percent:
        return static_cast<double>(request.value) * 0.01 * frame;
    case ImageSizeRequest::Kind::automatic:
        break;
    }
    return natural / scale;
}

bool usable(double value)
{
    return std::isfinite(value) && value > 0;
}

} // namespace

std::optional<ImagePlacementLayout> ImagePlacementLayout::compute(const Input& input)
{
    // An unusable scale falls back to 1, which keeps the divisions by it below meaningful.
    const double scale = usable(input.scale) ? input.scale : 1;
    if (!usable(input.cellWidth) || !usable(input.cellHeight))
        return std::nullopt;
    ImagePlacementLayout layout;
    layout.width = target(input.widthRequest, input.cellWidth, input.frameWidth, input.naturalWidth, scale);
    layout.height = target(input.heightRequest, input.cellHeight, input.frameHeight, input.naturalHeight, scale);
    const bool widthAuto = input.widthRequest.kind == ImageSizeRequest::Kind::automatic;
    const bool heightAuto = input.heightRequest.kind == ImageSizeRequest::Kind::automatic;
    // A 400 × 300 picture with width 200 and automatic height gets height 150. With both axes
    // automatic, neither is changed.
    if (input.preserveAspectRatio && usable(input.imageWidth) && usable(input.imageHeight)) {
        if (heightAuto && !widthAuto)
            layout.height = layout.width * input.imageHeight / input.imageWidth;
        else if (widthAuto && !heightAuto)
            layout.width = layout.height * input.imageWidth / input.imageHeight;
        else if (!widthAuto && !heightAuto)
            layout.fitInside = true;
    }
    if (!usable(layout.width) || !usable(layout.height))
        return std::nullopt;
    // At scale 2 the limit is 5000 points an axis.
    layout.width = std::min(layout.width, maxDevicePixels / scale);
    layout.height = std::min(layout.height, maxDevicePixels / scale);
    // A partly covered cell counts whole: 150 points over 16-point rows is 9.375, so 10 rows.
    layout.rows = static_cast<std::int64_t>(std::ceil(layout.height / input.cellHeight));
    layout.cols = static_cast<std::int64_t>(std::ceil(layout.width / input.cellWidth));
    return layout;
}

} // namespace Marrowick
