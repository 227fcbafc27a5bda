/*
 * Feeds byte strings to an escape sequence parser and compares the calls it makes on its recorder,
 * written as short strings, with the expected list. One table of cases drives both the plain token
 * test and the split tests, which cut the same bytes at other places and require the same list, so
 * parser state has to survive the end of a read at any byte. Further tests look at what the
 * strings can't show: the views and positions handed over, rollback after an aborted call, the
 * life of DCS handlers, reset, reentry and the profiling switch.
 */
#include "Marrowick/Core/EscapeSequenceParser.h"
#include "Marrowick/Core/Log.h"

#include "ParserRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

using namespace Marrowick;
using namespace Marrowick::Testing;

// Being a literal of its own, it can stand before any character: ESC "c" is two bytes, while
// "\x1bc" would be read as one hex escape, since such an escape takes every hex digit that
// follows. The split literals in the cases, such as "\x1a" "2m", are there for the same reason.
#define ESC "\x1b"

namespace {

struct Case {
    const char* name;
    // Built from a plain literal, so a zero byte in a case would end the input there.
    std::string input;
    std::vector<std::string> expected;
};

// The table is built on the first call and lives until the program ends, so references to its
// cases stay valid in the tests that loop over it.
const std::vector<Case>& tokenCases()
{
    // A "reset" entry comes from ESC and another from entering CSI or DCS, hence two before a
    // plain CSI, but one when 0x9B enters it directly. The same control differs by state: in a
    // CSI, CAN executes and the digits go on (1, CAN, 2 gives 12), while SUB executes and ends the
    // sequence, so "2m" becomes text. In an OSC both cancel without executing, and in DCS data CAN
    // is an ordinary byte.
    static const std::vector<Case> cases = {
        // Ground: everything from 0x20 up is text, C1 and UTF-8 bytes included.
        {"text with C1, DEL and UTF-8 is one run", "a\x85" "b\x7f\xc3\xa9", {"text:a\\x85b\\x7f\\xc3\\xa9"}},
        {"C0 controls split text", "a\rb\n", {"text:a", "exec:0d", "text:b", "exec:0a"}},
        {"EM in ground is an error and stays in the text", "a\x19" "b", {"text:a", "error:19@ground", "text:\\x19b"}},
        {"8-bit CSI in ground is text", "\x9b" "2m", {"text:\\x9b2m"}},

        {"escape sequence", ESC "7", {"reset", "esc:7"}},
        {"escape with intermediate", ESC "(0", {"reset", "esc:(0"}},
        {"controls inside an escape execute", ESC "#\n8", {"reset", "exec:0a", "esc:#8"}},
        {"DEL inside an escape is dropped", ESC "\x7f" "8", {"reset", "esc:8"}},

        {"CSI", ESC "[31m", {"reset", "reset", "csi:|31|m"}},
        {"CSI without parameters has [0]", ESC "[m", {"reset", "reset", "csi:|0|m"}},
        {"empty parameters are 0", ESC "[;m" ESC "[1;;3H",
         {"reset", "reset", "csi:|0;0|m", "reset", "reset", "csi:|1;0;3|H"}},
        {"sub-parameters keep their colons", ESC "[38:2:1:2:3m", {"reset", "reset", "csi:|38:2:1:2:3|m"}},
        {"private marker", ESC "[?25h", {"reset", "reset", "csi:?|25|h"}},
        {"private marker after a digit drops the sequence", ESC "[2?h" "x", {"reset", "reset", "text:x"}},
        {"intermediate byte", ESC "[2 q", {"reset", "reset", "csi: |2|q"}},
        {"parameter at the limit", ESC "[922337203685477570m", {"reset", "reset", "csi:|922337203685477570|m"}},
        {"sixteen digits", ESC "[9876543210987654m", {"reset", "reset", "csi:|9876543210987654|m"}},
        {"more parameter bytes than sixteen", ESC "[1;2;3;4;5;6;7;8;9H", {"reset", "reset", "csi:|1;2;3;4;5;6;7;8;9|H"}},
        {"parameter past the limit becomes 0", ESC "[922337203685477571;1m", {"reset", "reset", "csi:|0;1|m"}},
        {"colon right after CSI is an error", ESC "[:5m", {"reset", "reset", "error:3a@csiEntry", "text:5m"}},
        {"CAN does not cancel CSI", ESC "[1\x18" "2m", {"reset", "reset", "exec:18", "csi:|12|m"}},
        {"SUB cancels CSI", ESC "[1\x1a" "2m", {"reset", "reset", "exec:1a", "text:2m"}},
        {"EM abandons CSI", ESC "[1\x19" "2m", {"reset", "reset", "error:19@csiParam", "text:2m"}},
        {"C1 byte abandons CSI and executes", ESC "[\x85", {"reset", "reset", "exec:85"}},
        {"8-bit CSI inside a sequence starts a new one", ESC "[1\x9b" "2m", {"reset", "reset", "reset", "csi:|2|m"}},
        {"high byte abandons CSI", ESC "[1\xe9" "m", {"reset", "reset", "error:e9@csiParam", "text:m"}},
        {"high byte in a dropped CSI is skipped", ESC "[1?\xe9" "hx", {"reset", "reset", "text:x"}},
        {"controls inside CSI execute and it goes on", ESC "[1\n;2H", {"reset", "reset", "exec:0a", "csi:|1;2|H"}},
        {"DEL inside CSI is dropped", ESC "[1\x7f" "2m", {"reset", "reset", "csi:|12|m"}},
        {"a digit after an intermediate drops the sequence", ESC "[1 2q" "x", {"reset", "reset", "text:x"}},
        {"a separator after an intermediate drops the sequence", ESC "[ ;q" "x", {"reset", "reset", "text:x"}},
        {"a second private marker drops the sequence", ESC "[??25h" "x", {"reset", "reset", "text:x"}},
        {"a colon in the parameters is a separator", ESC "[4:3m", {"reset", "reset", "csi:|4:3|m"}},
        {"intermediates after a marker and parameters", ESC "[?1$p", {"reset", "reset", "csi:?$|1|p"}},
        {"sequences back to back between text", "a" ESC "[1m" ESC "[2;3H" "b" ESC "[K",
         {"text:a", "reset", "reset", "csi:|1|m", "reset", "reset", "csi:|2;3|H", "text:b", "reset", "reset", "csi:|0|K"}},
        {"ESC [ ESC [ starts again", ESC "[1" ESC "[2m", {"reset", "reset", "reset", "reset", "csi:|2|m"}},

        {"OSC ended by BEL", ESC "]0;title\x07", {"reset", "osc:0|title", "reset"}},
        {"OSC ended by ESC \\", ESC "]0;title" ESC "\\", {"reset", "osc:0|title", "reset", "esc:\\x5c"}},
        {"8-bit OSC inside a sequence", ESC "[\x9d" "2;t\x07", {"reset", "reset", "osc:2|t", "reset"}},
        {"0x9C inside OSC is payload", ESC "]0;a\x9c" "b\x07", {"reset", "osc:0|a\\x9cb", "reset"}},
        {"CAN cancels OSC", ESC "]0;t\x18" "z", {"reset", "reset", "text:z"}},
        {"SUB cancels OSC", ESC "]0;a\x1a" "b\x07", {"reset", "reset", "text:b", "exec:07"}},
        {"other controls inside OSC are skipped", ESC "]\n0;a\n\x19" "b\x07", {"reset", "osc:0|ab", "reset"}},
        {"empty OSC dispatches nothing", ESC "]\x07", {"reset", "reset"}},
        {"OSC number without data", ESC "]104\x07", {"reset", "osc:104|", "reset"}},
        {"OSC without digits is number 0", ESC "]xy\x07", {"reset", "osc:0|", "reset"}},
        {"OSC number past the limit is 0", ESC "]9999999999999999999;x\x07", {"reset", "osc:0|x", "reset"}},

        {"kitty graphics APC", ESC "_Ga=T;AAAA" ESC "\\", {"reset", "kitty:a=T;AAAA", "reset", "esc:\\x5c"}},
        {"kitty APC without data", ESC "_G\x07", {"reset", "kitty:", "reset"}},
        {"other APC", ESC "_Qx" ESC "\\", {"reset", "apc:Q|x", "reset", "esc:\\x5c"}},
        {"empty APC dispatches nothing", ESC "_\x07", {"reset", "reset"}},
        {"CAN cancels APC", ESC "_Gx\x18", {"reset", "reset"}},

        {"SOS ended by 0x9C", ESC "Xab\x9c" "c", {"reset", "text:c"}},
        {"PM ended by ESC \\", ESC "^ab" ESC "\\", {"reset", "reset", "esc:\\x5c"}},
        {"high byte in SOS is an error", ESC "Xa\xe9" "b", {"reset", "error:e9@sosPmApcString", "text:b"}},

        {"status-string request", ESC "P$qm" ESC "\\",
         {"reset", "reset", "hook:decrqss|$|0|q", "put:m", "unhook:decrqss", "reset", "esc:\\x5c"}},
        {"sixel with parameters", ESC "P1;2q#0~" ESC "\\",
         {"reset", "reset", "hook:sixel||1;2|q", "put:#0~", "unhook:sixel", "reset", "esc:\\x5c"}},
        {"DCS no handler serves drops its data", ESC "P+qab" ESC "\\", {"reset", "reset", "reset", "esc:\\x5c"}},
        {"colon after DCS ignores it", ESC "P:qab" ESC "\\", {"reset", "reset", "reset", "esc:\\x5c"}},
        {"controls before the DCS final are skipped", ESC "P\nq" ESC "\\",
         {"reset", "reset", "hook:sixel||0|q", "unhook:sixel", "reset", "esc:\\x5c"}},
        {"DCS ended by 0x9C", ESC "Pqab\x9c" "c",
         {"reset", "reset", "hook:sixel||0|q", "put:ab", "unhook:sixel", "reset", "text:c"}},
        {"C0 and high bytes are DCS data, DEL is not", ESC "Pqa\n\x18" "b\xe9\x7f" "c" ESC "\\",
         {"reset", "reset", "hook:sixel||0|q", "put:a\\x0a\\x18b\\xe9c", "unhook:sixel", "reset", "esc:\\x5c"}},
        {"SUB abandons DCS after its data so far", ESC "Pqa\x1a" "b",
         {"reset", "reset", "hook:sixel||0|q", "put:a", "exec:1a", "text:b"}},
        {"an abandoned DCS handler takes the next unserved DCS", ESC "Pqab\x85" "cd" ESC "Pzxy" ESC "\\",
         {"reset", "reset", "hook:sixel||0|q", "put:ab", "exec:85", "text:cd", "reset", "reset", "put:xy",
          "unhook:sixel", "reset", "esc:\\x5c"}},
    };
    return cases;
}

} // namespace

