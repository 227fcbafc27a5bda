#pragma once

#include <cstdint>

namespace Marrowick {

// The weight of one arm of a box-drawing character.
enum class BoxLineStyle : uint8_t {
    none = 0,
    light = 1,
    heavy = 2,
    double_ = 3, // "double" is a keyword
};

} // namespace Marrowick
