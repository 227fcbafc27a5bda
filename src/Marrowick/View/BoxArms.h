#pragma once

#include "Marrowick/View/BoxLineStyle.h"

#include <cstdint>
#include <optional>

namespace Marrowick {

// The arms of a box-drawing character, each running from the cell's centre to one edge.
// Packed in 32 bits: up in the lowest byte, then right, down, and left in the highest.
struct BoxArms {
    uint32_t rawValue = 0;

    constexpr BoxArms() = default;
    constexpr explicit BoxArms(uint32_t raw)
        : rawValue(raw)
    {
    }
    constexpr BoxArms(BoxLineStyle up, BoxLineStyle right, BoxLineStyle down, BoxLineStyle left)
        : rawValue(uint32_t(up) | uint32_t(right) << 8 | uint32_t(down) << 16 | uint32_t(left) << 24)
    {
    }

    constexpr BoxLineStyle up() const { return BoxLineStyle(rawValue & 0xFF); }
    constexpr BoxLineStyle right() const { return BoxLineStyle(rawValue >> 8 & 0xFF); }
    constexpr BoxLineStyle down() const { return BoxLineStyle(rawValue >> 16 & 0xFF); }
    constexpr BoxLineStyle left() const { return BoxLineStyle(rawValue >> 24 & 0xFF); }

    bool operator==(const BoxArms&) const = default;
};

// The arms of a line character of U+2500 to U+257F. Nothing for the dashed lines, the arcs, the
// diagonals (they are drawn by their own rules) and for every code point outside the range.
std::optional<BoxArms> boxArmsForCodePoint(uint32_t codePoint);

} // namespace Marrowick
