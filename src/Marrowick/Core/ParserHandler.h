#pragma once

#include "Marrowick/Core/DcsHandler.h"
#include "Marrowick/Core/ParsingState.h"

#include <cstdint>
#include <memory>
#include <span>

namespace Marrowick {

// The layer behind the parser: it receives complete tokens and decides what they mean.
// The terminal implements it (control dispatch); tests, the fuzz target and the benchmark
// implement it to record or count. Text and string payloads arrive as whole spans, one call
// per run, never one call per byte. Every span points into the parser's input or its own
// buffers and is valid only for the duration of the call.
class ParserHandler {
public:
    virtual ~ParserHandler() = default;

    // A run of printable bytes from the ground state. A run that a read split arrives in two
    // calls, so an incomplete UTF-8 sequence at its end is the receiver's to keep.
    virtual void print(std::span<const uint8_t> text) = 0;

    // Called when a sequence starts (ESC, CSI, DCS) and when a string or DCS ends.
    virtual void printStateReset() = 0;

    // A single control character: C0, or a C1 byte read while a sequence was in progress.
    virtual void dispatchExecute(uint8_t code) = 0;

    // ESC with its intermediate bytes and final byte.
    virtual void dispatchEsc(std::span<const uint8_t> collect, uint8_t final) = 0;

    // CSI: the final byte, the parameters (at least one; an omitted one is 0), the separator
    // that preceded each parameter after the first (':' marks a sub-parameter, ';' a new one;
    // separators[k] stands between parameters[k] and parameters[k + 1]) and the private
    // markers and intermediates in order of arrival.
    virtual void dispatchCsi(uint8_t final, std::span<const int64_t> parameters,
                             std::span<const uint8_t> separators, std::span<const uint8_t> collect) = 0;

    // An OSC string that no handler registered on the parser took: its number (the leading
    // digits before the first ';', 0 when there are none) and the data after that ';'.
    virtual void dispatchOsc(int64_t number, std::span<const uint8_t> data) = 0;

    // An APC string whose first byte is 'G': the bytes after the 'G' (kitty graphics).
    virtual void handleKittyGraphics(std::span<const uint8_t> data) = 0;

    // Any other non-empty APC string: its first byte and the bytes after it.
    virtual void dispatchApc(uint8_t command, std::span<const uint8_t> data) = 0;

    // DCS handler factories: DCS ... q with nothing collected (sixel) and DCS $ q ... (status
    // string request). A null result chooses no handler, as for a DCS no handler serves.
    virtual std::unique_ptr<DcsHandler> makeSixelDcsHandler() = 0;
    virtual std::unique_ptr<DcsHandler> makeDecrqssHandler() = 0;

    // A byte the machine rejects. The default goes on in the ground state; returning the
    // state with `abort` set drops the rest of the slice and everything that call changed.
    virtual ParsingState handleError(ParsingState state) { return state; }
};

} // namespace Marrowick
