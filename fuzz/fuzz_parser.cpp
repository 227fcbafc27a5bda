// Feeds arbitrary bytes to the escape-sequence parser with a handler that takes every callback
// and checks what it is handed. The input is parsed whole and again in chunks whose length
// comes from its first byte: both must give the same tokens. A third run aborts on the first
// error, to exercise the rollback.
#include "Marrowick/Core/EscapeSequenceParser.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

using namespace Marrowick;

namespace {

// Aborting is what makes libFuzzer count the run as a crash and keep the input that caused it.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "fuzz_parser: %s\n", what);
    std::abort();
}

// A plain function rather than assert, so the checks still run in a build with NDEBUG.
void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// Turns each callback into a string in events that starts with a letter for its kind, so comparing
// two runs is comparing two vectors.
class Recorder : public ParserHandler {
public:
    // Checks the order hook, puts, unhook. It writes to its owner through a reference, so the
    // recorder must outlive it. A sequence still open when the input ends is accepted: nothing
    // here demands an unhook.
    class Dcs : public DcsHandler {
    public:
        Dcs(Recorder& owner, char kind)
            : m_owner(owner)
            , m_kind(kind)
        {
        }
        void hook(std::span<const uint8_t> collect, std::span<const int64_t> parameters, uint8_t flag) override
        {
            check(!m_hooked, "hook called twice");
            m_hooked = true;
            m_owner.checkParameters(parameters);
            check(collect.size() <= EscapeSequenceParser::maxCollectedBytes, "DCS collected bytes past the cap");
            // With kind 's', nothing collected and flag 'q' the event reads "Hsq".
            m_owner.add('H', std::string(1, m_kind) + std::string(collect.begin(), collect.end()) + char(flag));
        }
        void put(std::span<const uint8_t> data) override
        {
            check(m_hooked && !m_unhooked, "put outside hook and unhook");
            check(!data.empty(), "empty DCS put");
            m_owner.add('D', std::string(data.begin(), data.end()));
        }
        void unhook() override
        {
            check(m_hooked && !m_unhooked, "unhook twice or before hook");
            m_unhooked = true;
            m_owner.add('U', std::string(1, m_kind));
        }

    private:
        Recorder& m_owner;
        char m_kind;
        bool m_hooked = false;
        bool m_unhooked = false;
    };

    void print(std::span<const uint8_t> text) override
    {
        check(!text.empty(), "empty print run");
        add('P', std::string(text.begin(), text.end()));
    }
    // Recorded like a token, so it must fall at the same place in both runs; it also keeps the
    // text before and after it from being joined.
    void printStateReset() override { add('R', {}); }
    void dispatchExecute(uint8_t code) override { add('X', std::string(1, char(code))); }
    void dispatchEsc(std::span<const uint8_t> collect, uint8_t final) override
    {
        check(collect.size() <= EscapeSequenceParser::maxCollectedBytes, "ESC collected bytes past the cap");
        add('E', std::string(collect.begin(), collect.end()) + char(final));
        // A bare ESC c resets the parser from inside its own callback, so parse() has to cope with
        // its state being cleared while it runs.
        if (collect.empty() && final == 'c')
            parser->reset();
    }
    void dispatchCsi(uint8_t final, std::span<const int64_t> parameters, std::span<const uint8_t> separators,
                     std::span<const uint8_t> collect) override
    {
        checkParameters(parameters);
        // Separators stand between parameters, so there is one fewer of them; the loop below
        // relies on this to put the final byte after the last parameter.
        check(separators.size() + 1 == parameters.size(), "separators out of step with parameters");
        for (uint8_t s : separators)
            check(s == ';' || s == ':', "separator that is neither ';' nor ':'");
        check(collect.size() <= EscapeSequenceParser::maxCollectedBytes, "CSI collected bytes past the cap");
        std::string event(collect.begin(), collect.end());
        // Parameters 38 and 5 with separator ';' and final 'm' give "38;5m".
        for (size_t k = 0; k < parameters.size(); ++k)
            event += std::to_string(parameters[k]) + (k < separators.size() ? char(separators[k]) : char(final));
        add('C', event);
    }
    void dispatchOsc(int64_t number, std::span<const uint8_t> data) override
    {
        check(number >= 0 && number <= EscapeSequenceParser::maxParameterValue, "OSC number out of range");
        // Strictly below the cap: data of exactly maxStringBytes fails.
        check(data.size() < EscapeSequenceParser::maxStringBytes, "OSC data past the cap");
        add('O', std::to_string(number) + ";" + std::string(data.begin(), data.end()));
    }
    void handleKittyGraphics(std::span<const uint8_t> data) override
    {
        check(data.size() < EscapeSequenceParser::maxStringBytes, "APC data past the cap");
        add('K', std::string(data.begin(), data.end()));
    }
    void dispatchApc(uint8_t command, std::span<const uint8_t> data) override
    {
        check(command != 'G', "kitty APC sent to the generic path");
        add('A', char(command) + std::string(data.begin(), data.end()));
    }
    std::unique_ptr<DcsHandler> makeSixelDcsHandler() override { return std::make_unique<Dcs>(*this, 's'); }
    std::unique_ptr<DcsHandler> makeDecrqssHandler() override { return std::make_unique<Dcs>(*this, 'r'); }
    ParsingState handleError(ParsingState state) override
    {
        // The parser must hand over the state with abort off; the answer sent back turns it on
        // only in the aborting run.
        check(state.parameters.empty() && !state.abort, "error state not as handed over");
        add('!', std::string(1, char(state.code)) + char(state.currentState));
        state.abort = abortOnError;
        return state;
    }

