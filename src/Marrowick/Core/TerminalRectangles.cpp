// Rectangular area operations and column insertion and deletion.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::copyRectangularArea(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::csiX(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::csiZ(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::csiOpenBrace(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::csiCloseBrace(std::span<const std::int64_t>, std::span<const std::uint8_t>) { }
void Terminal::deleteColumns(std::span<const std::int64_t>) { }

} // namespace Marrowick