TEST(EscapeSequenceParser, TokensForEachKindOfInput)
{
    for (const Case& c : tokenCases()) {
        // A new parser for every case: a DCS handler abandoned in one case would otherwise stay
        // active and could take data in a later one, as the last case of the table shows.
        RecordingParser p;
        p.feed(c.input);
        // EXPECT rather than ASSERT, so one run names every case that differs.
        EXPECT_EQ(p.events(), c.expected) << c.name;
    }
}

TEST(EscapeSequenceParser, TextRunIsHandedOverInPlaceInOneCall)
{
    RecordingParser p;
    const std::string input = "a\x85" "b\xe6\x97\xa5" "c";
    // Calls parse on the string itself, because the next checks compare addresses with the
    // string's own storage.
    p.parser.parse(bytesOf(input));
    EXPECT_EQ(p.recorder.printCalls, 1);
    // Same start and same length, 7 bytes here, mean that the run was passed as a view of the
    // input. The string has to outlive this check.
    EXPECT_EQ(p.recorder.lastPrint.data(), reinterpret_cast<const uint8_t*>(input.data()));
    EXPECT_EQ(p.recorder.lastPrint.size(), input.size());
}

TEST(EscapeSequenceParser, CsiHandsOverParametersSeparatorsAndCollectedBytes)
{
    RecordingParser p;
    p.feed(ESC "[>4:3;;25 q");
    // The empty place between the two semicolons counts as a parameter of value 0, so three
    // separators go with four parameters.
    EXPECT_EQ(p.recorder.lastParameters, (std::vector<int64_t>{4, 3, 0, 25}));
    // Separator i stands between parameters i and i+1: the colon joins 4 and 3. That is how a
    // handler tells sub-parameters from parameters.
    EXPECT_EQ(p.recorder.lastSeparators, (std::vector<uint8_t>{':', ';', ';'}));
    // The private marker and the intermediate byte share one list, in order of arrival.
    EXPECT_EQ(p.recorder.lastCollect, (std::vector<uint8_t>{'>', ' '}));

    // Twenty-five digits: the value is reset whenever it passes the limit, and never fails.
    p.feed(ESC "[9999999999999999999999999m");
    // ASSERT, because the lines below index the first element.
    ASSERT_EQ(p.recorder.lastParameters.size(), 1u);
    EXPECT_GE(p.recorder.lastParameters[0], 0);
    // The table puts the limit at 922337203685477570. A value no larger than that can take one
    // more digit without overflow: times ten plus 9 is 9223372036854775709, still below the signed
    // 64-bit maximum of 9223372036854775807.
    EXPECT_LE(p.recorder.lastParameters[0], EscapeSequenceParser::maxParameterValue);
}

