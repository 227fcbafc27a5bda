#pragma once

#include <cstdint>

namespace Marrowick {

// How many cells a regional-indicator symbol (U+1F1E6–U+1F1FF) takes: `wide` gives each one two
// cells; `narrow` gives a lone one a single cell and lets a pair form a two-cell flag.
enum class RegionalIndicatorWidth : std::uint8_t {
    wide = 0,
    narrow = 1,
};

} // namespace Marrowick
