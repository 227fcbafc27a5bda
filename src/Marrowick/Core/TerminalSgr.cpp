// Graphic rendition (SGR).
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::setGraphicsRendition(std::span<const std::int64_t>, std::span<const std::uint8_t>, std::span<const std::uint8_t>) { }

} // namespace Marrowick
