/*
 * Checks the replies the terminal sends back to the program running in it: device attributes,
 * status and cursor reports, status strings and rectangle checksums, and how the conformance level
 * picks their introducers. Most tests walk a table; each entry gets a new terminal, is put into a
 * state, has its request fed in and is compared byte for byte with what reached the delegate.
 * Where the setup could itself have sent something, the delegate is cleared between setup and
 * request. An empty expected reply means that the terminal must stay silent.
 */
#include "TerminalFixture.h"

#include "ScreenTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;

// ---- Device attributes ------------------------------------------------------------------------

struct AttributesCase {
    std::string termName;
    // Whether sixel support may be announced. For xterm-256color it adds the 4 after the 65 in the
    // reply.
    bool sixel;
    std::string query;
    std::string reply;
};

// The name selects the whole reply, and some names get none: "rxvt-unicode-256color" is answered
// while plain "rxvt" is not. An omitted parameter and an explicit 0 mean the same.
TEST(TerminalReports, DeviceAttributesDependOnTheTerminalName)
{
    const std::vector<AttributesCase> cases = {
        // Sixel reporting is on by default, so the default answer announces it.
        { "xterm-256color", true, "\x1b[c", "\x1b[?65;4;1;2;6;21;22;17;28c" },
        { "xterm-256color", true, "\x1b[0c", "\x1b[?65;4;1;2;6;21;22;17;28c" },
        { "xterm-256color", false, "\x1b[c", "\x1b[?65;1;2;6;21;22;17;28c" },
        { "xterm", false, "\x1b[c", "\x1b[?65;1;2;6;21;22;17;28c" },
        { "screen-256color", true, "\x1b[c", "\x1b[?1;2c" },
        { "rxvt-unicode-256color", true, "\x1b[c", "\x1b[?1;2c" },
        { "rxvt", true, "\x1b[c", "" },
        { "linux", true, "\x1b[c", "\x1b[?6c" },
        { "vt100", true, "\x1b[c", "" },
        // Secondary attributes do not depend on the name.
        { "vt100", true, "\x1b[>c", "\x1b[>65;20;1c" },
        { "xterm-256color", true, "\x1b[>0c", "\x1b[>65;20;1c" },
        // A non-zero parameter and tertiary attributes get nothing.
        { "xterm-256color", true, "\x1b[1c", "" },
        { "xterm-256color", true, "\x1b[>1c", "" },
        { "xterm-256color", true, "\x1b[=c", "" },
    };
    for (const auto& c : cases) {
        TerminalOptions options = TerminalHarness::smallOptions();
        options.termName = c.termName;
        options.enableSixelReported = c.sixel;
        // The name and the sixel switch go in through the options, so each case needs a terminal
        // of its own.
        TerminalHarness h(options);
        h.feed(c.query);
        // Dropping the first character keeps the raw escape byte out of the failure message.
        EXPECT_EQ(h.sent(), c.reply) << c.termName << " " << c.query.substr(1);
        // An upper bound instead of an equality, because some cases expect no reply and so no
        // slice.
        EXPECT_LE(h.delegate.sentSlices.size(), 1u) << "one slice per reply";
    }
}

TEST_F(TerminalFixture, DeviceAttributesWithAParameterAreLogged)
{
    LogCapture log;
    t().silentLog = false;
    // The first two requests carry a parameter other than zero and are logged, the second with its
    // '>' prefix. The third is the tertiary form, which is dropped without a log line.
    feed("\x1b[1;2c\x1b[>3c\x1b[=c");
    EXPECT_THAT(log.lines, ElementsAre("Info: SendDeviceAttributes got [1, 2] and ", "Info: SendDeviceAttributes got [3] and >"));
    EXPECT_EQ(sent(), "");
}

// ---- Device status reports --------------------------------------------------------------------

struct StatusCase {
    // Fed before the query, and empty where the default state will do. ESC space G switches
    // replies to 8-bit introducers.
    std::string setup;
    std::string query;
    std::string reply;
};

