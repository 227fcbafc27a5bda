/*
 * Turns what an escape sequence parser reports into lines of text that tests can compare. Bytes
 * given to `feed` go through the parser, which calls back into the recorder; the handler methods
 * format their arguments with the helpers at the top and pass the result to `add`, which appends
 * to `events`. Beside that log the recorder keeps the latest raw arguments and some counts. Its
 * flags are read as the callbacks arrive, so set them before feeding.
 */
#pragma once

#include "Marrowick/Core/EscapeSequenceParser.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Marrowick::Testing {

// The names are indexed by the enum's numeric value, so their order must follow `ParserState`. A
// value past the table still prints: 15 gives "state15".
inline std::string stateName(ParserState state)
{
    static const char* const names[] = {
        "ground", "escape", "escapeIntermediate", "csiEntry", "csiParam", "csiIntermediate",
        "csiIgnore", "sosPmApcString", "oscString", "apcString", "dcsEntry", "dcsParam",
        "dcsIgnore", "dcsIntermediate", "dcsPassthrough",
    };
    const auto raw = static_cast<size_t>(state);
    return raw < std::size(names) ? names[raw] : "state" + std::to_string(raw);
}

// Printable ASCII as is, everything else as \xNN.
inline std::string shown(std::span<const uint8_t> bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        // A backslash is escaped too, as \x5c, so a literal one can't be mistaken for the start of
        // an escaped byte.
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += static_cast<char>(b);
        } else {
            out += "\\x";
            out += digits[b >> 4];
            out += digits[b & 15];
        }
    }
    return out;
}

inline std::string hex(uint8_t b)
{
    static const char digits[] = "0123456789abcdef";
    return {digits[b >> 4], digits[b & 15]};
}

// Parameters joined by their separators; without separators (DCS), by ';'.
inline std::string shownParameters(std::span<const int64_t> parameters, std::span<const uint8_t> separators)
{
    std::string out;
    for (size_t k = 0; k < parameters.size(); ++k) {
        // Separator k - 1 stands before parameter k, so a non-empty list needs at least one entry
        // fewer than there are parameters: {38, 2} with {':'} gives "38:2".
        if (k > 0)
            out += separators.empty() ? ';' : static_cast<char>(separators[k - 1]);
        out += std::to_string(parameters[k]);
    }
    return out;
}

inline std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Records every token as one line of text ("csi:?|25|h"). Runs of text and DCS data may
// legitimately arrive in more chunks when the input is split, so `add` joins neighbours of
// those two kinds; everything else must match one for one.
class ParserRecorder : public ParserHandler {
public:
    struct Counters {
        int created = 0;
        int destroyed = 0;
        int unhooked = 0;
    };

    // Writes into the recorder that made it, so its counts can be read after it is destroyed, but
    // the recorder has to outlive it.
    class RecordingDcsHandler : public DcsHandler {
    public:
        RecordingDcsHandler(ParserRecorder& owner, std::string name)
            : m_owner(owner)
            , m_name(std::move(name))
        {
            ++m_owner.dcs.created;
        }
        ~RecordingDcsHandler() override { ++m_owner.dcs.destroyed; }
        void hook(std::span<const uint8_t> collect, std::span<const int64_t> parameters, uint8_t flag) override
        {
            m_owner.add("hook:" + m_name + "|" + shown(collect) + "|" + shownParameters(parameters, {}) + "|"
                        + shown(std::span(&flag, 1)));
        }
        void put(std::span<const uint8_t> data) override { m_owner.add("put:" + shown(data)); }
        void unhook() override
        {
            ++m_owner.dcs.unhooked;
            m_owner.add("unhook:" + m_name);
        }

    private:
        ParserRecorder& m_owner;
        std::string m_name;
    };

