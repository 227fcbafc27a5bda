#pragma once

#include <cstdint>
#include <string>

namespace Marrowick {

// A cell of a buffer: a column and an absolute line index of its ring (0 = oldest line held).
// Never screen-relative; a stored position is not adjusted when old lines leave the ring.
struct Position {
    std::int64_t col = 0;
    std::int64_t row = 0;

    enum class compareResult : std::uint8_t { before, after, equal };

    // Document order: row first, then column.
    static constexpr compareResult compare(const Position& a, const Position& b)
    {
        if (a.row < b.row || (a.row == b.row && a.col < b.col))
            return compareResult::before;
        if (a.row > b.row || (a.row == b.row && a.col > b.col))
            return compareResult::after;
        return compareResult::equal;
    }

    // "col=3 row=12".
    std::string debugDescription() const { return "col=" + std::to_string(col) + " row=" + std::to_string(row); }

    friend constexpr bool operator==(const Position&, const Position&) = default;
};

} // namespace Marrowick
