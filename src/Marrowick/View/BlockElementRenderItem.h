#pragma once

#include "Marrowick/View/BlockElementRect.h"

#include <QColor>

#include <cstdint>
#include <vector>

namespace Marrowick {

// A cell of a row that is drawn as block-element rectangles instead of a font glyph.
struct BlockElementRenderItem {
    int64_t column = 0; // first cell of the character
    int64_t columnWidth = 1; // cells it covers
    uint32_t codePoint = 0;
    std::vector<BlockElementRect> rects;
    QColor foregroundColor;

    bool operator==(const BlockElementRenderItem&) const = default;
};

} // namespace Marrowick
