#pragma once

#include <QRectF>

#include <limits>

namespace Kavrello {

// Where a pane header sits in its window: at the top it drags the window and keeps clear of the
// window's own controls.
struct HeaderChrome {
    bool atTop = false;
    double leadingInset = 0;
    double trailingInset = 0;

    // `frame` in window coordinates; the controls' edges in the same space. On Linux the window
    // manager draws the window buttons in its own title bar, so the window passes 0 and +∞.
    static HeaderChrome compute(const QRectF& frame, double leftControlsMaxX = 0,
        double rightControlsMinX = std::numeric_limits<double>::infinity());

    bool operator==(const HeaderChrome&) const = default;
};

} // namespace Kavrello
