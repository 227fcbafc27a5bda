#pragma once

#include <cstdint>

namespace Marrowick {

// When a terminal view underlines links: while hovered, while hovered with the link modifier
// held, always, or always while the modifier is held.
enum class LinkHighlightMode : std::uint8_t { hover, hoverWithModifier, always, alwaysWithModifier };

} // namespace Marrowick