    void print(std::span<const uint8_t> text) override
    {
        // Counts every call, even where `add` merges the text into one event, so tests can see how
        // a run was split.
        ++printCalls;
        // A view, not a copy: it is valid only as long as the memory the parser passed.
        lastPrint = text;
        add("text:" + shown(text));
    }
    void printStateReset() override { add("reset"); }
    void dispatchExecute(uint8_t code) override { add("exec:" + hex(code)); }
    void dispatchEsc(std::span<const uint8_t> collect, uint8_t final) override
    {
        add("esc:" + shown(collect) + shown(std::span(&final, 1)));
        // The event is logged before the reset, which runs while the parser is still inside this
        // callback. `parser` must be set by then; `RecordingParser` does that.
        if (resetOnFullReset && collect.empty() && final == 'c')
            parser->reset();
    }
    void dispatchCsi(uint8_t final, std::span<const int64_t> parameters, std::span<const uint8_t> separators,
                     std::span<const uint8_t> collect) override
    {
        // Copied, so that tests can still read them once the call has returned.
        lastParameters.assign(parameters.begin(), parameters.end());
        lastSeparators.assign(separators.begin(), separators.end());
        lastCollect.assign(collect.begin(), collect.end());
        add("csi:" + shown(collect) + "|" + shownParameters(parameters, separators) + "|" + shown(std::span(&final, 1)));
    }
    void dispatchOsc(int64_t number, std::span<const uint8_t> data) override
    {
        lastStringSize = data.size();
        // With `recordPayloads` off only the size is logged, which keeps events short for huge
        // strings: five bytes for number 8 give "osc:8|5".
        add("osc:" + std::to_string(number) + "|" + (recordPayloads ? shown(data) : std::to_string(data.size())));
    }
    void handleKittyGraphics(std::span<const uint8_t> data) override
    {
        lastStringSize = data.size();
        add("kitty:" + (recordPayloads ? shown(data) : std::to_string(data.size())));
    }
    void dispatchApc(uint8_t command, std::span<const uint8_t> data) override
    {
        add("apc:" + shown(std::span(&command, 1)) + "|" + shown(data));
    }
    std::unique_ptr<DcsHandler> makeSixelDcsHandler() override
    {
        return offerDcsHandlers ? std::make_unique<RecordingDcsHandler>(*this, "sixel") : nullptr;
    }
    std::unique_ptr<DcsHandler> makeDecrqssHandler() override
    {
        return offerDcsHandlers ? std::make_unique<RecordingDcsHandler>(*this, "decrqss") : nullptr;
    }
    ParsingState handleError(ParsingState state) override
    {
        // Stored before `abort` is overwritten, so `errors` shows the state as the parser sent it,
        // while the returned copy carries the test's choice.
        errors.push_back(state);
        add("error:" + hex(state.code) + "@" + stateName(state.currentState));
        state.abort = abortOnError;
        return state;
    }

    void add(std::string event)
    {
        static constexpr std::string_view joinable[] = {"text:", "put:"};
        if (!events.empty()) {
            for (std::string_view prefix : joinable) {
                // Only the directly preceding event is considered: "text:ab" then "text:cd"
                // becomes "text:abcd", but an "exec:0a" in between keeps them apart.
                if (event.starts_with(prefix) && events.back().starts_with(prefix)) {
                    events.back() += event.substr(prefix.size());
                    return;
                }
            }
        }
        events.push_back(std::move(event));
    }

    // Neighbouring text runs and DCS data slices are joined as they arrive.
    std::vector<std::string> events;
    std::vector<ParsingState> errors;
    Counters dcs;
    int printCalls = 0;
    std::span<const uint8_t> lastPrint;
    std::vector<int64_t> lastParameters;
    std::vector<uint8_t> lastSeparators;
    std::vector<uint8_t> lastCollect;
    size_t lastStringSize = 0;

    bool offerDcsHandlers = true;
    bool abortOnError = false;
    bool recordPayloads = true;
    bool resetOnFullReset = false;
    EscapeSequenceParser* parser = nullptr;
};

// A recorder with its parser.
struct RecordingParser {
    // Declared before the parser, so it is built first and destroyed last; a DCS handler the
    // parser still owns at the end can then update the counts.
    ParserRecorder recorder;
    EscapeSequenceParser parser{recorder};

    RecordingParser() { recorder.parser = &parser; }

    RecordingParser& feed(std::string_view bytes)
    {
        parser.parse(bytesOf(bytes));
        return *this;
    }
    std::vector<std::string>& events() { return recorder.events; }
};

} // namespace Marrowick::Testing
