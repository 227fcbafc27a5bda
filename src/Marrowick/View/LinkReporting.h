#pragma once

#include <cstdint>

namespace Marrowick {

// Which links a terminal view reports under the pointer: none, only OSC 8 hyperlinks, or those
// and URLs found in the text.
enum class LinkReporting : std::uint8_t { none, explicit_, implicit };

} // namespace Marrowick
