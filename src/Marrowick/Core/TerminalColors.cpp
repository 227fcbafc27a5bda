// Colour commands: palette entries and the dynamic colours.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::oscSetPalette(std::span<const std::uint8_t>) { }
void Terminal::oscResetPalette(std::span<const std::uint8_t>) { }
void Terminal::oscDynamicColors(std::span<const std::uint8_t>, std::int64_t) { }
void Terminal::resetAnsiColors() { }

} // namespace Marrowick
