#pragma once

#include "Kavrello/Focus/KavrelloFocusTarget.h"

#include <QRectF>

namespace Kavrello {

// One focusable region on the navigation map's floor plan, in unit coordinates (y grows down).
struct KavrelloFocusPage {
    KavrelloFocusTarget target;
    QRectF frame;

    bool operator==(const KavrelloFocusPage&) const = default;
};

} // namespace Kavrello
