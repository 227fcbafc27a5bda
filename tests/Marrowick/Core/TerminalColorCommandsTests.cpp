/*
 * Feeds OSC colour commands through the parser and checks two results: the colours the terminal
 * then holds, and the calls and replies its delegate recorded. Table tests build a new harness for
 * each case, so one case's palette cannot affect the next. Fixture tests keep one terminal through
 * their steps and clear the recorder before the step they measure. Some tests install a local
 * delegate; the terminal keeps a pointer to it, so they put another delegate or null in its place
 * before the local one is destroyed.
 */
#include "TerminalFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;

std::string osc(std::string_view payload) { return "\x1b]" + std::string(payload) + "\x1b\\"; }

// Channels are 16 bits wide. A two-digit channel in a command is widened by repeating it, so
// "#ff0000" compares equal to 0xFFFF, 0, 0.
constexpr Color red(0xFFFF, 0, 0);
constexpr Color green(0, 0xFFFF, 0);
constexpr Color blue(0, 0, 0xFFFF);

// A host that is told about colours and does not write them back.
struct PassiveColourDelegate : RecordingDelegate {
    // Overriding these setters replaces the inherited write-back. With this host, a colour the
    // terminal holds after a command was stored by the terminal itself.
    void setForegroundColor(Terminal&, const Color& color) override { calls.push_back({ "setForegroundColor", color.xtermRGBString() }); }
    void setBackgroundColor(Terminal&, const Color& color) override { calls.push_back({ "setBackgroundColor", color.xtermRGBString() }); }
    void setCursorColor(Terminal&, const std::optional<Color>& color) override
    {
        // An absent colour is recorded as "none", which keeps a cursor reset apart from any real
        // colour string.
        calls.push_back({ "setCursorColor", color ? color->xtermRGBString() : "none" });
    }
};

// ---- OSC 4 ------------------------------------------------------------------------------------

TEST(TerminalColourCommands, PaletteEntriesAreSetPairByPair)
{
    struct Case {
        std::string payload;
        std::vector<std::pair<std::size_t, Color>> changed; // in the order `colorChanged` names them
    };
    // A bad index and a bad colour differ in reach. Index 300 stops the command, so a valid pair
    // behind it is ignored while pairs ahead of it stay applied. An unreadable colour loses only
    // its own pair: "1;nonsense;2;#0000ff" still changes entry 2. Names such as "red" count as
    // unreadable.
    const std::vector<Case> cases = {
        { "1;#ff0000", { { 1, red } } },
        { "1;rgb:00/ff/00;255;#0000ff", { { 1, green }, { 255, blue } } },
        { ";#ff0000", { { 0, red } } }, // no digits: entry 0
        { "1x;#ff0000", { { 1, red } } }, // the leading digits count
        { "99999999999999999999;#ff0000", { { 0, red } } }, // overflow: entry 0
        { "300;#ff0000;1;#00ff00", {} }, // an index above 255 ends the command
        { "1;#00ff00;300;#ff0000;2;#0000ff", { { 1, green } } },
        { "1", {} },
        { "1;", {} },
        { "1;nonsense;2;#0000ff", { { 2, blue } } },
        { "1;red", {} },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        const std::vector<Color> before = h.t().ansiColors();
        h.feed(osc("4;" + c.payload));
        // The expectation starts as the full earlier palette, so a stray change to an entry the
        // case does not list fails the comparison as well.
        std::vector<Color> expected = before;
        std::vector<std::string> indexes;
        for (const auto& [index, color] : c.changed) {
            expected[index] = color;
            indexes.push_back(std::to_string(index));
        }
        EXPECT_EQ(h.t().ansiColors(), expected) << c.payload;
        EXPECT_EQ(h.delegate.details("colorChanged"), indexes) << c.payload;
        EXPECT_EQ(h.sent(), "") << c.payload;
    }
}

TEST_F(TerminalFixture, PaletteQueriesReportEntriesInOrder)
{
    // Gives the entries known values; the clear then drops the change reports this causes, leaving
    // only what the queries produce.
    feed(osc("4;1;#ff0000;2;#00ff00"));
    delegate.clear();
    feed(osc("4;1;?;2;?"));
    EXPECT_EQ(delegate.details("send"),
        (std::vector<std::string> { "\x1b]4;1;rgb:ffff/0000/0000\x1b\\", "\x1b]4;2;rgb:0000/ffff/0000\x1b\\" }));

    // A query and a change in one command; 8-bit form; BEL-terminated request.
    delegate.clear();
    // ESC space G selects 8-bit controls, so the reply opens with 0x9D and closes with 0x9C
    // although the request ended in BEL. Pairs are worked through in order: entry 3 is set first,
    // and the query behind it already reports the new blue.
    feed("\x1b G\x1b]4;3;#0000ff;3;?\x07");
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // 4 would become part of \x9d.
    EXPECT_EQ(sent(), "\x9d" "4;3;rgb:0000/0000/ffff\x9c");
    EXPECT_EQ(delegate.details("colorChanged"), std::vector<std::string> { "3" });
}

