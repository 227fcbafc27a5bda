#pragma once

#include <cstdint>

namespace Marrowick {

// What the machine does with one byte. The raw values are stored in the transition table
// (action x 16 + next state), so their order is fixed; 15 names no action.
enum class ParserAction : uint8_t {
    ignore = 0,       // drop the byte; delivers a pending print run or DCS data run first
    error = 1,        // bytes 0xA0 and above in some states; otherwise the error handler
    print = 2,        // start or extend the pending print run
    execute = 3,      // a single control character
    stringStart = 4,  // start an OSC or APC string
    stringPut = 5,    // append to the OSC or APC string
    stringEnd = 6,    // finish the OSC or APC string and dispatch it
    csiDispatch = 7,  // dispatch a complete CSI sequence
    param = 8,        // parameter digit or separator
    collect = 9,      // private-marker or intermediate byte
    escDispatch = 10, // dispatch a complete escape sequence
    clear = 11,       // start a new sequence: clear all buffers
    dcsHook = 12,     // DCS final byte: choose and start a DCS handler
    dcsPut = 13,      // start or extend the pending DCS data run
    dcsUnhook = 14,   // DCS terminator: deliver the rest and end the handler
};

inline constexpr int parserActionCount = 15;

} // namespace Marrowick