// Request 63 carries an identifier that the reply repeats: 63;7 gives 7, and without one the reply
// has 0. The 8-bit replies are written as two adjacent literals because a hex escape takes in all
// hex digits that follow; "\x9b0" would be read as one oversized character.
TEST(TerminalReports, StatusReportsAnswerTheirFixedTexts)
{
    const std::vector<StatusCase> cases = {
        { "", "\x1b[5n", "\x1b[0n" },
        { "", "\x1b[?15n", "\x1b[?10n" },
        { "", "\x1b[?25n", "\x1b[?21n" },
        { "", "\x1b[?26n", "\x1b[?27;1;0;0n" },
        { "", "\x1b[?55n", "\x1b[?53n" },
        { "", "\x1b[?56n", "\x1b[?57;1n" },
        { "", "\x1b[?62n", "\x1b[0*{" },
        { "", "\x1b[?63n", "\x1bP0!~0000\x1b\\" },
        { "", "\x1b[?63;7n", "\x1bP7!~0000\x1b\\" },
        { "", "\x1b[?75n", "\x1b[?70n" },
        { "", "\x1b[?85n", "\x1b[?83n" },
        { "", "\x1b[?996n", "\x1b[?997;1n" },
        // The private and the public forms do not stand in for each other.
        { "", "\x1b[?5n", "" },
        { "", "\x1b[15n", "" },
        { "", "\x1b[996n", "" },
        { "", "\x1b[?7n", "" },
        // Other collected bytes drop the request.
        { "", "\x1b[>5n", "" },
        { "", "\x1b[5$n", "" },
        // 8-bit introducers and terminator.
        { "\x1b G", "\x1b[5n", "\x9b" "0n" },
        { "\x1b G", "\x1b[?63;12n", "\x90" "12!~0000\x9c" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(c.setup);
        // The delegate is not cleared after the setup, so a setup added to this table must not
        // cause a reply of its own.
        h.feed(c.query);
        EXPECT_EQ(h.sent(), c.reply) << c.query.substr(1);
    }
}

TEST_F(TerminalFixture, ColourSchemeReportFollowsTheHost)
{
    // The table above expects 997;1 from an untouched terminal; telling it the host's scheme is
    // not dark turns the second number into 2.
    t().setHostColorScheme(false);
    feed("\x1b[?996n");
    EXPECT_EQ(sent(), "\x1b[?997;2n");
}

TEST(TerminalReports, CursorPositionReportsCountFromTheOrigin)
{
    struct Case {
        const char* name;
        std::function<void(TerminalHarness&)> setup;
        // Expected answer to CSI 6 n, row then column, both counted from 1.
        std::string cpr;
        // Expected answer to CSI ? 6 n, which adds a '?' and a trailing 1.
        std::string decxcpr;
    };
    const std::vector<Case> cases = {
        { "home", [](TerminalHarness&) { }, "\x1b[1;1R", "\x1b[?1;1;1R" },
        { "moved", [](TerminalHarness& h) { h.feed("\x1b[3;7H"); }, "\x1b[3;7R", "\x1b[?3;7;1R" },
        // After the last column the cursor waits to wrap; it is reported where it is shown.
        { "pending wrap", [](TerminalHarness& h) { h.feed(std::string(20, 'x')); }, "\x1b[1;20R", "\x1b[?1;20;1R" },
        { "origin mode, region from row 3",
            [](TerminalHarness& h) {
                h.feed("\x1b[3;5r");
                h.t().originMode = true;
                h.t().setCursor(4, 0);
            },
            "\x1b[1;5R", "\x1b[?1;5;1R" },
        // Left margin: the position report subtracts it in origin mode alone, the extended
        // report only with margin mode on as well.
        { "origin mode with left margin, margin mode off",
            [](TerminalHarness& h) {
                h.buffer().setMarginLeft(4);
                h.t().originMode = true;
                // With the left margin at 4 and x at 9, the plain report gives column 9 - 4 + 1 =
                // 6. The extended one gives 10 here, and 6 once margin mode is on as in the next
                // case.
                h.buffer().setX(9);
            },
            "\x1b[1;6R", "\x1b[?1;10;1R" },
        { "origin and margin mode with left margin",
            [](TerminalHarness& h) {
                h.buffer().setMarginLeft(4);
                h.t().originMode = true;
                h.t().marginMode = true;
                h.buffer().setX(9);
            },
            "\x1b[1;6R", "\x1b[?1;6;1R" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        c.setup(h);
        // Leaves only the reply to the next request; the second clear below separates the two
        // report forms in the same way.
        h.delegate.clear();
        h.feed("\x1b[6n");
        EXPECT_EQ(h.sent(), c.cpr) << c.name;
        h.delegate.clear();
        h.feed("\x1b[?6n");
        EXPECT_EQ(h.sent(), c.decxcpr) << c.name;
    }
}

// ---- Status-string requests -------------------------------------------------------------------

TEST(TerminalReports, StatusStringRequestsAnswerKnownSettings)
{
    struct Case {
        const char* name;
        std::function<void(TerminalHarness&)> setup;
        std::string request;
        std::string reply;
    };
    const auto none = [](TerminalHarness&) { };
    const std::vector<Case> cases = {
        { "scroll region of the whole screen", none, "r", "\x1bP1$r1;5r\x1b\\" },
        { "scroll region", [](TerminalHarness& h) { h.feed("\x1b[2;4r"); }, "r", "\x1bP1$r2;4r\x1b\\" },
        { "margins", none, "s", "\x1bP1$r1;20s\x1b\\" },
        { "margins set",
            [](TerminalHarness& h) {
                // The setters count from 0 and the reply from 1, so 2 and 9 are reported as 3;10.
                h.buffer().setMarginLeft(2);
                h.buffer().setMarginRight(9);
            },
            "s", "\x1bP1$r3;10s\x1b\\" },
        { "default rendition", none, "m", "\x1bP1$r0m\x1b\\" },
        { "bold red",
            [](TerminalHarness& h) {
                // Bold gives 1 and palette colour 1 gives 31, both after the leading 0 that resets
                // the rendition: 0;1;31.
                h.t().curAttr = Attribute(Attribute::Color::ansi256(1), Attribute::Color::defaultColor(), CharacterStyle::bold);
            },
            "m", "\x1bP1$r0;1;31m\x1b\\" },
        { "protection", none, "\"q", "\x1bP1$r\"q\x1b\\" },
        { "conformance", [](TerminalHarness& h) { h.t().setConformanceLevel(std::vector<std::int64_t> { 62, 1 }); }, "\"p",
            "\x1bP1$r65;1\"p\x1b\\" },
        { "cursor style", none, " q", "\x1bP1$r2 q\x1b\\" },
        { "unknown", none, "x", "\x1bP0$r\x1b\\" },
        { "compared whole, not trimmed", none, "m ", "\x1bP0$r\x1b\\" },
        { "empty", none, "", "\x1bP0$r\x1b\\" },
        { "not ASCII", none, "\xc3\xa9", "\x1bP0$r\x1b\\" },
        { "too long to be anything", none, "m" + std::string(200, 'm'), "\x1bP0$r\x1b\\" },
        { "8-bit", [](TerminalHarness& h) { h.feed("\x1b G"); }, "r", "\x90" "1$r1;5r\x9c" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        c.setup(h);
        h.delegate.clear();
        // Wraps the request in the device control string that carries it; the final ESC backslash
        // is what triggers the answer.
        h.feed("\x1bP$q" + c.request + "\x1b\\");
        EXPECT_EQ(h.sent(), c.reply) << c.name;
        // Unlike device attributes, an unknown request still has to be answered, and in one slice.
        EXPECT_EQ(h.delegate.sentSlices.size(), 1u) << c.name;
    }
}

// The request arrives in pieces that cut through both its introducer and its text. The parser must
// carry its state from one feed to the next and send nothing before the terminator.
TEST_F(TerminalFixture, StatusStringRequestSplitAcrossReadsIsAnsweredOnceWhole)
{
    feed("\x1bP$");
    feed("q\"");
    feed("p");
    EXPECT_EQ(sent(), "");
    feed("\x1b\\");
    EXPECT_EQ(sent(), "\x1bP1$r65;1\"p\x1b\\");
    EXPECT_EQ(delegate.sentSlices.size(), 1u);

    // A string abandoned with SUB is never answered; the next request starts empty.
    delegate.clear();
    // If the 'r' survived the cancel, the next request would read "rs" and be refused as unknown.
    // The reply for the margins shows that it started empty.
    feed("\x1bP$qr\x1a");
    feed("\x1bP$qs\x1b\\");
    EXPECT_EQ(sent(), "\x1bP1$r1;20s\x1b\\");
}

TEST_F(TerminalFixture, UnknownStatusStringsAreLogged)
{
    LogCapture log;
    t().silentLog = false;
    // The request for "m" is known and leaves no line, so the log holds just the one for "x".
    feed("\x1bP$qx\x1b\\\x1bP$qm\x1b\\");
    EXPECT_THAT(log.lines, ElementsAre("Info: Unknown DCS + x"));
}

// ---- Rectangle checksum -----------------------------------------------------------------------

TEST(TerminalReports, RectangleChecksumSumsTheScalarsOfTheCells)
{
    struct Case {
        const char* name;
        std::string content;
        std::string request;
        std::string reply;
    };
    const std::vector<Case> cases = {
        { "one letter", "A", "\x1b[1;1;1;1;1;1y", "\x1bP1!~0041\x1b\\" },
        { "an empty cell counts as a space", "", "\x1b[1;1;1;1;1;1y", "\x1bP1!~0020\x1b\\" },
        { "two letters", "AB", "\x1b[9;1;1;1;1;2y", "\x1bP9!~0083\x1b\\" },
        // 20 columns of row 1: "AB" and 18 spaces.
        { "right edge defaults to the last column", "AB", "\x1b[2;1;1;1;1y", "\x1bP2!~02c3\x1b\\" },
        { "second row", "A\r\nB", "\x1b[1;1;2;1;2;1y", "\x1bP1!~0042\x1b\\" },
        // A wide character and the spacer after it (empty, so a space).
        { "wide character", "\xe4\xb8\xad", "\x1b[1;1;1;1;1;2y", "\x1bP1!~4e4d\x1b\\" },
        // A cluster adds every scalar it holds; the sum may need more than four digits.
        { "cluster", "e\xcc\x81", "\x1b[1;1;1;1;1;1y", "\x1bP1!~0366\x1b\\" },
        { "astral", "\xf0\x9f\x98\x80", "\x1b[1;1;1;1;1;1y", "\x1bP1!~1f600\x1b\\" },
        // Attributes do not count.
        { "colour ignored", "\x1b[31;1mA", "\x1b[1;1;1;1;1;1y", "\x1bP1!~0041\x1b\\" },
        { "two parameters", "A", "\x1b[1;1y", "\x1bP1!~0000\x1b\\" },
        { "inverted", "A", "\x1b[1;1;2;1;1;1y", "\x1bP1!~0000\x1b\\" },
        { "a given zero bottom", "A", "\x1b[1;1;1;1;0;1y", "\x1bP1!~0000\x1b\\" },
        { "8-bit", "\x1b GA", "\x1b[1;1;1;1;1;1y", "\x90" "1!~0041\x9c" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(c.content);
        // The content may hold escape sequences, so whatever it caused is dropped before the
        // request is sent.
        h.delegate.clear();
        h.feed(c.request);
        EXPECT_EQ(h.sent(), c.reply) << c.name;
    }
}

TEST_F(TerminalFixture, RectangleChecksumCountsFromTheOriginInOriginMode)
{
    feed("A\r\nB");
    // The region starts on row 2, so row 1 of the request is the row with the B. A sum of 0041
    // would mean that the origin was ignored.
    feed("\x1b[2;4r");
    t().originMode = true;
    delegate.clear();
    feed("\x1b[1;1;1;1;1;1y");
    EXPECT_EQ(sent(), "\x1bP1!~0042\x1b\\");
}

TEST_F(TerminalFixture, RectangleChecksumNeedsATrustedProcess)
{
    feed("A");
    delegate.clear();
    // When the delegate says no, the request is still answered, but with 0000 in place of the sum,
    // so the screen's content is not given out. The delegate must be asked exactly once.
    delegate.trusted = false;
    feed("\x1b[1;1;1;1;1;1y");
    EXPECT_EQ(sent(), "\x1bP1!~0000\x1b\\");
    EXPECT_EQ(delegate.count("isProcessTrusted"), 1u);

    // Without a delegate there is no one to answer.
    t().setDelegate(nullptr);
    feed("\x1b[1;1;1;1;1;1y");
    // Counting goes on in the delegate itself; its one recorded send is the earlier reply, so the
    // request made while it was detached added nothing.
    t().setDelegate(&delegate);
    EXPECT_EQ(delegate.count("send"), 1u);
}

TEST_F(TerminalFixture, RectangleChecksumReadsTheScreenWhileTheViewIsScrolledBack)
{
    for (int i = 0; i < 10; ++i)
        feed("old\r\n");
    feed("\x1b[HZ");
    // Moves the view to the oldest line, whose first cell is an 'o'. The sum must still be 5a, the
    // Z at the top of the live screen.
    buffer().setYDisp(0);
    delegate.clear();
    feed("\x1b[1;1;1;1;1;1y");
    EXPECT_EQ(sent(), "\x1bP1!~005a\x1b\\");
}

// ---- Conformance level ------------------------------------------------------------------------

TEST(TerminalReports, ConformanceLevelChoosesTheIntroducers)
{
    using Conformance = Terminal::TerminalConformance;
    struct Case {
        std::vector<std::int64_t> parameters;
        bool send8bitBefore;
        Conformance conformance;
        bool send8bit;
    };
    const std::vector<Case> cases = {
        { { 61 }, true, Conformance::vt100, false },
        { { 61, 2 }, false, Conformance::vt100, false },
        { { 62 }, true, Conformance::vt200, true },
        { { 62 }, false, Conformance::vt200, false },
        { { 62, 1 }, true, Conformance::vt200, false },
        { { 62, 2 }, false, Conformance::vt200, true },
        { { 63, 0 }, false, Conformance::vt300, true },
        { { 64, 7 }, true, Conformance::vt400, false },
        { { 65 }, false, Conformance::vt500, false },
        { { 0, 2 }, false, Conformance::vt500, true },
        { {}, true, Conformance::vt300, true }, // nothing happens
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        // A known starting level, so that the empty parameter list can be seen to leave it alone.
        h.t().conformance = Conformance::vt300;
        h.t().cc.send8bit = c.send8bitBefore;
        h.t().setConformanceLevel(c.parameters);
        EXPECT_EQ(h.t().conformance, c.conformance) << ::testing::PrintToString(c.parameters);
        EXPECT_EQ(h.t().cc.send8bit, c.send8bit) << ::testing::PrintToString(c.parameters);
        // A status request shows that the flag really governs what is sent, not just that it was
        // stored.
        h.feed("\x1b[5n");
        EXPECT_EQ(h.sent(), c.send8bit ? "\x9b" "0n" : "\x1b[0n");
    }
}

} // namespace
} // namespace Marrowick::Testing