    void checkParameters(std::span<const int64_t> parameters)
    {
        // An empty list fails too, so a sequence written without parameters must still arrive with
        // at least one.
        check(!parameters.empty() && parameters.size() <= EscapeSequenceParser::maxParameters,
              "parameter count out of range");
        for (int64_t p : parameters)
            check(p >= 0 && p <= EscapeSequenceParser::maxParameterValue, "parameter out of range");
    }

    // Text and DCS data may arrive in more chunks when the input is split: join neighbours.
    void add(char kind, std::string payload)
    {
        // Text "ab" gives "Pab" whole; split into "a" and "b" it gives "Pa", then "b" is appended,
        // so the runs still match. Other kinds are not joined, so a split that doubles them shows
        // up. front() is valid because every event begins with its kind.
        if ((kind == 'P' || kind == 'D') && !events.empty() && events.back().front() == kind) {
            events.back() += payload;
            return;
        }
        events.push_back(kind + payload);
    }

    std::vector<std::string> events;
    bool abortOnError = false;
    EscapeSequenceParser* parser = nullptr;
};

// The recorder is declared first because the parser is built on it and must be destroyed before
// it. The recorder's pointer and the handler's captured this both point into the object, so a Run
// must stay where it was constructed.
struct Run {
    Recorder recorder;
    EscapeSequenceParser parser{recorder};
    Run()
    {
        recorder.parser = &parser;
        // A kind of its own tells this registered handler's events from those of dispatchOsc.
        parser.oscHandlers[7] = [this](std::span<const uint8_t> data) {
            recorder.add('7', std::string(data.begin(), data.end()));
        };
    }
    void feedInChunks(std::span<const uint8_t> input, size_t chunk)
    {
        // The chunk must be at least 1 or the loop would not advance. Ten bytes in chunks of 4 go
        // in as 4, 4 and 2.
        for (size_t from = 0; from < input.size(); from += chunk)
            parser.parse(input.subspan(from, std::min(chunk, input.size() - from)));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The low six bits give a length from 1 to 64, and the top two steer the aborting run: 0x43
    // means chunks of 4 there too, 0x03 means chunks of 4 for the split run only.
    const size_t chunk = (data[0] & 63) + 1;
    const std::span<const uint8_t> input(data + 1, size - 1);

    Run whole;
    whole.parser.parse(input);
    Run split;
    split.feedInChunks(input, chunk);
    if (whole.recorder.events != split.recorder.events)
        fail("tokens differ when the input is split");

    Run aborting;
    aborting.recorder.abortOnError = true;
    // One more than the input's size puts it all into a single call. These events are not
    // compared; only the recorder's checks and crashes count.
    aborting.feedInChunks(input, (data[0] >> 6) == 0 ? input.size() + 1 : chunk);
    aborting.parser.reset();
    return 0;
}
