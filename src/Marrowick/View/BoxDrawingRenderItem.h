#pragma once

#include <QColor>

#include <cstdint>

namespace Marrowick {

// A cell of a row that is drawn by the box-drawing routine instead of a font glyph.
struct BoxDrawingRenderItem {
    int64_t column = 0; // first cell of the character
    int64_t columnWidth = 1; // cells it covers
    uint32_t codePoint = 0;
    QColor foregroundColor;

    bool operator==(const BoxDrawingRenderItem&) const = default;
};

} // namespace Marrowick
