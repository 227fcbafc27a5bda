#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace Marrowick {

// One piece of a logical line: the text of (part of) one row, or a newline piece between two
// rows that wrapping did not join.
struct LineFragment {
    // UTF-8; absent reads as empty text.
    std::optional<std::string> text;
    // The absolute row the text comes from; for a newline piece, the row the newline ends.
    std::int64_t line = 0;
    // The column at which the text starts; -1 for a newline piece.
    std::int64_t location = 0;
    // Characters (grapheme clusters) of `text`; 1 for a newline piece.
    std::int64_t length = 0;

    // The newline piece that separates row `row` from the row above it.
    static LineFragment newline(std::int64_t row) { return LineFragment { "\n", row - 1, -1, 1 }; }

    friend bool operator==(const LineFragment&, const LineFragment&) = default;
};

} // namespace Marrowick
