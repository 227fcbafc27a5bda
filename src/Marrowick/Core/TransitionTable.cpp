#include "Marrowick/Core/TransitionTable.h"

#include <initializer_list>

namespace Marrowick {

namespace {

using S = ParserState;
using A = ParserAction;

constexpr uint8_t unitSeparator = 0x1F;

constexpr S allStates[] = {
    S::ground, S::escape, S::escapeIntermediate, S::csiEntry, S::csiParam,
    S::csiIntermediate, S::csiIgnore, S::sosPmApcString, S::oscString, S::apcString,
    S::dcsEntry, S::dcsParam, S::dcsIgnore, S::dcsIntermediate, S::dcsPassthrough,
};

} // namespace

void TransitionTable::add(uint8_t code, ParserState state, ParserAction action, ParserState next)
{
    table[index(state, code)] = static_cast<uint8_t>(static_cast<uint8_t>(action) << 4 | static_cast<uint8_t>(next));
}

void TransitionTable::addRange(uint8_t first, uint8_t last, ParserState state, ParserAction action, ParserState next)
{
    for (int code = first; code <= last; ++code)
        add(static_cast<uint8_t>(code), state, action, next);
}

TransitionTable::TransitionTable()
{
    // The executable C0 set: everything below 0x20 except EM, SUB and ESC (CAN is in it).
    const auto addC0 = [this](S state, A action, S next) {
        addRange(0x00, 0x18, state, action, next);
        addRange(0x1C, 0x1F, state, action, next);
    };

    // Everything is an error that returns to ground unless a later rule says otherwise.
    for (S state : allStates)
        addRange(0x00, 0xA0, state, A::error, S::ground);

    // What every state shares: SUB, ESC and the 8-bit C1 controls.
    for (S state : allStates) {
        add(0x1A, state, A::execute, S::ground);
        for (uint8_t c1 : {0x99, 0x9A})
            add(c1, state, A::execute, S::ground);
        addRange(0x80, 0x8F, state, A::execute, S::ground);
        addRange(0x91, 0x97, state, A::execute, S::ground);
        add(0x9C, state, A::ignore, S::ground);
        add(0x1B, state, A::clear, S::escape);
        add(0x9D, state, A::stringStart, S::oscString);
        add(0x98, state, A::ignore, S::sosPmApcString);
        add(0x9E, state, A::ignore, S::sosPmApcString);
        add(0x9F, state, A::stringStart, S::apcString);
        add(0x9B, state, A::clear, S::csiEntry);
        add(0x90, state, A::clear, S::dcsEntry);
    }

    // ground: only C0, EM, SUB and ESC are ever looked up here; the text run takes the rest.
    addC0(S::ground, A::execute, S::ground);
    addRange(0x20, 0x7E, S::ground, A::print, S::ground);

    addC0(S::escape, A::execute, S::escape);
    addRange(0x20, 0x2F, S::escape, A::collect, S::escapeIntermediate);
    addRange(0x30, 0x4F, S::escape, A::escDispatch, S::ground);
    addRange(0x51, 0x57, S::escape, A::escDispatch, S::ground);
    for (uint8_t code : {0x59, 0x5A, 0x5C})
        add(code, S::escape, A::escDispatch, S::ground);
    addRange(0x60, 0x7E, S::escape, A::escDispatch, S::ground);
    add(0x50, S::escape, A::clear, S::dcsEntry);
    add(0x58, S::escape, A::ignore, S::sosPmApcString);
    add(0x5E, S::escape, A::ignore, S::sosPmApcString);
    add(0x5B, S::escape, A::clear, S::csiEntry);
    add(0x5D, S::escape, A::stringStart, S::oscString);
    add(0x5F, S::escape, A::stringStart, S::apcString);
    add(0x7F, S::escape, A::ignore, S::escape);

    addC0(S::escapeIntermediate, A::execute, S::escapeIntermediate);
    addRange(0x20, 0x2F, S::escapeIntermediate, A::collect, S::escapeIntermediate);
    addRange(0x30, 0x7E, S::escapeIntermediate, A::escDispatch, S::ground);
    add(0x7F, S::escapeIntermediate, A::ignore, S::escapeIntermediate);

    addC0(S::csiEntry, A::execute, S::csiEntry);
    addRange(0x20, 0x2F, S::csiEntry, A::collect, S::csiIntermediate);
    addRange(0x30, 0x39, S::csiEntry, A::param, S::csiParam);
    add(0x3B, S::csiEntry, A::param, S::csiParam);
    add(0x3A, S::csiEntry, A::error, S::ground);
    addRange(0x3C, 0x3F, S::csiEntry, A::collect, S::csiParam);
    addRange(0x40, 0x7E, S::csiEntry, A::csiDispatch, S::ground);
    add(0x7F, S::csiEntry, A::ignore, S::csiEntry);

    addC0(S::csiParam, A::execute, S::csiParam);
    addRange(0x20, 0x2F, S::csiParam, A::collect, S::csiIntermediate);
    addRange(0x30, 0x3B, S::csiParam, A::param, S::csiParam);
    addRange(0x3C, 0x3F, S::csiParam, A::ignore, S::csiIgnore);
    addRange(0x40, 0x7E, S::csiParam, A::csiDispatch, S::ground);
    add(0x7F, S::csiParam, A::ignore, S::csiParam);

    addC0(S::csiIntermediate, A::execute, S::csiIntermediate);
    addRange(0x20, 0x2F, S::csiIntermediate, A::collect, S::csiIntermediate);
    addRange(0x30, 0x3F, S::csiIntermediate, A::ignore, S::csiIgnore);
    addRange(0x40, 0x7E, S::csiIntermediate, A::csiDispatch, S::ground);
    add(0x7F, S::csiIntermediate, A::ignore, S::csiIntermediate);

    addC0(S::csiIgnore, A::execute, S::csiIgnore);
    addRange(0x20, 0x3F, S::csiIgnore, A::ignore, S::csiIgnore);
    addRange(0x40, 0x7E, S::csiIgnore, A::ignore, S::ground);
    add(0x7F, S::csiIgnore, A::ignore, S::csiIgnore);

    addC0(S::sosPmApcString, A::ignore, S::sosPmApcString);
    addRange(0x20, 0x7F, S::sosPmApcString, A::ignore, S::sosPmApcString);

    // OSC and APC strings. Bytes 0x80-0x9F are payload here wherever they fall, because
    // they are UTF-8 continuation bytes: whether one ended the string must not depend on
    // where a read split the stream. For the same reason a byte is treated alike whether
    // it arrives first in a call or inside a payload run: BEL and ESC end the string, CAN
    // and SUB cancel it, and every other control (EM included) is skipped, except the unit
    // separator in an OSC string: agent signals use it between their fields.
    for (S state : {S::oscString, S::apcString}) {
        addC0(state, A::ignore, state);
        add(0x19, state, A::ignore, state);
        for (uint8_t code : {0x07, 0x18, 0x1A, 0x1B})
            add(code, state, A::stringEnd, S::ground);
        addRange(0x20, 0xA0, state, A::stringPut, state);
    }
    add(unitSeparator, S::oscString, A::stringPut, S::oscString);

    addC0(S::dcsEntry, A::ignore, S::dcsEntry);
    addRange(0x20, 0x2F, S::dcsEntry, A::collect, S::dcsIntermediate);
    addRange(0x30, 0x39, S::dcsEntry, A::param, S::dcsParam);
    add(0x3B, S::dcsEntry, A::param, S::dcsParam);
    add(0x3A, S::dcsEntry, A::ignore, S::dcsIgnore);
    addRange(0x3C, 0x3F, S::dcsEntry, A::collect, S::dcsParam);
    addRange(0x40, 0x7E, S::dcsEntry, A::dcsHook, S::dcsPassthrough);
    add(0x7F, S::dcsEntry, A::ignore, S::dcsEntry);

    addC0(S::dcsParam, A::ignore, S::dcsParam);
    addRange(0x20, 0x2F, S::dcsParam, A::collect, S::dcsIntermediate);
    addRange(0x30, 0x39, S::dcsParam, A::param, S::dcsParam);
    add(0x3B, S::dcsParam, A::param, S::dcsParam);
    add(0x3A, S::dcsParam, A::ignore, S::dcsIgnore);
    addRange(0x3C, 0x3F, S::dcsParam, A::ignore, S::dcsIgnore);
    addRange(0x40, 0x7E, S::dcsParam, A::dcsHook, S::dcsPassthrough);
    add(0x7F, S::dcsParam, A::ignore, S::dcsParam);

    addC0(S::dcsIgnore, A::ignore, S::dcsIgnore);
    addRange(0x20, 0x7F, S::dcsIgnore, A::ignore, S::dcsIgnore);

    addC0(S::dcsIntermediate, A::ignore, S::dcsIntermediate);
    addRange(0x20, 0x2F, S::dcsIntermediate, A::collect, S::dcsIntermediate);
    addRange(0x30, 0x3F, S::dcsIntermediate, A::ignore, S::dcsIgnore);
    addRange(0x40, 0x7E, S::dcsIntermediate, A::dcsHook, S::dcsPassthrough);
    add(0x7F, S::dcsIntermediate, A::ignore, S::dcsIntermediate);

    addC0(S::dcsPassthrough, A::dcsPut, S::dcsPassthrough);
    addRange(0x20, 0x7E, S::dcsPassthrough, A::dcsPut, S::dcsPassthrough);
    add(0x7F, S::dcsPassthrough, A::ignore, S::dcsPassthrough);
    add(0x1B, S::dcsPassthrough, A::dcsUnhook, S::ground);
    add(0x9C, S::dcsPassthrough, A::dcsUnhook, S::ground);
}

} // namespace Marrowick
