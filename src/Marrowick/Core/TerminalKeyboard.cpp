// Soft reset, cursor style and the keyboard-enhancement flags.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::softReset() { }
void Terminal::csiQ(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::setCursorStyle(CursorStyle) { }
bool Terminal::handleKittyKeyboardCommand(std::span<const std::int64_t>, std::span<const std::uint8_t>) { return false; }

} // namespace Marrowick
