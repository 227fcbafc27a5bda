#pragma once

#include "Marrowick/Core/ParserState.h"

#include <cstdint>
#include <vector>

namespace Marrowick {

// What the error handler is told about a byte the machine rejects. A handler that hands
// it back with `abort` set stops the parse and discards everything that call changed.
class ParsingState {
public:
    int64_t position = 0;           // index of the offending byte in the slice being parsed
    uint8_t code = 0;               // the offending byte
    ParserState currentState = ParserState::ground; // the state it arrived in
    int64_t print = -1;             // start of the pending print run, or -1
    int64_t dcs = -1;               // start of the pending DCS data run, or -1
    std::vector<uint8_t> osc;       // the OSC string so far
    std::vector<uint8_t> apc;       // the APC string so far
    std::vector<uint8_t> collect;   // private markers and intermediates so far
    std::vector<int32_t> parameters; // always empty as handed over
    bool abort = false;

    bool operator==(const ParsingState&) const = default;
};

} // namespace Marrowick
