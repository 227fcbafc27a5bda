#pragma once

#include "Marrowick/Core/LinkMatch.h"
#include "Marrowick/Core/Position.h"
#include "Marrowick/View/LinkHighlightMode.h"
#include "Marrowick/View/RowTextLayout.h"

#include <QColor>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace Marrowick {

class BufferLine;
class Terminal;
class TextAttributeCache;

// Turns one buffer row into what both drawing paths draw: text segments of one column width each
// with their attribute runs, plus the cells drawn as shapes. It draws nothing and keeps nothing
// between rows.
class RowTextBuilder {
public:
    using ColumnRange = LinkMatch::ColumnRange;

    // What decides a row's looks besides its cells.
    struct Context {
        const Terminal& terminal;
        TextAttributeCache& attributes;
        // Both ends of the active selection as stored; none while nothing is selected.
        std::optional<std::pair<Position, Position>> selection;
        bool selectionCoversWholeRows = false;
        const std::optional<std::vector<LinkMatch::RowRange>>& linkHighlightRange;
        LinkHighlightMode linkHighlightMode = LinkHighlightMode::hoverWithModifier;
        bool commandActive = false;
        bool customBlockGlyphs = true;
        // Selected cells draw in this pair, so selected text reads as well as the desktop's.
        QColor selectedTextBackgroundColor;
        QColor selectedTextColor;
    };

    // One buffer row (absolute index `row`) laid out over `cols` columns.
    static RowTextLayout build(const Context& context, std::int64_t row, const BufferLine& line, std::int64_t cols);

    // The columns of `row` that a selection with these ends (as stored: the start may come after
    // the end) covers. The later end is exclusive, except that with `wholeRows` an end on the
    // terminal's last column covers it.
    static std::optional<ColumnRange> selectionColumns(const Position& start, const Position& end, std::int64_t row,
        std::int64_t cols, std::int64_t terminalCols, bool wholeRows = true);
};

} // namespace Marrowick
