#pragma once

#include "Marrowick/View/BlockAlpha.h"

#include <cstdint>

namespace Marrowick {

// One filled rectangle of a block element, in eighths of the character's box: x from the left
// edge, y from the top edge, spanning x0 <= x < x1 and y0 <= y < y1.
struct BlockElementRect {
    uint8_t x0 = 0;
    uint8_t x1 = 0;
    uint8_t y0 = 0;
    uint8_t y1 = 0;
    BlockAlpha alpha = BlockAlpha::full;

    bool operator==(const BlockElementRect&) const = default;
};

} // namespace Marrowick
