// Hyperlinks.
#include "Marrowick/Core/Terminal.h"

namespace Marrowick {

void Terminal::oscHyperlink(std::span<const std::uint8_t>) { }

} // namespace Marrowick
