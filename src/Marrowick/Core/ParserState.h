#pragma once

#include <cstdint>

namespace Marrowick {

// The states of the escape-sequence machine. The raw values index the transition table,
// so their order is fixed; a raw value of 15 or more names no state.
enum class ParserState : uint8_t {
    ground = 0,             // text
    escape = 1,             // after ESC
    escapeIntermediate = 2, // ESC followed by intermediate bytes 0x20-0x2F
    csiEntry = 3,           // after CSI (ESC [ or 0x9B)
    csiParam = 4,           // CSI parameters
    csiIntermediate = 5,    // CSI intermediate bytes
    csiIgnore = 6,          // malformed CSI, skipped up to its final byte
    sosPmApcString = 7,     // SOS or PM string, whose content is dropped
    oscString = 8,          // OSC string
    apcString = 9,          // APC string
    dcsEntry = 10,          // after DCS (ESC P or 0x90)
    dcsParam = 11,          // DCS parameters
    dcsIgnore = 12,         // malformed DCS, skipped up to its terminator
    dcsIntermediate = 13,   // DCS intermediate bytes
    dcsPassthrough = 14,    // DCS data, delivered to the active DCS handler
};

inline constexpr int parserStateCount = 15;

} // namespace Marrowick
