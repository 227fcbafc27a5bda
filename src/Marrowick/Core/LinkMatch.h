#pragma once

#include "Marrowick/Core/Position.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Marrowick {

// A link found at a position: an OSC 8 hyperlink or a URL or path detected in the text, with the
// cells it covers so a view can underline it.
struct LinkMatch {
    // Columns lowerBound ..< upperBound.
    struct ColumnRange {
        std::int64_t lowerBound = 0;
        std::int64_t upperBound = 0;
        friend bool operator==(const ColumnRange&, const ColumnRange&) = default;
    };
    // The columns a link covers on one absolute row.
    struct RowRange {
        std::int64_t row = 0;
        ColumnRange range;
        friend bool operator==(const RowRange&, const RowRange&) = default;
    };

    // The target (explicit) or the matched text (implicit), UTF-8.
    std::string text;
    // The absolute row of the position asked about, and the link's columns there.
    std::int64_t row = 0;
    ColumnRange range;
    bool isExplicit = false;
    // Every row the link covers, ascending.
    std::vector<RowRange> rowRanges;

    friend bool operator==(const LinkMatch&, const LinkMatch&) = default;
};

// Where a link is looked up: an absolute buffer position, or a view position whose row counts
// from the top of the view.
struct LinkLookupLocation {
    enum class Kind : std::uint8_t { buffer, screen };
    Kind kind = Kind::buffer;
    Position position;

    static LinkLookupLocation buffer(Position position) { return { Kind::buffer, position }; }
    static LinkLookupLocation screen(Position position) { return { Kind::screen, position }; }
    friend bool operator==(const LinkLookupLocation&, const LinkLookupLocation&) = default;
};

enum class LinkLookupMode : std::uint8_t { explicitOnly, explicitAndImplicit };

// Where one character of the text gathered for link detection sits: its row, column and width
// (0 and 1 both stored as 1).
struct ImplicitLinkCellRef {
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::int64_t width = 1;
    friend bool operator==(const ImplicitLinkCellRef&, const ImplicitLinkCellRef&) = default;
};

// The logical-line text around a cell (UTF-16, as the pattern matches it), one map entry per
// cell that gave text, and the target cell with the offset of its text.
struct ImplicitLinkContext {
    std::u16string text;
    std::vector<ImplicitLinkCellRef> cells;
    std::int64_t row = 0;
    std::int64_t col = 0;
    std::size_t targetOffset = 0;
};

// The first and the last non-whitespace characters of a row and their columns.
struct RowContentEdges {
    std::int64_t firstColumn = 0;
    std::string firstCharacter;
    std::int64_t lastColumn = 0;
    std::string lastCharacter;
    friend bool operator==(const RowContentEdges&, const RowContentEdges&) = default;
};

} // namespace Marrowick