// ---- OSC 104 ----------------------------------------------------------------------------------

TEST(TerminalColourCommands, PaletteResetRestoresDefaults)
{
    struct Case {
        std::string payload;
        std::vector<std::string> reported; // `colorChanged` calls
        std::vector<std::size_t> restored;
    };
    // Empty fields between others are skipped, so "2;;1;" resets 2 and then 1, whereas a payload
    // that is empty as a whole resets the entire palette. Indexes outside 0 to 255 reset and
    // report nothing.
    const std::vector<Case> cases = {
        { "", { "all" }, { 0, 1, 2, 255 } },
        { "1;2", { "1", "2" }, { 1, 2 } },
        { "2;;1;", { "2", "1" }, { 1, 2 } },
        { "abc", { "0" }, { 0 } }, // not a number counts as 0
        { "+255", { "255" }, { 255 } },
        { "300;-1", {}, {} },
        { "1;\xc3\xa9", {}, {} }, // not ASCII: nothing at all
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        // Overwrites the four sampled entries, so both outcomes are visible: a reset entry returns
        // to its default, and one left alone still holds 01 widened to 0x0101, 02 to 0x0202 and 03
        // to 0x0303.
        h.feed(osc("4;0;#010203;1;#010203;2;#010203;255;#010203"));
        h.delegate.clear();
        h.feed(osc("104;" + c.payload));
        EXPECT_EQ(h.delegate.details("colorChanged"), c.reported) << c.payload;
        for (std::size_t index : { 0u, 1u, 2u, 255u }) {
            const bool restored = std::find(c.restored.begin(), c.restored.end(), index) != c.restored.end();
            EXPECT_EQ(h.t().ansiColors()[index], restored ? h.t().defaultAnsiColors()[index] : Color(0x0101, 0x0202, 0x0303))
                << c.payload << " entry " << index;
        }
    }
}

TEST_F(TerminalFixture, PaletteResetWithoutPayload)
{
    // The empty payload comes from "104" with or without its semicolon.
    for (const char* command : { "104", "104;" }) {
        // Entry 7 is changed again on each pass, because the previous pass has already restored
        // it.
        feed(osc("4;7;#010203"));
        delegate.clear();
        feed(osc(command));
        EXPECT_EQ(t().ansiColors(), t().defaultAnsiColors()) << command;
        EXPECT_EQ(delegate.details("colorChanged"), std::vector<std::string> { "all" }) << command;
    }
}

// ---- OSC 10, 11, 12 ---------------------------------------------------------------------------

TEST_F(TerminalFixture, DynamicColourQueriesReportWhatTheHostShows)
{
    // Answers with colours the terminal does not hold itself, so a reply containing them must have
    // come from the host. Each lookup is recorded so that it can be counted.
    struct ShownColours : RecordingDelegate {
        DefaultColors getColors(Terminal&) override
        {
            calls.push_back({ "getColors", "" });
            return { Color(0x1111, 0x2222, 0x3333), Color(0x4444, 0x5555, 0x6666) };
        }
    } host;
    t().setDelegate(&host);
    feed(osc("10;?") + osc("11;?") + osc("12;?"));
    EXPECT_THAT(host.details("send"),
        ElementsAre("\x1b]10;rgb:1111/2222/3333\x1b\\", "\x1b]11;rgb:4444/5555/6666\x1b\\",
            "\x1b]12;rgb:1111/2222/3333\x1b\\")); // no cursor colour: the foreground
    EXPECT_EQ(host.count("getColors"), 3u);

    // One field after another: OSC 10 with two queries asks for foreground, then background.
    host.clear();
    feed(osc("10;?;?"));
    EXPECT_THAT(host.details("send"), ElementsAre("\x1b]10;rgb:1111/2222/3333\x1b\\", "\x1b]11;rgb:4444/5555/6666\x1b\\"));
    EXPECT_EQ(host.count("getColors"), 1u) << "asked once per command";

    // The cursor colour is the terminal's own.
    host.clear();
    t().setCursorColor(blue);
    feed(osc("12;?"));
    EXPECT_EQ(host.sentText(), "\x1b]12;rgb:0000/0000/ffff\x1b\\");
    // With no delegate attached, the next foreground change alters only the terminal's own state.
    t().setDelegate(nullptr);

    // A host that keeps the default answer reports the terminal's own colours.
    t().setForegroundColor(red);
    t().setDelegate(&delegate);
    delegate.clear();
    feed("\x1b G" + osc("10;?"));
    EXPECT_EQ(sent(), "\x9d" "10;rgb:ffff/0000/0000\x9c");
}

