#pragma once

#include <cstdint>

namespace Marrowick {

// How the 256-colour palette is built from the 16 installed colours: xterm's fixed cube and
// grey ramp, or a cube interpolated in Lab space between the base colours (plain or harmonious).
enum class Ansi256PaletteStrategy : std::uint8_t {
    xterm = 0,
    base16Lab = 1,
    base16LabHarmonious = 2,
};

} // namespace Marrowick
