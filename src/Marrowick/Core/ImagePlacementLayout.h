#pragma once

#include "Marrowick/Core/ImageSizeRequest.h"

#include <cstdint>
#include <optional>

namespace Marrowick {

// Where a placed picture goes in cells: its size in points from the program's requests and the
// aspect rule, and the rows and columns it covers. Hosts cut the picture into one stripe per row.
struct ImagePlacementLayout {
    struct Input {
        double naturalWidth = 0; // points an automatic width stands for
        double naturalHeight = 0;
        double imageWidth = 0; // the picture's own size in points, for its proportions
        double imageHeight = 0;
        ImageSizeRequest widthRequest;
        ImageSizeRequest heightRequest;
        bool preserveAspectRatio = true;
        double scale = 1; // device pixels per point
        double cellWidth = 0; // points
        double cellHeight = 0;
        double frameWidth = 0; // the view, in points
        double frameHeight = 0;
    };

    static constexpr double maxDevicePixels = 10000;

    double width = 0; // points
    double height = 0;
    // The picture is drawn aspect-fitted and centred inside width × height (else stretched).
    bool fitInside = false;
    std::int64_t rows = 0;
    std::int64_t cols = 0;

    // None when a size is not finite and positive (nothing is placed); sizes beyond 10,000
    // device pixels are limited to that.
    static std::optional<ImagePlacementLayout> compute(const Input& input);
};

} // namespace Marrowick