TEST(TerminalColourCommands, DynamicColourFieldsAddressSuccessiveColours)
{
    struct Case {
        std::string command;
        std::optional<Color> foreground; // none: unchanged
        std::optional<Color> background;
        std::optional<Color> cursor;
        std::string replies;
    };
    const Color fg0 = Color::defaultForeground;
    const Color bg0 = Color::defaultBackground;
    // The command number picks the first colour, and each field that is not empty moves on by one:
    // foreground, background, cursor. In "10;#ff0000;?" the query is the second field, so it is
    // answered as 11. In "10;#ff0000;?;?" the cursor has no colour and the foreground stands in
    // for it, still with its old value.
    const std::vector<Case> cases = {
        { "10;#ff0000", red, {}, {}, "" },
        { "11;#ff0000", {}, red, {}, "" },
        { "12;#ff0000", {}, {}, red, "" },
        { "10;#ff0000;#00ff00;#0000ff", red, green, blue, "" },
        { "11;#ff0000;#00ff00;#0000ff", {}, red, green, "" }, // nothing beyond the cursor
        { "10;;#00ff00", green, {}, {}, "" }, // an empty field holds no place
        { "10;nonsense;#00ff00", {}, green, {}, "" }, // an unreadable one does
        { "10;#ff0000;?", red, {}, {}, "\x1b]11;" + bg0.xtermRGBString() + "\x1b\\" },
        // Queries report the colours from before the command.
        { "10;#ff0000;?;?", red, {}, {}, "\x1b]11;" + bg0.xtermRGBString() + "\x1b\\\x1b]12;" + fg0.xtermRGBString() + "\x1b\\" },
        { "10;?x", {}, {}, {}, "\x1b]10;" + fg0.xtermRGBString() + "\x1b\\" }, // only the first byte counts
        { "10;", {}, {}, {}, "" },
        { "10;;;", {}, {}, {}, "" },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        h.feed(osc(c.command));
        // A colour missing from the case must still equal the default a new terminal starts with.
        EXPECT_EQ(h.t().foregroundColor(), c.foreground.value_or(fg0)) << c.command;
        EXPECT_EQ(h.t().backgroundColor(), c.background.value_or(bg0)) << c.command;
        EXPECT_EQ(h.t().cursorColor(), c.cursor) << c.command;
        EXPECT_EQ(h.sent(), c.replies) << c.command;
    }
}

TEST_F(TerminalFixture, SettingADynamicColourTellsTheHostTwice)
{
    PassiveColourDelegate host;
    t().setDelegate(&host);
    feed(osc("12;#00ff00"));
    EXPECT_EQ(host.details("setCursorColor"), (std::vector<std::string> { "rgb:0000/ffff/0000", "rgb:0000/ffff/0000" }));
    EXPECT_EQ(t().cursorColor(), green);

    host.clear();
    feed(osc("10;#ff0000;#0000ff"));
    // The full call list fixes the order. The shown colours are fetched once, up front, even
    // though nothing is queried; then for each field the palette report falls between the two
    // setter calls.
    EXPECT_THAT(host.calls, ElementsAre(DelegateCall { "getColors", "" }, // the recording default
                                DelegateCall { "setForegroundColor", "rgb:ffff/0000/0000" },
                                DelegateCall { "colorChanged", "all" }, // the derived palette follows the foreground
                                DelegateCall { "setForegroundColor", "rgb:ffff/0000/0000" },
                                DelegateCall { "setBackgroundColor", "rgb:0000/0000/ffff" },
                                DelegateCall { "colorChanged", "all" },
                                DelegateCall { "setBackgroundColor", "rgb:0000/0000/ffff" }));
    t().setDelegate(nullptr);
}

TEST(TerminalColourCommands, BackgroundRebuildsADerivedPaletteOnly)
{
    for (const auto strategy : { Ansi256PaletteStrategy::xterm, Ansi256PaletteStrategy::base16Lab }) {
        TerminalOptions options = TerminalHarness::smallOptions();
        options.ansi256PaletteStrategy = strategy;
        // The harness is declared before the host, so the host is destroyed first and has to be
        // detached at the end of each pass.
        TerminalHarness h(options);
        PassiveColourDelegate host;
        h.t().setDelegate(&host);
        const std::vector<Color> before = h.t().ansiColors();
        h.feed(osc("11;#ffffff"));
        EXPECT_EQ(h.t().backgroundColor(), Color(0xFFFF, 0xFFFF, 0xFFFF));
        const bool derived = strategy != Ansi256PaletteStrategy::xterm;
        EXPECT_EQ(host.count("colorChanged"), derived ? 1u : 0u);
        EXPECT_EQ(h.t().ansiColors() != before, derived) << "the cube follows a derived palette's background";
        h.t().setDelegate(nullptr);
    }
}

TEST_F(TerminalFixture, CursorColourResetOnlyTellsTheHost)
{
    t().setCursorColor(red);
    delegate.clear();
    PassiveColourDelegate host;
    t().setDelegate(&host);
    // The host receives the absent colour, but the terminal keeps red until some host hands that
    // absence back.
    feed(osc("112"));
    EXPECT_EQ(host.details("setCursorColor"), std::vector<std::string> { "none" });
    EXPECT_EQ(t().cursorColor(), red);

    // A host that writes the absent colour back makes the reset stick.
    t().setDelegate(&delegate);
    feed(osc("112"));
    EXPECT_EQ(t().cursorColor(), std::nullopt);
}

} // namespace
} // namespace Marrowick::Testing
