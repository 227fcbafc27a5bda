#pragma once

#include <cstdint>

namespace Marrowick {

// A cell of a buffer: a column and an absolute line index of its ring (0 = oldest line held).
struct Position {
    std::int64_t col = 0;
    std::int64_t row = 0;

    friend constexpr bool operator==(const Position&, const Position&) = default;
};

} // namespace Marrowick
