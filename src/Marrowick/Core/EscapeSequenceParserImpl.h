#pragma once

// The parser's member definitions, for the files that instantiate it: EscapeSequenceParser.cpp
// for the handler interface, TerminalParser.cpp for the terminal.

#include "Marrowick/Core/EscapeSequenceParser.h"

#include "Marrowick/Core/Log.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Marrowick {

namespace ParserDetail {

inline constexpr uint8_t BEL = 0x07;
inline constexpr uint8_t CAN = 0x18;
inline constexpr uint8_t SUB = 0x1A;
inline constexpr uint8_t ESC = 0x1B;
inline constexpr uint8_t unitSeparator = 0x1F;

constexpr bool isDigit(uint8_t code) { return static_cast<uint8_t>(code - '0') < 10; }

// Index of the first byte below 0x20 in [from, end), or end. Text and string payloads are
// scanned sixteen bytes at a time: a byte is a control when min(byte, 0x1F) equals it.
inline size_t findControl(const uint8_t* bytes, size_t from, size_t end)
{
#if defined(__SSE2__)
    const __m128i highestControl = _mm_set1_epi8(0x1F);
    while (end - from >= 32) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from + 16));
        const __m128i ca = _mm_cmpeq_epi8(_mm_min_epu8(a, highestControl), a);
        const __m128i cb = _mm_cmpeq_epi8(_mm_min_epu8(b, highestControl), b);
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(ca))
            | static_cast<unsigned>(_mm_movemask_epi8(cb)) << 16;
        if (mask != 0)
            return from + static_cast<size_t>(std::countr_zero(mask));
        from += 32;
    }
    if (end - from >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + from));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(a, highestControl), a)));
        if (mask != 0)
            return from + static_cast<size_t>(std::countr_zero(mask));
        from += 16;
    }
#endif
    while (from < end && bytes[from] >= 0x20)
        ++from;
    return from;
}

inline bool profilingEnabled()
{
    static const bool enabled = [] {
        const char* value = std::getenv("MARROWICK_PROFILE");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return enabled;
}

// With profiling on, each parse call logs one line with its size and duration.
class ProfileScope {
public:
    explicit ProfileScope(size_t bytes)
        : m_bytes(bytes)
        , m_start(std::chrono::steady_clock::now())
    {
    }
    ~ProfileScope()
    {
        const auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - m_start);
        char line[128];
        std::snprintf(line, sizeof line, "Marrowick: ParserProfile Parser.Parse %zu bytes %.3f us", m_bytes, elapsed.count());
        logLine(line);
    }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

private:
    size_t m_bytes;
    std::chrono::steady_clock::time_point m_start;
};

// Immutable, so every parser shares the one built on first use.
inline const TransitionTable& sharedTable()
{
    static const TransitionTable table;
    return table;
}

} // namespace ParserDetail

// The values a parse call found, so that an abort from the error handler can put them back.
// Buffers only grow until a sequence is cleared, so sizes are enough until the first clear;
// that clear saves the contents themselves, once per call.
template <typename Handler>
struct BasicEscapeSequenceParser<Handler>::Rollback {
    ParserState state;
    size_t oscSize;
    size_t apcSize;
    size_t parsSize;
    int64_t parsLast;
    size_t parsTxtSize;
    size_t collectSize;
    bool stringOverflow;
    bool parsOverflow;

    bool saved = false;
    std::vector<uint8_t> osc;
    std::vector<uint8_t> apc;
    // Filled only by the first clear of a call that has a sequence in progress.
    std::array<int64_t, maxParameters> pars;
    std::array<uint8_t, maxParameters> parsTxt;
    std::array<uint8_t, maxCollectedBytes> collect;

    bool dcsSaved = false;
    bool dcsUnhooked = false;
    std::unique_ptr<DcsHandler> dcs;

    bool resetDuringCall = false;
};

template <typename Handler>
BasicEscapeSequenceParser<Handler>::BasicEscapeSequenceParser(Handler& handler)
    : m_handler(handler)
    , m_table(ParserDetail::sharedTable())
{
}

