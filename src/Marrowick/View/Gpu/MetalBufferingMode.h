#pragma once

#include <cstdint>

namespace Marrowick {

// How row data reaches the GPU: every drawn row keeps buffers of its own across frames, or all rows
// are joined and uploaded through the buffer pool every frame.
enum class MetalBufferingMode : std::uint8_t { perRowPersistent, perFrameAggregated };

} // namespace Marrowick
