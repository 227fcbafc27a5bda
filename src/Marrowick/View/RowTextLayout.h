#pragma once

#include "Marrowick/Core/BufferLine.h"
#include "Marrowick/Core/KittyPlaceholderCell.h"
#include "Marrowick/View/BlockElementRenderItem.h"
#include "Marrowick/View/BoxDrawingRenderItem.h"
#include "Marrowick/View/ViewLineSegment.h"

#include <optional>
#include <vector>

namespace Marrowick {

// One buffer row made ready for drawing: its text segments left to right, the images its line
// holds, and the cells drawn as shapes instead of font glyphs.
struct RowTextLayout {
    std::vector<ViewLineSegment> segments;
    // The line's attached images as the line stores them.
    std::optional<BufferLine::Images> images;
    // Cells that show a piece of a kitty image through a Unicode placeholder, left to right;
    // their text is a space.
    std::vector<KittyPlaceholderCell> kittyPlaceholders;
    std::vector<BlockElementRenderItem> blockElements;
    std::vector<BoxDrawingRenderItem> boxDrawings;
};

} // namespace Marrowick