TEST(EscapeSequenceParser, ErrorHandlerSeesWhereAndWhatWentWrong)
{
    RecordingParser p;
    // The three errors come from separate calls on one parser. Each error leaves it in ground, so
    // the next call starts a new sequence, and positions count from the start of their own call.
    p.feed("ab\x19");
    p.feed(ESC "[?\x19");
    p.feed(ESC "Pq1\x19");
    ASSERT_EQ(p.recorder.errors.size(), 3u);

    const ParsingState& inText = p.recorder.errors[0];
    EXPECT_EQ(inText.position, 2);
    EXPECT_EQ(inText.code, 0x19);
    EXPECT_EQ(inText.currentState, ParserState::ground);
    // Offset where the text not yet delivered begins; -1 in this field, as in the dcs field, means
    // that no such run is open.
    EXPECT_EQ(inText.print, 0);
    EXPECT_EQ(inText.dcs, -1);

    const ParsingState& inCsi = p.recorder.errors[1];
    // ESC is at 0, [ at 1, ? at 2 and the offending byte at 3.
    EXPECT_EQ(inCsi.position, 3);
    EXPECT_EQ(inCsi.currentState, ParserState::csiParam);
    EXPECT_EQ(inCsi.print, -1);
    EXPECT_EQ(inCsi.collect, (std::vector<uint8_t>{'?'}));
    // No digit has arrived yet, so the list is empty. The single 0 that stands for missing
    // parameters is seen on dispatch, as in the table's ESC [ m case.
    EXPECT_TRUE(inCsi.parameters.empty());
    EXPECT_FALSE(inCsi.abort);

    const ParsingState& inDcs = p.recorder.errors[2];
    EXPECT_EQ(inDcs.currentState, ParserState::dcsPassthrough);
    // The data starts after ESC, P and q, at offset 3; the offending byte is one further on, at 4.
    EXPECT_EQ(inDcs.dcs, 3);
    EXPECT_EQ(p.parser.currentState(), ParserState::ground);
}

