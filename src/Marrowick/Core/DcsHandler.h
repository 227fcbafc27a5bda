#pragma once

#include <cstdint>
#include <span>

namespace Marrowick {

// A consumer of device-control-string payloads (sixel images, status-string requests).
// The parser never buffers DCS data: it arrives in `put` as slices of the input, so a
// handler that keeps the data is the one that must bound what it keeps.
class DcsHandler {
public:
    virtual ~DcsHandler() = default;

    // Called once when the handler is chosen, with the collected bytes, the parameters and
    // the final byte of the introducer.
    virtual void hook(std::span<const uint8_t> collect, std::span<const int64_t> parameters, uint8_t flag) = 0;

    // A slice of payload; called zero or more times, in order.
    virtual void put(std::span<const uint8_t> data) = 0;

    // The payload is complete; the handler acts.
    virtual void unhook() = 0;
};

} // namespace Marrowick