template <typename Handler>
BasicEscapeSequenceParser<Handler>::~BasicEscapeSequenceParser() = default;

template <typename Handler>
inline void BasicEscapeSequenceParser<Handler>::preserveForRollback()
{
    if (m_rollback != nullptr && !m_rollback->saved) [[unlikely]]
        saveForRollback(*m_rollback);
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::saveForRollback(Rollback& rb)
{
    rb.saved = true;
    rb.osc = std::move(m_osc);
    m_osc.clear();
    rb.osc.resize(rb.oscSize);
    rb.apc = std::move(m_apc);
    m_apc.clear();
    rb.apc.resize(rb.apcSize);
    std::copy_n(m_pars.begin(), rb.parsSize, rb.pars.begin());
    rb.pars[rb.parsSize - 1] = rb.parsLast;
    std::copy_n(m_parsTxt.begin(), rb.parsTxtSize, rb.parsTxt.begin());
    std::copy_n(m_collect.begin(), rb.collectSize, rb.collect.begin());
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::releaseDcsHandler()
{
    if (m_rollback != nullptr && !m_rollback->dcsSaved) {
        m_rollback->dcsSaved = true;
        m_rollback->dcs = std::move(m_activeDcsHandler);
    }
    m_activeDcsHandler.reset();
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::rollBack(Rollback& rb)
{
    m_state = rb.state;
    if (rb.saved) {
        m_osc = std::move(rb.osc);
        m_apc = std::move(rb.apc);
        std::copy_n(rb.pars.begin(), rb.parsSize, m_pars.begin());
        std::copy_n(rb.parsTxt.begin(), rb.parsTxtSize, m_parsTxt.begin());
        std::copy_n(rb.collect.begin(), rb.collectSize, m_collect.begin());
    } else {
        m_osc.resize(rb.oscSize);
        m_apc.resize(rb.apcSize);
    }
    m_parsCount = rb.parsSize;
    m_pars[m_parsCount - 1] = rb.parsLast;
    m_parsTxtCount = rb.parsTxtSize;
    m_collectCount = rb.collectSize;
    m_stringOverflow = rb.stringOverflow;
    m_parsOverflow = rb.parsOverflow;
    // A handler that finished with its unhook during the call is not brought back: it would
    // receive data and an unhook a second time.
    if (rb.dcsSaved && !rb.dcsUnhooked)
        m_activeDcsHandler = std::move(rb.dcs);
    else if (rb.dcsSaved)
        m_activeDcsHandler.reset();
}

template <typename Handler>
inline void BasicEscapeSequenceParser<Handler>::clearSequence()
{
    preserveForRollback();
    if (!m_osc.empty()) [[unlikely]]
        m_osc.clear();
    if (!m_apc.empty()) [[unlikely]]
        m_apc.clear();
    m_parsCount = 1;
    m_pars[0] = 0;
    m_parsTxtCount = 0;
    m_collectCount = 0;
    m_stringOverflow = false;
    m_parsOverflow = false;
    m_handler.printStateReset();
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::reset()
{
    if (m_rollback != nullptr)
        m_rollback->resetDuringCall = true;
    preserveForRollback();
    m_state = initialState;
    m_osc.clear();
    m_apc.clear();
    m_collectCount = 0;
    m_parsCount = 1;
    m_pars[0] = 0;
    m_stringOverflow = false;
    m_parsOverflow = false;
    releaseDcsHandler();
    m_handler.printStateReset();
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::appendString(ParserState state, const uint8_t* data, size_t count)
{
    if (count == 0 || m_stringOverflow)
        return;
    std::vector<uint8_t>& buffer = state == ParserState::apcString ? m_apc : m_osc;
    if (count > maxStringBytes - buffer.size()) {
        // Past the cap the string can never be dispatched: let its memory go now.
        preserveForRollback();
        std::vector<uint8_t>().swap(buffer);
        m_stringOverflow = true;
        return;
    }
    const size_t needed = buffer.size() + count;
    if (needed > buffer.capacity())
        buffer.reserve(std::min(maxStringBytes, std::max(needed, buffer.capacity() * 2)));
    buffer.insert(buffer.end(), data, data + count);
}

template <typename Handler>
inline void BasicEscapeSequenceParser<Handler>::addSeparator(uint8_t code)
{
    if (m_parsCount >= maxParameters) {
        m_parsOverflow = true;
        return;
    }
    m_parsTxt[m_parsTxtCount++] = code;
    m_pars[m_parsCount++] = 0;
}

template <typename Handler>
inline void BasicEscapeSequenceParser<Handler>::addDigit(uint8_t code)
{
    if (m_parsOverflow)
        return;
    int64_t& last = m_pars[m_parsCount - 1];
    last = last * 10 + (code - '0');
    if (last > maxParameterValue)
        last = 0;
}

template <typename Handler>
inline void BasicEscapeSequenceParser<Handler>::addCollected(uint8_t code)
{
    if (m_collectCount < maxCollectedBytes)
        m_collect[m_collectCount++] = code;
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::dispatchOsc()
{
    const auto begin = m_osc.begin();
    const auto end = m_osc.end();
    const auto semicolon = std::find(begin, end, static_cast<uint8_t>(';'));
    int64_t number = 0;
    for (auto it = begin; it != semicolon && ParserDetail::isDigit(*it); ++it) {
        number = number * 10 + (*it - '0');
        if (number > maxParameterValue) {
            number = 0;
            break;
        }
    }
    std::span<const uint8_t> data;
    if (semicolon != end)
        data = std::span<const uint8_t>(m_osc).subspan(static_cast<size_t>(semicolon - begin) + 1);
    if (const auto registered = oscHandlers.find(number); registered != oscHandlers.end()) {
        // A copy, so a handler may unregister itself while it runs.
        const OscHandler handler = registered->second;
        handler(data);
        return;
    }
    m_handler.dispatchOsc(number, data);
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::dispatchApc()
{
    const uint8_t command = m_apc.front();
    const auto data = std::span<const uint8_t>(m_apc).subspan(1);
    if (command == 'G')
        m_handler.handleKittyGraphics(data);
    else
        m_handler.dispatchApc(command, data);
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::endString(ParserState state, uint8_t code)
{
    if (!m_stringOverflow && code != ParserDetail::CAN && code != ParserDetail::SUB) {
        if (state == ParserState::apcString && !m_apc.empty())
            dispatchApc();
        else if (state == ParserState::oscString && !m_osc.empty())
            dispatchOsc();
    }
    clearSequence();
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::hookDcs(uint8_t final)
{
    if (final != 'q')
        return;
    std::unique_ptr<DcsHandler> chosen;
    if (m_collectCount == 0)
        chosen = m_handler.makeSixelDcsHandler();
    else if (m_collectCount == 1 && m_collect[0] == '$')
        chosen = m_handler.makeDecrqssHandler();
    if (!chosen)
        return;
    releaseDcsHandler();
    m_activeDcsHandler = std::move(chosen);
    m_activeDcsHandler->hook(collected(), parameters(), final);
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::parse(std::span<const uint8_t> data)
{
    if (m_rollback != nullptr) {
        consistencyFailure("Marrowick: the parser was fed from inside one of its own handlers");
        return;
    }
    if (ParserDetail::profilingEnabled()) {
        ParserDetail::ProfileScope scope(data.size());
        parseSlice(data);
    } else {
        parseSlice(data);
    }
}

// A CSI sequence read straight through, from its first byte after ESC [ to its final byte,
// doing what the table's collect, param and csiDispatch actions would; the clears are done and
// the state is `csiEntry` on entry, `ground` after the dispatch. The parameters are gathered in
// locals and stored once. At the first byte the fast path does not take (a control, DEL, a byte
// from 0x80 up, one that sends the sequence to csiIgnore or is an error) or at the end of the
// slice it stores what it has and returns that byte's index, with the state the table would be
// in there, for the table to go on.
template <typename Handler>
inline size_t BasicEscapeSequenceParser<Handler>::parseCsi(const uint8_t* bytes, size_t i, size_t count, ParserState& stateOut)
{
    using S = ParserState;
#if defined(__SSE2__)
    // Most sequences are an optional private marker, digits and separators, and the final
    // byte, within sixteen bytes: those are read from one load, without a branch per byte.
    // Sixteen digits at most cannot pass the parameter limit, nor sixteen separators the
    // parameter cap.
    if (count - i > 17) {
        const bool marker = static_cast<uint8_t>(bytes[i] - 0x3C) < 4;
        const size_t from = i + (marker ? 1 : 0);
        const uint8_t* const p = bytes + from;
        // '0'..'9', ':' and ';' are 0x30..0x3B.
        const __m128i d = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi8('0'));
        const unsigned param = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, _mm_set1_epi8(11)), d)));
        const unsigned stop = static_cast<unsigned>(std::countr_zero(~param));
        const uint8_t final = p[stop];
        // A colon straight after CSI is an error, for the table to report.
        if (static_cast<uint8_t>(final - 0x40) <= 0x3E && (marker || p[0] != ':')) [[likely]] {
            unsigned seps = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(d, _mm_set1_epi8(10)), d)))
                & ((1u << stop) - 1);
            if (marker) {
                m_collect[0] = bytes[i];
                m_collectCount = 1;
            }
            size_t n = 0;
            unsigned at = 0;
            for (;;) {
                const unsigned end = seps != 0 ? static_cast<unsigned>(std::countr_zero(seps)) : stop;
                // Values of one or two digits, most of them, without the loop.
                const uint8_t* const digits = p + at;
                int64_t value;
                switch (end - at) {
                case 0: value = 0; break;
                case 1: value = digits[0] - '0'; break;
                case 2: value = digits[0] * 10 + digits[1] - ('0' * 11); break;
                default:
                    value = 0;
                    for (; at < end; ++at)
                        value = value * 10 + (p[at] - '0');
                    break;
                }
                m_pars[n] = value;
                if (seps == 0)
                    break;
                m_parsTxt[n++] = p[end];
                at = end + 1;
                seps &= seps - 1;
            }
            m_parsCount = n + 1;
            m_parsTxtCount = n;
            m_parsOverflow = false;
            const size_t next = from + stop + 1;
            m_unparsed = {bytes + next, count - next};
            m_handler.dispatchCsi(final, parameters(), separators(), collected());
            m_unparsed = {};
            stateOut = S::ground;
            return next;
        }
    }
#endif
    S state = S::csiEntry;
    int64_t value = 0;
    size_t parameters = 1;
    size_t separators = 0;
    bool overflow = false;
    const auto store = [&] {
        if (!overflow)
            m_pars[parameters - 1] = value;
        m_parsCount = parameters;
        m_parsTxtCount = separators;
        m_parsOverflow = overflow;
    };
    while (i < count) {
        const uint8_t b = bytes[i];
        if (ParserDetail::isDigit(b)) {
            if (state == S::csiIntermediate)
                break;
            do {
                value = value * 10 + (bytes[i] - '0');
                if (value > maxParameterValue) [[unlikely]]
                    value = 0;
            } while (++i < count && ParserDetail::isDigit(bytes[i]));
            state = S::csiParam;
            continue;
        }
        if (b >= 0x40 && b <= 0x7E) {
            store();
            m_unparsed = {bytes + i + 1, count - i - 1};
            m_handler.dispatchCsi(b, this->parameters(), this->separators(), collected());
            m_unparsed = {};
            stateOut = S::ground;
            return i + 1;
        }
        if (b == ';' || b == ':') {
            if (state == S::csiIntermediate || (b == ':' && state == S::csiEntry))
                break;
            if (!overflow) {
                if (parameters >= maxParameters) {
                    m_pars[parameters - 1] = value;
                    overflow = true;
                } else {
                    m_pars[parameters - 1] = value;
                    m_parsTxt[separators++] = b;
                    ++parameters;
                    value = 0;
                }
            }
            state = S::csiParam;
            ++i;
            continue;
        }
        if (b >= 0x20 && b <= 0x2F) {
            addCollected(b);
            state = S::csiIntermediate;
            ++i;
            continue;
        }
        if (b >= 0x3C && b <= 0x3F && state == S::csiEntry) {
            addCollected(b);
            state = S::csiParam;
            ++i;
            continue;
        }
        break;
    }
    store();
    stateOut = state;
    return i;
}

template <typename Handler>
void BasicEscapeSequenceParser<Handler>::parseSlice(std::span<const uint8_t> data)
{
    using S = ParserState;
    using A = ParserAction;
    using ParserDetail::BEL;
    using ParserDetail::CAN;
    using ParserDetail::ESC;
    using ParserDetail::SUB;
    using ParserDetail::findControl;
    using ParserDetail::isDigit;
    using ParserDetail::unitSeparator;

    Rollback rb{m_state, m_osc.size(), m_apc.size(), m_parsCount, m_pars[m_parsCount - 1], m_parsTxtCount,
                m_collectCount, m_stringOverflow, m_parsOverflow};
    m_rollback = &rb;
    // Cleared on every way out, so a handler that throws does not leave the parser refusing input.
    struct EndOfCall {
        Rollback*& rollback;
        ~EndOfCall() { rollback = nullptr; }
    } endOfCall{m_rollback};

    const uint8_t* const bytes = data.data();
    const size_t count = data.size();
    const uint8_t* const table = m_table.table.data();
    // Works on a local copy; m_state is updated when the call ends.
    ParserState state = m_state;
    int64_t printStart = -1;
    int64_t dcsStart = -1;

    const auto flushPrint = [&](size_t end) {
        if (printStart >= 0) {
            m_handler.print({bytes + printStart, end - static_cast<size_t>(printStart)});
            printStart = -1;
        }
    };
    // Delivers the pending DCS data; also when a C1 byte or SUB abandons the DCS, since a read
    // split anywhere before that byte would have delivered the same data.
    const auto flushDcs = [&](size_t end) {
        if (dcsStart >= 0) {
            if (m_activeDcsHandler)
                m_activeDcsHandler->put({bytes + dcsStart, end - static_cast<size_t>(dcsStart)});
            dcsStart = -1;
        }
    };

    size_t i = 0;
    while (i < count) {
        const uint8_t code = bytes[i];

        if (state == S::ground) {
            if (code >= 0x20) {
                // Text, C1 and UTF-8 bytes alike: one run up to the next C0 control.
                if (printStart < 0)
                    printStart = static_cast<int64_t>(i);
                i = findControl(bytes, i + 1, count);
                continue;
            }
            if (code == ESC && i + 1 < count && bytes[i + 1] == '[') {
                // ESC [ : the clears of ESC and of '[' as the table does them, then the sequence.
                flushPrint(i);
                clearSequence();
                // The second clear finds everything cleared but the handler's print state.
                m_handler.printStateReset();
                i = parseCsi(bytes, i + 2, count, state);
                if (rb.resetDuringCall) [[unlikely]] {
                    rb.resetDuringCall = false;
                    state = initialState;
                }
                continue;
            }
        } else if ((state == S::csiParam || state == S::csiEntry)
                   && (isDigit(code) || code == ';' || (code == ':' && state == S::csiParam))) {
            // Parameter digits and separators, as the table's param action would take them.
            int64_t value = m_pars[m_parsCount - 1];
            for (; i < count; ++i) {
                const uint8_t b = bytes[i];
                if (isDigit(b)) {
                    value = value * 10 + (b - '0');
                    if (value > maxParameterValue)
                        value = 0;
                } else if (b == ';' || b == ':') {
                    if (!m_parsOverflow)
                        m_pars[m_parsCount - 1] = value;
                    addSeparator(b);
                    value = m_pars[m_parsCount - 1];
                } else {
                    break;
                }
            }
            if (!m_parsOverflow)
                m_pars[m_parsCount - 1] = value;
            state = S::csiParam;
            continue;
        }

        const uint8_t entry = table[static_cast<size_t>(state) * 256 + std::min<uint8_t>(code, 0xA0)];
        const auto action = static_cast<A>(entry >> 4);
        auto next = static_cast<S>(entry & 0x0F);

        switch (action) {
        case A::ignore:
            if (printStart >= 0)
                flushPrint(i);
            else
                flushDcs(i);
            break;

        case A::error:
            if (code >= 0xA0) {
                if (state == S::ground) {
                    if (printStart < 0)
                        printStart = static_cast<int64_t>(i);
                    next = state;
                    break;
                }
                if (state == S::csiIgnore || state == S::dcsIgnore) {
                    next = state;
                    break;
                }
                if (state == S::dcsPassthrough) {
                    if (dcsStart < 0)
                        dcsStart = static_cast<int64_t>(i);
                    next = state;
                    break;
                }
            }
            {
                ParsingState report;
                report.position = static_cast<int64_t>(i);
                report.code = code;
                report.currentState = state;
                report.print = printStart;
                report.dcs = dcsStart;
                report.osc = m_osc;
                report.apc = m_apc;
                report.collect.assign(m_collect.begin(), m_collect.begin() + static_cast<ptrdiff_t>(m_collectCount));
                // What came before the offending byte is delivered first, as a read that ended
                // there would have delivered it. EM in text stays text and starts the next run.
                flushPrint(i);
                flushDcs(i);
                if (state == S::ground)
                    printStart = static_cast<int64_t>(i);
                if (m_handler.handleError(std::move(report)).abort) {
                    rollBack(rb);
                    return;
                }
            }
            break;

        case A::print:
            if (printStart < 0)
                printStart = static_cast<int64_t>(i);
            break;

        case A::execute:
            flushPrint(i);
            flushDcs(i);
            m_handler.dispatchExecute(code);
            break;

        case A::stringStart:
            flushPrint(i);
            flushDcs(i);
            preserveForRollback();
            if (next == S::apcString)
                m_apc.clear();
            else
                m_osc.clear();
            m_stringOverflow = false;
            break;

        case A::stringPut: {
            // This byte and the payload after it, up to the byte that ends or cancels the
            // string; the other controls inside are skipped.
            size_t from = i;
            for (;;) {
                const size_t stop = findControl(bytes, from, count);
                appendString(state, bytes + from, stop - from);
                if (stop == count) {
                    i = count;
                    break;
                }
                const uint8_t control = bytes[stop];
                if (control == BEL || control == CAN || control == SUB || control == ESC) {
                    i = stop;
                    break;
                }
                if (control == unitSeparator && state == S::oscString)
                    appendString(state, bytes + stop, 1);
                from = stop + 1;
            }
            continue;
        }

        case A::stringEnd:
            endString(state, code);
            dcsStart = -1;
            next = code == ESC ? S::escape : S::ground;
            break;

        case A::csiDispatch:
            m_unparsed = {bytes + i + 1, count - i - 1};
            m_handler.dispatchCsi(code, parameters(), separators(), collected());
            m_unparsed = {};
            break;

        case A::param:
            if (code == ';' || code == ':')
                addSeparator(code);
            else
                addDigit(code);
            break;

        case A::collect:
            addCollected(code);
            break;

        case A::escDispatch:
            m_handler.dispatchEsc(collected(), code);
            break;

        case A::clear:
            flushPrint(i);
            flushDcs(i);
            clearSequence();
            break;

        case A::dcsHook:
            hookDcs(code);
            break;

        case A::dcsPut:
            if (dcsStart < 0)
                dcsStart = static_cast<int64_t>(i);
            break;

        case A::dcsUnhook:
            if (m_activeDcsHandler) {
                flushDcs(i);
                m_activeDcsHandler->unhook();
                if (!rb.dcsSaved)
                    rb.dcsUnhooked = true;
                releaseDcsHandler();
            }
            dcsStart = -1;
            clearSequence();
            next = code == ESC ? S::escape : S::ground;
            break;
        }

        if (rb.resetDuringCall) {
            // A handler reset the parser (a full reset of the terminal): the sequence that
            // caused it is over, and only an ESC that ended a string still starts a new one.
            rb.resetDuringCall = false;
            printStart = -1;
            dcsStart = -1;
            if (next != S::escape)
                next = initialState;
        }
        state = next;
        ++i;
    }

    if (state == S::ground)
        flushPrint(count);
    else if (state == S::dcsPassthrough)
        flushDcs(count);
    m_state = state;
}

} // namespace Marrowick