TEST(EscapeSequenceParser, AbortFromTheErrorHandlerDiscardsTheWholeCall)
{
    // The call dispatches a string, hooks a new DCS handler in place of an abandoned one,
    // starts a CSI, then aborts: state, buffers and DCS handler are those from before the call.
    RecordingParser p;
    // SUB returns the parser to ground but leaves the sixel handler active, which gives the
    // aborted call something to replace.
    p.feed(ESC "Pq\x1a");
    p.feed(ESC "]0;ti");
    ASSERT_NE(p.parser.activeDcsHandler(), nullptr);
    // Kept to show after the abort that the very same handler is active again, not another of its
    // kind.
    DcsHandler* const abandoned = p.parser.activeDcsHandler();
    p.recorder.events.clear();
    p.recorder.abortOnError = true;
    // BEL completes the title begun in the previous call, P1q hooks a second handler, 0x9B leaves
    // the DCS for a CSI, and 0xE9 is the error that aborts. The bytes of "more" are not parsed.
    p.feed("tle\x07" "xyz" ESC "P1q" "\x9b" "5\xe9" "more");
    // Calls already made on the recorder can't be taken back; the rollback concerns the parser's
    // own state.
    EXPECT_EQ(p.events(), (std::vector<std::string>{"osc:0|title", "reset", "text:xyz", "reset", "reset",
                                                    "hook:sixel||1|q", "reset", "error:e9@csiParam"}));
    EXPECT_EQ(p.parser.currentState(), ParserState::oscString);
    EXPECT_EQ(shown(p.parser.osc()), "0;ti");
    EXPECT_EQ(p.parser.activeDcsHandler(), abandoned);

    p.recorder.abortOnError = false;
    p.recorder.events.clear();
    // The same bytes again complete the restored "0;ti", so the title is dispatched a second time.
    p.feed("tle\x07");
    EXPECT_EQ(p.events(), (std::vector<std::string>{"osc:0|title", "reset"}));

    // Without any clear in the aborted call: the parameters are cut back to where they were.
    RecordingParser q;
    q.feed(ESC "[1;2");
    q.recorder.abortOnError = true;
    // The 3 extends the open parameter from 2 to 23 and the 4 adds another one. Going back
    // therefore has to restore the last value as well as the length of the list.
    q.feed("3;4\x19");
    EXPECT_EQ(q.parser.currentState(), ParserState::csiParam);
    EXPECT_EQ(std::vector<int64_t>(q.parser.parameters().begin(), q.parser.parameters().end()),
              (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(shown(q.parser.separators()), ";");
    q.recorder.abortOnError = false;
    q.recorder.events.clear();
    q.feed("5m");
    // The 5 continues the restored 2: 2 * 10 + 5 is 25.
    EXPECT_EQ(q.events(), (std::vector<std::string>{"csi:|1;25|m"}));

    // A DCS handler that finished during the aborted call is not brought back to finish twice.
    RecordingParser d;
    d.feed(ESC "P$qa");
    d.recorder.abortOnError = true;
    // ESC unhooks the handler before the error in ground aborts the call. The state goes back to
    // the DCS data, but the finished handler does not.
    d.feed("m" ESC "\\" "\x19");
    EXPECT_EQ(d.parser.currentState(), ParserState::dcsPassthrough);
    EXPECT_EQ(d.parser.activeDcsHandler(), nullptr);
    d.recorder.abortOnError = false;
    // With no handler active, the x goes nowhere and the ESC has nothing to unhook, so both counts
    // below stay at 1.
    d.feed("x" ESC "\\");
    EXPECT_EQ(d.recorder.dcs.unhooked, 1);
    EXPECT_EQ(d.recorder.dcs.destroyed, 1);

    // Text before the offending byte was delivered, as a read ending there would have; the
    // rest of the call is dropped.
    RecordingParser r;
    r.recorder.abortOnError = true;
    r.feed("abc\x19" "def");
    EXPECT_EQ(r.events(), (std::vector<std::string>{"text:abc", "error:19@ground"}));
}

TEST(EscapeSequenceParser, DcsHandlerLifecycle)
{
    RecordingParser p;
    // A reference, so the checks below read the current counts as they grow.
    auto& counts = p.recorder.dcs;

    // A handler split across reads is hooked once, gets its data in order, unhooks at the ESC.
    p.feed(ESC "P$q").feed("m").feed(ESC).feed("\\");
    EXPECT_EQ(counts.created, 1);
    EXPECT_EQ(counts.unhooked, 1);
    EXPECT_EQ(counts.destroyed, 1);
    EXPECT_EQ(p.parser.activeDcsHandler(), nullptr);

    // An abandoned handler stays until the next hook replaces it, without its unhook.
    p.feed(ESC "Pqab\x1a");
    EXPECT_NE(p.parser.activeDcsHandler(), nullptr);
    p.feed(ESC "P$qx");
    // Created: the finished status request, the abandoned sixel and this status request.
    // Destroyed: the first at its end and the second on being replaced. Only the first was
    // unhooked.
    EXPECT_EQ(counts.created, 3);
    EXPECT_EQ(counts.destroyed, 2);
    EXPECT_EQ(counts.unhooked, 1);

    // reset drops the active handler without its unhook, and the data after it goes nowhere.
    p.recorder.events.clear();
    p.parser.reset();
    EXPECT_EQ(p.parser.activeDcsHandler(), nullptr);
    EXPECT_EQ(counts.destroyed, 3);
    EXPECT_EQ(counts.unhooked, 1);
    p.feed("y" ESC "\\");
    EXPECT_EQ(p.events(), (std::vector<std::string>{"reset", "text:y", "reset", "esc:\\x5c"}));

    // A factory that offers nothing leaves the DCS unserved.
    p.recorder.offerDcsHandlers = false;
    p.recorder.events.clear();
    // The reset above left no active handler, which matters here: one left from an abandoned DCS
    // would take this data.
    p.feed(ESC "Pqdata" ESC "\\");
    EXPECT_EQ(p.events(), (std::vector<std::string>{"reset", "reset", "reset", "esc:\\x5c"}));
    EXPECT_EQ(counts.created, 3);
}

TEST(EscapeSequenceParser, ResetDropsTheSequenceInProgress)
{
    RecordingParser p;
    p.feed(ESC "]0;half a title");
    // The leading ESC ends the title and dispatches it, so what the reset interrupts is the CSI
    // holding 3 and 4.
    p.feed(ESC "[1:2m" ESC "[3;4");
    p.parser.reset();
    EXPECT_EQ(p.parser.currentState(), ParserState::ground);
    EXPECT_EQ(std::vector<int64_t>(p.parser.parameters().begin(), p.parser.parameters().end()),
              (std::vector<int64_t>{0}));
    EXPECT_TRUE(p.parser.collected().empty());
    EXPECT_EQ(p.events().back(), "reset");
    p.recorder.events.clear();
    // In ground, m is text rather than the final byte of the CSI, and BEL executes rather than
    // ending a string.
    p.feed("m\x07");
    EXPECT_EQ(p.events(), (std::vector<std::string>{"text:m", "exec:07"}));

    // A handler may reset the parser from inside a dispatch, as a full reset of the terminal does.
    RecordingParser r;
    r.recorder.resetOnFullReset = true;
    // The reset happens in the middle of this call, and the bytes after ESC c still have to be
    // parsed from ground.
    r.feed("x" ESC "c" ESC "[7");
    EXPECT_EQ(r.parser.currentState(), ParserState::csiParam);
    EXPECT_EQ(r.parser.parameters()[0], 7);
    // Of the four resets, the first is from ESC, the second from the handler's own call, and the
    // last two from ESC [.
    EXPECT_EQ(r.events(), (std::vector<std::string>{"text:x", "reset", "esc:c", "reset", "reset", "reset"}));
}

TEST(EscapeSequenceParser, RegisteredOscHandlersComeFirst)
{
    RecordingParser p;
    std::vector<std::string> taken;
    // The key is the OSC number, and the handler receives what follows the semicolon.
    p.parser.oscHandlers[0] = [&](std::span<const uint8_t> data) {
        taken.push_back(shown(data));
        p.parser.oscHandlers.erase(0); // unregistering itself while it runs is safe
    };
    p.feed(ESC "]0;one\x07" ESC "]0;two\x07" ESC "]2;three\x07");
    EXPECT_EQ(taken, (std::vector<std::string>{"one"}));
    // The first pair of resets has nothing between it because the registered handler took "one".
    // After the erase, number 0 goes to the recorder again.
    EXPECT_EQ(p.events(), (std::vector<std::string>{"reset", "reset", "reset", "osc:0|two", "reset", "reset",
                                                    "osc:2|three", "reset"}));
}

// An agent signal separates its fields with the unit separator, so an OSC string keeps it,
// however a read splits the stream; other controls inside are still skipped.
TEST(EscapeSequenceParser, AnOscStringKeepsTheUnitSeparatorAndSkipsOtherControls)
{
    const std::string_view osc = ESC "]777;notify;tolva://agent;working\x1fgoal=fix\x01 it\x07";
    for (const bool byteByByte : {false, true}) {
        RecordingParser p;
        if (byteByByte) {
            // The view refers to the loop's own variable and is good for one feed only, so the
            // parser has to store the bytes it keeps.
            for (char c : osc)
                p.feed(std::string_view(&c, 1));
        } else {
            p.feed(osc);
        }
        std::vector<std::string> dispatched;
        std::ranges::copy_if(p.events(), std::back_inserter(dispatched), [](const std::string& e) { return e.starts_with("osc:"); });
        // 0x1F stays in the payload, while 0x01 disappears and leaves "fix it".
        EXPECT_EQ(dispatched, (std::vector<std::string>{"osc:777|notify;tolva://agent;working\\x1fgoal=fix it"})) << byteByByte;
    }
}

TEST(EscapeSequenceParser, FeedingFromInsideAHandlerIsRefused)
{
    struct Reentrant : ParserRecorder {
        void dispatchExecute(uint8_t code) override
        {
            // Records the control first, so the list shows it ahead of anything the inner parse
            // might add.
            ParserRecorder::dispatchExecute(code);
            const uint8_t inner[] = {'z'};
            parser->parse(inner);
        }
    } recorder;
    EscapeSequenceParser parser(recorder);
    // The parser needs the recorder to be constructed, so the pointer back can only be set
    // afterwards. It must be set before the first control arrives.
    recorder.parser = &parser;
    std::vector<std::string> lines;
    // The sink refers to the local vector, so the old one is put back before the checks and before
    // the vector goes away.
    const auto previousSink = setLogSink([&](std::string_view line, LogLevel) { lines.emplace_back(line); });
    // The refusal is reported as a consistency failure; with fatal failures off, it becomes a log
    // line that the test can count.
    const bool wasFatal = setConsistencyFailuresFatal(false);
    parser.parse(bytesOf("a\nb"));
    setConsistencyFailuresFatal(wasFatal);
    setLogSink(previousSink);
    // There is no z in the list, and the outer call goes on to deliver b.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"text:a", "exec:0a", "text:b"}));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].starts_with("Marrowick: "));
}

// The switch is read once per process, so each setting runs in a process of its own.
TEST(EscapeSequenceParserProfiling, LogsEachParseOnlyWhenTheSwitchIsExactlyOne)
{
    // This style runs the test binary anew for each EXPECT_EXIT, so every child reads the switch
    // for itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto linesWith = [](const char* value) {
        if (value != nullptr)
            setenv("MARROWICK_PROFILE", value, 1);
        else
            unsetenv("MARROWICK_PROFILE");
        int lines = 0;
        setLogSink([&](std::string_view line, LogLevel) {
            if (line.find("Parser.Parse") != std::string_view::npos)
                ++lines;
        });
        RecordingParser p;
        p.feed("abc").feed(ESC "[m");
        // The count travels back as the exit status. Ending the process here, without exit
        // handlers, also means that the lambda does not return, as EXPECT_EXIT requires.
        std::_Exit(lines);
    };
    // Two feeds, two lines.
    EXPECT_EXIT(linesWith("1"), testing::ExitedWithCode(2), "");
    EXPECT_EXIT(linesWith("yes"), testing::ExitedWithCode(0), "");
    // Guards against a test that looks only at the first character.
    EXPECT_EXIT(linesWith("10"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(linesWith(nullptr), testing::ExitedWithCode(0), "");
}

namespace {

// Parses `input` in chunks cut at the given ascending positions; returns the tokens.
std::vector<std::string> tokensInChunks(std::string_view input, const std::vector<size_t>& cuts)
{
    RecordingParser p;
    size_t from = 0;
    // Cuts {1, 3} of four bytes give chunks of 1, 2 and 1. A cut that is repeated, or at 0, feeds
    // an empty chunk. A descending pair would make cut - from wrap around and feed bytes twice.
    for (size_t cut : cuts) {
        p.feed(input.substr(from, cut - from));
        from = cut;
    }
    p.feed(input.substr(from));
    return p.events();
}

// A title whose UTF-8 form has continuation bytes across 0x80-0x9F, 0x9C (ST) among them:
// 日 E6 97 A5, 本 E6 9C AC, ✓ E2 9C 93, — E2 80 94, € E2 82 AC, Ā C4 80.
const std::string utf8Title = "\xe6\x97\xa5\xe6\x9c\xac \xe2\x9c\x93 \xe2\x80\x94 \xe2\x82\xac \xc4\x80";

} // namespace

TEST(EscapeSequenceParserSplits, EveryCaseGivesTheSameTokensWhereverItIsSplit)
{
    for (const Case& c : tokenCases()) {
        const std::string& input = c.input;
        const auto whole = tokensInChunks(input, {});
        ASSERT_EQ(whole, c.expected) << c.name;
        for (size_t a = 0; a <= input.size(); ++a) {
            ASSERT_EQ(tokensInChunks(input, {a}), whole) << c.name << ", split at " << a;
            // b starts at a, so two cuts in one place, with an empty read between them, are
            // covered too. An input of n bytes gives (n+1)(n+2)/2 pairs, 10 for the three bytes of
            // ESC [ m.
            for (size_t b = a; b <= input.size(); ++b)
                ASSERT_EQ(tokensInChunks(input, {a, b}), whole) << c.name << ", split at " << a << " and " << b;
        }
        std::vector<size_t> everyByte;
        // Stops before the size, so n bytes make n chunks of one byte.
        for (size_t k = 1; k < input.size(); ++k)
            everyByte.push_back(k);
        EXPECT_EQ(tokensInChunks(input, everyByte), whole) << c.name << ", byte by byte";
    }
}

// A sequence with more of the read after it is taken on a faster way than one at the end of a
// read: the same cases followed by a line of text give the same tokens and then the text's.
TEST(EscapeSequenceParserSplits, EveryCaseGivesTheSameTokensWithALineAfterIt)
{
    const std::string line(32, 'x');
    for (const Case& c : tokenCases()) {
        RecordingParser alone;
        alone.feed(c.input);
        // A case that ends inside a sequence would swallow the added line, so it has no simple
        // expected list.
        if (alone.parser.currentState() != ParserState::ground)
            continue;
        std::vector<std::string> expected = c.expected;
        // The carriage return keeps the added text apart; without it, a case ending in text would
        // run together with the line into one entry.
        expected.push_back("exec:0d");
        expected.push_back("text:" + line);
        const std::string input = c.input + "\r" + line;
        // Cuts fall no later than the end of the case, so the line arrives whole, in the same read
        // as whatever is left of the case.
        for (size_t a = 0; a <= c.input.size(); ++a)
            ASSERT_EQ(tokensInChunks(input, {a}), expected) << c.name << ", split at " << a;
    }
}

TEST(EscapeSequenceParserSplits, Utf8TitleSurvivesEverySplit)
{
    int continuationBytesInC1Range = 0;
    for (char ch : utf8Title)
        continuationBytesInC1Range += static_cast<uint8_t>(ch) >= 0x80 && static_cast<uint8_t>(ch) <= 0x9F;
    // Guards the test data: the title has eight such bytes, 0x9C twice, and would prove little if
    // it were edited down to plain letters.
    ASSERT_GE(continuationBytesInC1Range, 5);

    const std::string input = ESC "]0;" + utf8Title + "\x07" ESC "]2;" + utf8Title + ESC "\\" ESC "_G" + utf8Title + "\x07";
    const std::string title = shown(bytesOf(utf8Title));
    const std::vector<std::string> expected = {"reset", "osc:0|" + title, "reset", "reset", "osc:2|" + title, "reset",
                                               "esc:\\x5c", "reset", "kitty:" + title, "reset"};
    for (size_t at = 0; at <= input.size(); ++at)
        ASSERT_EQ(tokensInChunks(input, {at}), expected) << "split at " << at;
}

TEST(EscapeSequenceParserSplits, LongMixedStreamUnderRandomSplits)
{
    std::string input;
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : tokenCases())
            input += c.input;
        input += ESC "]0;" + utf8Title + "\x07" + utf8Title + "\r\n";
    }
    // Compared with the unsplit stream rather than with the joined lists of the cases, because
    // neighbours affect each other: text ending one case and text opening the next become one run.
    const auto whole = tokensInChunks(input, {});
    // A fixed seed makes a failing trial repeat on the next run.
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 300; ++trial) {
        std::uniform_int_distribution<size_t> position(0, input.size());
        // From 1 cut up to 40, starting over every 40 trials.
        std::vector<size_t> cuts(1 + trial % 40);
        for (size_t& cut : cuts)
            cut = position(random);
        // tokensInChunks needs ascending positions; equal ones may stay and give empty reads.
        std::sort(cuts.begin(), cuts.end());
        ASSERT_EQ(tokensInChunks(input, cuts), whole) << "trial " << trial;
    }
}
