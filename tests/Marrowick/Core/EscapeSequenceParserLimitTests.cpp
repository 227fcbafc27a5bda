/*
 * Exercises the caps of EscapeSequenceParser on string bytes, parameter counts and collected
 * bytes. A RecordingParser turns what the parser dispatches into text events that the tests
 * compare. An oversized string is dropped whole, while surplus parameters or collected bytes are
 * left out and the sequence still dispatches. The tests also check that a sequence after an
 * overflow starts from empty state.
 */
#include "Marrowick/Core/EscapeSequenceParser.h"

#include "ParserRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

// A macro, because it has to join with the string literals beside it at compile time.
#define ESC "\x1b"

namespace {

constexpr size_t cap = EscapeSequenceParser::maxStringBytes;

// Feeds `introducer`, then `payloadSize` bytes of base64-like payload in 1 MiB reads, then
// `terminator`; returns the tokens other than print-state resets.
std::vector<std::string> feedLongString(RecordingParser& p, std::string_view introducer, size_t payloadSize,
                                        std::string_view terminator)
{
    static const std::string chunk(size_t{1} << 20, 'A');
    // Events then carry a payload's size instead of its bytes. The switch stays off after the
    // call, so a later check on contents has to turn it back on.
    p.recorder.recordPayloads = false;
    p.recorder.events.clear();
    p.feed(introducer);
    for (size_t left = payloadSize; left > 0;) {
        const size_t n = std::min(left, chunk.size());
        p.feed(std::string_view(chunk).substr(0, n));
        left -= n;
    }
    // Checked before the terminator, while the parser may still be holding the string.
    EXPECT_LE(p.parser.osc().size() + p.parser.apc().size(), cap);
    p.feed(terminator);
    std::vector<std::string> tokens;
    for (auto& event : p.events())
        if (event != "reset")
            tokens.push_back(event);
    return tokens;
}

// Each value is its own position, as in 1;2;3, so the recorded list shows which parameters were
// kept.
std::string numberedParameters(int count, char separator)
{
    std::string out;
    for (int k = 1; k <= count; ++k) {
        if (k > 1)
            out += separator;
        out += std::to_string(k);
    }
    return out;
}

} // namespace

// "52;c;" is 5 bytes, so cap - 5 more fill the OSC string exactly; the event counts what follows
// "52;", which is cap - 3. In the kitty string the G takes one byte of the cap, so cap - 1 is the
// longest payload.
TEST(EscapeSequenceParserLimits, StringsUpToTheCapDispatchAndLongerOnesAreDroppedWhole)
{
    RecordingParser p;
    // The whole OSC string (number, ';', data) may hold exactly the cap.
    EXPECT_EQ(feedLongString(p, ESC "]52;c;", cap - 5, "\x07"),
              (std::vector<std::string>{"osc:52|" + std::to_string(cap - 3)}));
    EXPECT_EQ(feedLongString(p, ESC "]52;c;", cap - 4, "\x07"), (std::vector<std::string>{}));
    EXPECT_TRUE(p.parser.osc().empty());

    // Ended by ESC \ the dropped string still lets the ESC start its sequence.
    EXPECT_EQ(feedLongString(p, ESC "]1337;File=:", cap, ESC "\\"), (std::vector<std::string>{"esc:\\x5c"}));

    EXPECT_EQ(feedLongString(p, ESC "_G", cap - 1, ESC "\\"),
              (std::vector<std::string>{"kitty:" + std::to_string(cap - 1), "esc:\\x5c"}));
    EXPECT_EQ(feedLongString(p, ESC "_G", cap, ESC "\\"), (std::vector<std::string>{"esc:\\x5c"}));
    EXPECT_TRUE(p.parser.apc().empty());

    // The next string after a dropped one is whole again.
    p.recorder.recordPayloads = true;
    p.recorder.events.clear();
    p.feed(ESC "]2;after\x07");
    EXPECT_EQ(p.events(), (std::vector<std::string>{"reset", "osc:2|after", "reset"}));
}

TEST(EscapeSequenceParserLimits, ParametersPastTheCapAreIgnoredAndTheSequenceStillDispatches)
{
    const auto limit = static_cast<int>(EscapeSequenceParser::maxParameters);
    std::vector<int64_t> kept;
    for (int k = 1; k <= limit; ++k)
        kept.push_back(k);

    for (char separator : {';', ':'}) {
        const std::string input = ESC "[" + numberedParameters(limit + 44, separator) + "m";
        // Trying each split point checks that the parser still knows it is past the limit when the
        // sequence continues in another feed.
        for (size_t at = 0; at <= input.size(); ++at) {
            RecordingParser p;
            p.feed(std::string_view(input).substr(0, at)).feed(std::string_view(input).substr(at));
            ASSERT_EQ(p.recorder.lastParameters, kept) << "split at " << at;
            ASSERT_EQ(p.recorder.lastSeparators, std::vector<uint8_t>(kept.size() - 1, static_cast<uint8_t>(separator)));
        }
    }

    // The next sequence starts with a fresh list.
    RecordingParser p;
    p.feed(ESC "[" + numberedParameters(limit + 1, ';') + "m" ESC "[5;6m");
    EXPECT_EQ(p.recorder.lastParameters, (std::vector<int64_t>{5, 6}));

    // DCS parameters are bounded alike.
    p.recorder.events.clear();
    p.feed(ESC "P" + numberedParameters(limit + 3, ';') + "q" ESC "\\");
    ASSERT_GE(p.events().size(), 3u);
    EXPECT_EQ(p.events()[2], "hook:sixel||" + numberedParameters(limit, ';') + "|q");
}

TEST(EscapeSequenceParserLimits, CollectedBytesPastTheCapAreDropped)
{
    // The 40 bytes sent below have to exceed maxCollectedBytes for the cap to come into play. A
    // sequence without parameters is recorded with a single 0.
    const std::string kept(EscapeSequenceParser::maxCollectedBytes, ' ');
    RecordingParser p;
    p.feed(ESC "[" + std::string(40, ' ') + "q");
    EXPECT_EQ(p.events().back(), "csi:" + kept + "|0|q");

    p.feed(ESC + std::string(40, '(') + "0");
    EXPECT_EQ(p.events().back(), "esc:" + std::string(EscapeSequenceParser::maxCollectedBytes, '(') + "0");

    // Just the ? is collected here, so nothing may be left over from the overflow before it.
    p.feed(ESC "[?1h");
    EXPECT_EQ(p.events().back(), "csi:?|1|h");
}
