#pragma once

#include "Marrowick/Core/ParserAction.h"
#include "Marrowick/Core/ParserState.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace Marrowick {

// The escape-sequence machine as one flat byte array: for each state and byte, the action
// and the next state, packed as action x 16 + next state. Bytes from 0xA0 up share the entry
// of 0xA0, so each state uses 161 of its 256 slots and the array stops after the last one
// used: 15 x 256 - 1 bytes. Entries that no rule sets are 0 (ignore, ground).
class TransitionTable {
public:
    static constexpr size_t size = 4095;

    // Builds the table of the escape-sequence parser.
    TransitionTable();

    static constexpr size_t index(ParserState state, uint8_t code)
    {
        return static_cast<size_t>(state) * 256 + std::min<uint8_t>(code, 0xA0);
    }

    uint8_t entry(ParserState state, uint8_t code) const { return table[index(state, code)]; }
    ParserAction action(ParserState state, uint8_t code) const
    {
        return static_cast<ParserAction>(entry(state, code) >> 4);
    }
    ParserState next(ParserState state, uint8_t code) const
    {
        return static_cast<ParserState>(entry(state, code) & 0x0F);
    }

    std::array<uint8_t, size> table{};

private:
    void add(uint8_t code, ParserState state, ParserAction action, ParserState next);
    void addRange(uint8_t first, uint8_t last, ParserState state, ParserAction action, ParserState next);
};

} // namespace Marrowick
