#pragma once

#include <QString>

namespace Kavrello {

// A focus move over the navigation map: sideways and up or down by the pages' frames, or one
// step through the pages in order.
enum class KavrelloFocusDirection {
    left,
    right,
    up,
    down,
    next,
    previous,
};

QString caseName(KavrelloFocusDirection direction);

} // namespace Kavrello
