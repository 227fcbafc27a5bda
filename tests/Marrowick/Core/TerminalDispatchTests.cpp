/*
 * Feeds raw control bytes and escape sequences to a terminal and checks where each one ends up,
 * judged by the cursor, the screen, the terminal's fields, the log and the calls a recording
 * delegate sees. Sequences whose effect shows in cursor and screen alone go through one
 * parameterized table from a common start. The fixture tests below it look at state a table row
 * cannot show. Within a fixture test the feeds build on each other, so their order matters.
 */
#include "TerminalFixture.h"

#include "ScreenTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;

// Control characters and escape sequences, each from the same start: cursor at (5, 2) of a
// 20×5 screen numbered "r0" … "r4".
struct RouteCase {
    const char* name;
    std::string input;
    std::int64_t x;
    std::int64_t y;
    std::string screen;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name on
// failure; without it the struct would be dumped as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.name; }

class ControlRouting : public ::testing::TestWithParam<RouteCase> { };

TEST_P(ControlRouting, ReachesItsOperation)
{
    TerminalHarness h;
    // Cursor positions count from 1 in the sequence and from 0 in the checks, hence r + 1: row 0
    // is written through ESC [ 1 ; 1 H.
    for (int r = 0; r < 5; ++r)
        h.feed("\x1b[" + std::to_string(r + 1) + ";1Hr" + std::to_string(r));
    // Row 3, column 6 in the sequence is (5, 2) counted from 0, the start every expected position
    // below is reckoned from.
    h.feed("\x1b[3;6H");
    h.feed(GetParam().input);
    EXPECT_EQ(h.cursor(), (Terminal::CursorPosition { GetParam().x, GetParam().y }));
    EXPECT_EQ(h.screen(), GetParam().screen);
}

const std::string numbered = "r0|r1|r2|r3|r4";

// From (5, 2), a count left out or given as 0 moves by one, so ESC [ 0 D ends at x 4. Tab stops
// lie 8 columns apart: one tab goes from 5 to 8, two go to 16. Literals such as "\x1b" "D" are
// split because a hex escape takes in every hex digit after it, and D, E, 6, 9 and c are all hex
// digits. The two eight-bit controls arrive behind an opened ESC [ and still act.
INSTANTIATE_TEST_SUITE_P(Table, ControlRouting,
    ::testing::Values(
        RouteCase { "backspace", "\x08", 4, 2, numbered },
        RouteCase { "tab", "\x09", 8, 2, numbered },
        RouteCase { "lineFeed", "\x0a", 5, 3, numbered },
        RouteCase { "verticalTab", "\x0b", 5, 3, numbered },
        RouteCase { "formFeed", "\x0c", 5, 3, numbered },
        RouteCase { "carriageReturn", "\x0d", 0, 2, numbered },
        RouteCase { "ignoredControl", "\x01\x7f", 5, 2, numbered },
        RouteCase { "index", "\x1b" "D", 5, 3, numbered },
        RouteCase { "nextLine", "\x1b" "E", 0, 3, numbered },
        RouteCase { "reverseIndex", "\x1b" "M", 5, 1, numbered },
        RouteCase { "indexEightBit", "\x1b[\x84", 5, 3, numbered },
        RouteCase { "nextLineEightBit", "\x1b[\x85", 0, 3, numbered },
        RouteCase { "backIndex", "\x1b" "6", 4, 2, numbered },
        RouteCase { "forwardIndex", "\x1b" "9", 6, 2, numbered },
        RouteCase { "stringTerminatorDoesNothing", "\x1b\\", 5, 2, numbered },
        RouteCase { "cursorUp", "\x1b[2A", 5, 0, numbered },
        RouteCase { "cursorDown", "\x1b[B", 5, 3, numbered },
        RouteCase { "cursorForward", "\x1b[3C", 8, 2, numbered },
        RouteCase { "cursorBackward", "\x1b[0D", 4, 2, numbered },
        RouteCase { "cursorNextLine", "\x1b[E", 0, 3, numbered },
        RouteCase { "cursorPrecedingLine", "\x1b[F", 0, 1, numbered },
        RouteCase { "characterAbsolute", "\x1b[2G", 1, 2, numbered },
        RouteCase { "position", "\x1b[4;7H", 6, 3, numbered },
        RouteCase { "privateMarkerIgnoredByPosition", "\x1b[?4;7H", 6, 3, numbered },
        RouteCase { "forwardTab", "\x1b[2I", 16, 2, numbered },
        RouteCase { "backwardTab", "\x1b[Z", 0, 2, numbered },
        RouteCase { "positionAbsolute", "\x1b[9`", 8, 2, numbered },
        RouteCase { "positionRelative", "\x1b[2a", 7, 2, numbered },
        RouteCase { "lineAbsolute", "\x1b[5d", 5, 4, numbered },
        RouteCase { "lineRelative", "\x1b[e", 5, 3, numbered },
        RouteCase { "horizontalVertical", "\x1b[2;2f", 1, 1, numbered },
        RouteCase { "scrollUp", "\x1b[S", 5, 2, "r1|r2|r3|r4|" },
        RouteCase { "scrollDown", "\x1b[T", 5, 2, "|r0|r1|r2|r3" },
        RouteCase { "titleResetIsNoScroll", "\x1b[>T", 5, 2, numbered },
        RouteCase { "otherCollectedTIsNothing", "\x1b[$T", 5, 2, numbered },
        RouteCase { "scrollRegionHomes", "\x1b[2;4r", 0, 0, numbered },
        RouteCase { "saveCursorFormIsNoMargin", "\x1b[2;4s", 5, 2, numbered },
        RouteCase { "unknownFinal", "\x1b[5w", 5, 2, numbered },
        RouteCase { "alignment", "\x1b#8", 0, 0, "EEEEEEEEEEEEEEEEEEEE|EEEEEEEEEEEEEEEEEEEE|EEEEEEEEEEEEEEEEEEEE|EEEEEEEEEEEEEEEEEEEE|EEEEEEEEEEEEEEEEEEEE" },
        RouteCase { "fullReset", "\x1b" "c", 0, 0, "||||" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, KeypadAndIntroducerSwitches)
{
    feed("\x1b=");
    EXPECT_TRUE(t().applicationKeypad);
    feed("\x1b>");
    EXPECT_FALSE(t().applicationKeypad);

    // The space belongs to the sequence: ESC, space, G selects one-byte introducers, so csi()
    // yields 0x9b in place of ESC [. The same with F goes back to the two-byte forms.
    feed("\x1b G");
    EXPECT_TRUE(t().cc.send8bit);
    EXPECT_EQ(t().cc.csi(), "\x9b");
    EXPECT_EQ(t().cc.st(), "\x9c");
    feed("\x1b F");
    EXPECT_FALSE(t().cc.send8bit);
    EXPECT_EQ(t().cc.osc(), "\x1b]");
    EXPECT_EQ(t().cc.dcs(), "\x1bP");
}

TEST_F(TerminalFixture, BellReachesTheDelegate)
{
    feed("\x07");
    EXPECT_EQ(delegate.count("bell"), 1u);
}

TEST_F(TerminalFixture, EscapeSequencesWithoutATableGoToTheFallback)
{
    LogCapture log;
    // The messages checked below are logged only once the terminal is no longer silent.
    t().silentLog = false;
    // A valid designation comes first, so that the check after the refused ones has a value they
    // could have spoiled.
    feed("\x1b(0");
    EXPECT_TRUE(t().gCharsets[0].has_value());
    feed("\x1b(X\x1b,A\x1b((0\x1b" "N");
    // The txt part lists the bytes collected between ESC and the final byte, in decimal: "(" is 40
    // and "," is 44. ESC N has none in between, which gives an empty list.
    EXPECT_THAT(log.lines, ElementsAre("Info: Marrowick: Unknown ESC Code: ESC + X txt=[40]",
                               "Info: Marrowick: Unknown ESC Code: ESC + A txt=[44]",
                               "Info: Marrowick: Unknown ESC Code: ESC + 0 txt=[40, 40]",
                               "Info: Marrowick: Unknown ESC Code: ESC + N txt=[]"));
    EXPECT_EQ(t().gCharsets[0], CharSets::decSpecialGraphics) << "the refused designations changed nothing";

    // 0x0e shifts to the second set before ESC % G, so the level of 0 checked next comes from the
    // reset and not from the starting state.
    feed("\x0e\x1b%G");
    EXPECT_EQ(t().gLevel, 0);
    EXPECT_FALSE(t().gCharsets[0]);
    EXPECT_FALSE(t().charset);
}

TEST_F(TerminalFixture, DesignationsIntoEverySet)
{
    const struct {
        const char* sequence;
        std::size_t slot;
    } cases[] = { { "\x1b(0", 0 }, { "\x1b)0", 1 }, { "\x1b*0", 2 }, { "\x1b+0", 3 }, { "\x1b-0", 1 }, { "\x1b.0", 2 }, { "\x1b/0", 3 } };
    for (const auto& c : cases) {
        // A new terminal for each case: a slot filled by an earlier sequence would otherwise break
        // the check that only the named slot holds a set.
        makeTerminal(smallOptions());
        feed(c.sequence);
        for (std::size_t slot = 0; slot < 4; ++slot)
            EXPECT_EQ(t().gCharsets[slot].has_value(), slot == c.slot) << c.sequence << " slot " << slot;
    }
    // This runs on the terminal of the last case, where slot 0 is still empty.
    feed("\x1b(B");
    EXPECT_EQ(t().gCharsets[0], CharSets::unitedStates);
    EXPECT_TRUE(t().charset) << "the empty table is still a table";
}

TEST_F(TerminalFixture, MouseShiftCaptureAndTitleModes)
{
    const struct {
        const char* sequence;
        bool expected;
    } shiftCases[] = { { "\x1b[>1s", true }, { "\x1b[>2s", true }, { "\x1b[>0s", false }, { "\x1b[>1s", true }, { "\x1b[>s", false } };
    // The cases run on one terminal in order. The fourth turns capture on again so that the last,
    // whose parameter is left out and counts as 0, has something to clear.
    for (const auto& c : shiftCases) {
        feed(c.sequence);
        EXPECT_EQ(t().mouseShiftCapture, c.expected) << c.sequence;
    }

    // The t form switches title flags on and the T form switches them off: 0 stands for setting in
    // hex and 2 for setting in UTF-8, so only the first is left on.
    feed("\x1b[>0;2t\x1b[>2T");
    EXPECT_TRUE(t().xtermTitleSetHex);
    EXPECT_FALSE(t().xtermTitleSetUtf);
    EXPECT_FALSE(t().xtermTitleQueryHex);
    // 1 and 3 are the two query flags; the 7 after them does not keep them from being set.
    feed("\x1b[>1;3;7t");
    EXPECT_TRUE(t().xtermTitleQueryHex);
    EXPECT_TRUE(t().xtermTitleQueryUtf);
    feed("\x1b" "c");
    EXPECT_FALSE(t().xtermTitleSetHex || t().xtermTitleQueryHex || t().xtermTitleQueryUtf);
}

TEST_F(TerminalFixture, TitlesFromOscStrings)
{
    // Both terminators appear here, BEL and ESC \. The bytes c3 a9 are one UTF-8 character, é.
    feed("\x1b]0;both\x07\x1b]1;icon\x1b\\\x1b]2;w\xc3\xa9\x07");
    EXPECT_EQ(t().terminalTitle, "w\u00E9");
    EXPECT_EQ(t().iconTitle, "icon");
    EXPECT_EQ(delegate.details("setTerminalTitle"), (std::vector<std::string> { "both", "w\u00E9" }));
    // Code 0 reached the delegate as a terminal title only; the one icon call comes from code 1.
    EXPECT_EQ(delegate.details("setTerminalIconTitle"), (std::vector<std::string> { "icon" }));

    // A lone e9 opens a three-byte UTF-8 sequence that the terminator cuts off.
    feed("\x1b]2;bad\xe9\x07");
    EXPECT_EQ(t().terminalTitle, "") << "invalid UTF-8 sets an empty title";
}

TEST_F(TerminalFixture, RegisteredOscHandlersTakePrecedence)
{
    std::vector<std::string> received;
    // The handler gets the text after the number and semicolon. It takes the place of the built-in
    // action for code 0, which is why the title is still empty at the end.
    t().registerOscHandler(0, [&](std::span<const std::uint8_t> data) { received.emplace_back(data.begin(), data.end()); });
    t().registerOscHandler(5000, [&](std::span<const std::uint8_t> data) { received.emplace_back(data.begin(), data.end()); });
    feed("\x1b]0;mine\x07\x1b]5000;host\x07");
    EXPECT_EQ(received, (std::vector<std::string> { "mine", "host" }));
    EXPECT_EQ(t().terminalTitle, "");
}

TEST_F(TerminalFixture, OscResetCursorColourOnlyTellsTheDelegate)
{
    // The colour is set with no delegate attached, so this preparation is not reported anywhere.
    t().setDelegate(nullptr);
    t().setCursorColor(Color(1, 2, 3));
    t().setDelegate(&delegate);

    // A delegate that does not write the colour back: the terminal's field stays.
    struct Passive : RecordingDelegate {
        // Only records whether a colour came along; a reset arrives as an empty optional.
        void setCursorColor(Terminal&, const std::optional<Color>& color) override
        {
            calls.push_back({ "setCursorColor", color ? "some" : "none" });
        }
    } passive;
    t().setDelegate(&passive);
    feed("\x1b]112\x07");
    EXPECT_EQ(passive.details("setCursorColor"), std::vector<std::string> { "none" });
    EXPECT_EQ(t().cursorColor(), Color(1, 2, 3));
    // The local delegate dies with this scope while the fixture's terminal lives on, so it is
    // detached first.
    t().setDelegate(nullptr);
}

TEST_F(TerminalFixture, ParseErrorsAreLoggedAndParsingGoesOn)
{
    LogCapture log;
    t().silentLog = false;
    // The colon right after ESC [ is the error. The parser drops what it had collected and prints
    // the remaining "2mb" as text after the "a".
    feed("a\x1b[:2mb");
    feed("\x19");
    EXPECT_EQ(row(0), "a2mb") << "the broken sequence falls back to ground";
    // An assertion and not an expectation, since front() on an empty vector is undefined.
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines.front(), "Info: Marrowick: Parsing error, state: Marrowick.ParsingState");
}

} // namespace
} // namespace Marrowick::Testing
