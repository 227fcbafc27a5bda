#pragma once

#include "Marrowick/Core/DcsHandler.h"
#include "Marrowick/Core/ParserHandler.h"
#include "Marrowick/Core/ParserState.h"
#include "Marrowick/Core/TransitionTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Marrowick {

// Turns the bytes a program writes into tokens for a handler: runs of text, control characters,
// and complete ESC, CSI, OSC, APC and DCS sequences. A table-driven machine of the VT500 kind;
// fast paths keep the common cases out of the table (text in ground, whole CSI sequences,
// CSI parameters, OSC and APC payload). The parser owns no screen state. It keeps its state
// between calls, so a sequence may be split across reads at any byte, and the same bytes give
// the same tokens wherever they are split (text and DCS data may arrive in more chunks).
//
// `Handler` is the ParserHandler it calls: the interface itself for tests and tools that
// implement it (EscapeSequenceParser), or the terminal, whose calls are then direct
// (Terminal::Parser). Parameters, separators and collected bytes live in fixed storage, so a
// sequence allocates nothing.
template <typename Handler>
class BasicEscapeSequenceParser {
public:
    // Bounds on what program output can make the parser hold.
    // An OSC or APC string longer than this is dropped whole when it ends, never cut short
    // and dispatched. Generous enough for inline images and clipboard payloads.
    static constexpr size_t maxStringBytes = size_t{64} << 20;
    // A CSI or DCS keeps its first parameters up to this count; every separator past it and
    // the digits after such a separator are ignored, and the sequence still dispatches.
    static constexpr size_t maxParameters = 256;
    // A sequence keeps its first collected bytes up to this count and drops the rest. Every
    // variant is chosen by comparing the whole list with values of one or two bytes, so a
    // list at this length matches none of them, as the longer one would not have.
    static constexpr size_t maxCollectedBytes = 8;
    // Parameter values above this become 0, and so do OSC numbers.
    static constexpr int64_t maxParameterValue = 922'337'203'685'477'570;

    using OscHandler = std::function<void(std::span<const uint8_t> data)>;

    // The handler is held, not owned; it must outlive the parser (its owner, the terminal,
    // does).
    explicit BasicEscapeSequenceParser(Handler& handler);
    ~BasicEscapeSequenceParser();

    BasicEscapeSequenceParser(const BasicEscapeSequenceParser&) = delete;
    BasicEscapeSequenceParser& operator=(const BasicEscapeSequenceParser&) = delete;

    // Runs the machine over the slice; the handler is called synchronously, in input order.
    void parse(std::span<const uint8_t> data);

    // Back to ground: drops any sequence in progress and the active DCS handler (without its
    // unhook), then calls printStateReset. The separators of the last CSI stay readable.
    void reset();

    // Handlers for OSC numbers; a registered one takes the string before the handler.
    std::unordered_map<int64_t, OscHandler> oscHandlers;

    static constexpr ParserState initialState = ParserState::ground;
    // The state between calls of parse (inside a call the machine works on its own copy).
    ParserState currentState() const { return m_state; }
    DcsHandler* activeDcsHandler() const { return m_activeDcsHandler.get(); }
    const TransitionTable& table() const { return m_table; }

    // The buffers of the sequence in progress (or of the last one, until the next starts).
    std::span<const uint8_t> osc() const { return m_osc; }
    std::span<const uint8_t> apc() const { return m_apc; }
    std::span<const int64_t> parameters() const { return {m_pars.data(), m_parsCount}; }
    std::span<const uint8_t> separators() const { return {m_parsTxt.data(), m_parsTxtCount}; }
    std::span<const uint8_t> collected() const { return {m_collect.data(), m_collectCount}; }

    // While a CSI sequence is dispatched: the bytes of the parse call that follow it (empty at
    // any other time). The handler may look ahead at what it will be given next.
    std::span<const uint8_t> unparsedAfterDispatch() const { return m_unparsed; }

private:
    struct Rollback;

    void clearSequence();
    void preserveForRollback();
    void saveForRollback(Rollback& rollback);
    void releaseDcsHandler();
    void rollBack(Rollback& rollback);
    void appendString(ParserState state, const uint8_t* data, size_t count);
    void addSeparator(uint8_t code);
    void addDigit(uint8_t code);
    void addCollected(uint8_t code);
    void endString(ParserState state, uint8_t code);
    void dispatchOsc();
    void dispatchApc();
    void hookDcs(uint8_t final);
    // In line in the parse loop: most CSI sequences go through its first part only, and a call
    // would save and restore the registers the loop holds for each of them.
    [[gnu::always_inline]] size_t parseCsi(const uint8_t* bytes, size_t from, size_t count, ParserState& state);
    void parseSlice(std::span<const uint8_t> data);

    Handler& m_handler;
    // Immutable, so every parser shares the one built on first use.
    const TransitionTable& m_table;
    ParserState m_state = ParserState::ground;
    std::vector<uint8_t> m_osc;
    std::vector<uint8_t> m_apc;
    std::array<int64_t, maxParameters> m_pars{};
    size_t m_parsCount = 1;
    std::array<uint8_t, maxParameters> m_parsTxt{};
    size_t m_parsTxtCount = 0;
    std::array<uint8_t, maxCollectedBytes> m_collect{};
    size_t m_collectCount = 0;
    std::span<const uint8_t> m_unparsed;
    bool m_stringOverflow = false;
    bool m_parsOverflow = false;
    std::unique_ptr<DcsHandler> m_activeDcsHandler;

    // Set while parse runs: what to restore should the error handler abort the call.
    Rollback* m_rollback = nullptr;
};

// For handlers that implement the interface: tests, the fuzz target, the benchmarks.
using EscapeSequenceParser = BasicEscapeSequenceParser<ParserHandler>;
extern template class BasicEscapeSequenceParser<ParserHandler>;

} // namespace Marrowick
