/*
 * Feeds SGR escape sequences to a terminal and checks the current attribute, the attribute stored
 * in printed cells and the diagnostic lines for unknown codes. A table covers most sequences, with
 * small builders for the expected attributes and the describe overloads for readable failures.
 * Separate tests call the extended colour parser directly and exercise the limit on diagnostic
 * lines. That limit works in time windows, so those tests advance the fixture's scheduler by hand.
 */
#include "TerminalFixture.h"

#include "ScreenTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Color = Attribute::Color;

std::string describe(const Color& color)
{
    switch (color.kind()) {
    case Color::Kind::ansi256: return "ansi256(" + std::to_string(color.code()) + ")";
    case Color::Kind::trueColor:
        return "trueColor(" + std::to_string(color.red()) + "," + std::to_string(color.green()) + ","
            + std::to_string(color.blue()) + ")";
    case Color::Kind::defaultColor: return "default";
    case Color::Kind::defaultInvertedColor: return "defaultInverted";
    }
    return "?";
}

// The style appears as its raw bits and the underline form as its enum number, so a mismatch in
// just one of them shows up. The underline colour is optional and is tested before it is
// dereferenced.
std::string describe(const Attribute& attribute)
{
    return "fg=" + describe(attribute.fg()) + " bg=" + describe(attribute.bg()) + " style="
        + std::to_string(attribute.style.rawValue) + " underline=" + std::to_string(static_cast<int>(attribute.underlineStyle))
        + " underlineColor=" + (attribute.underlineColor() ? describe(*attribute.underlineColor()) : "none");
}

Attribute withFg(Color fg) { return Attribute(fg, Color::defaultColor()); }
Attribute withBg(Color bg) { return Attribute(Color::defaultColor(), bg); }
// The underline bit and the underline form are passed separately, so an expectation for underlined
// text must give both, as the row for code 4 does with CharacterStyle::underline and
// UnderlineStyle::single.
Attribute withStyle(CharacterStyle style, UnderlineStyle underline = UnderlineStyle::none)
{
    return Attribute(Color::defaultColor(), Color::defaultColor(), style, underline);
}

struct SgrCase {
    const char* input;
    Attribute expected;
    // Expected log lines in order; an empty list requires that the sequence logs nothing.
    std::vector<std::string> logged;
};

TEST_F(TerminalFixture, RenditionTable)
{
    const Color tc = Color::trueColor(10, 20, 30);
    // Expected after code 24 ends a curly underline with colour 9: the style bit and the form go,
    // but the colour stays until 59 or a reset removes it.
    const Attribute underlineColorKept(Color::defaultColor(), Color::defaultColor(), CharacterStyle::none,
        UnderlineStyle::none, Color::ansi256(9));
    // Semicolon and colon forms differ when values are missing. In 38;2;10;20 only 38 and 2 are
    // used up, so 10 and 20 are read as codes of their own and logged as unknown, whereas
    // 38:2:10:20 is dropped whole and silently. In 38:5;100 the group ends at the semicolon
    // without an index, so 100 stands alone and sets background 8. Large components clamp:
    // 300;0;999 gives 255, 0, 255. With four numbers after 38:2, the first is skipped, so
    // 38:2:1:10:20:30 yields 10, 20, 30.
    const SgrCase cases[] = {
        // Resets: alone, inside a list, and the colour of the underline with them.
        { "\x1b[1;31;58;5;9m\x1b[m", Attribute::defaultAttribute, {} },
        { "\x1b[1;31;58;5;9m\x1b[0m", Attribute::defaultAttribute, {} },
        { "\x1b[4;58;5;9m\x1b[1;0m", Attribute::defaultAttribute, {} },
        { "\x1b[1;31m\x1b[0;42m", withBg(Color::ansi256(2)), {} },
        { "\x1b[1;31m\x1b[0;97m", withFg(Color::ansi256(15)), {} },
        { "\x1b[1;31m\x1b[0;0m", Attribute::defaultAttribute, {} },
        { "\x1b[1;31m\x1b[0;53m", Attribute::defaultAttribute, { "Unknown SGR attribute: 53 [0, 53]" } },
        { "\x1b[1;31m\x1b[0;4m", withStyle(CharacterStyle::underline, UnderlineStyle::single), {} },
        // Style bits on and off.
        { "\x1b[1;2m", withStyle({ CharacterStyle::bold, CharacterStyle::dim }), {} },
        { "\x1b[1;2m\x1b[22m", withStyle(CharacterStyle::none), {} },
        { "\x1b[1;2;3;5;7;8;9m\x1b[23;25;27;28;29m", withStyle({ CharacterStyle::bold, CharacterStyle::dim }), {} },
        { "\x1b[3;5;7;8;9m", withStyle({ CharacterStyle::italic, CharacterStyle::blink, CharacterStyle::inverse,
                                 CharacterStyle::invisible, CharacterStyle::crossedOut }),
            {} },
        // Underline forms.
        { "\x1b[4m", withStyle(CharacterStyle::underline, UnderlineStyle::single), {} },
        { "\x1b[4:3m", withStyle(CharacterStyle::underline, UnderlineStyle::curly), {} },
        { "\x1b[4:2m", withStyle(CharacterStyle::underline, UnderlineStyle::double_), {} },
        { "\x1b[4:4m", withStyle(CharacterStyle::underline, UnderlineStyle::dotted), {} },
        { "\x1b[4:5m", withStyle(CharacterStyle::underline, UnderlineStyle::dashed), {} },
        { "\x1b[4m\x1b[4:0m", withStyle(CharacterStyle::none), {} },
        { "\x1b[4:9m", withStyle(CharacterStyle::underline, UnderlineStyle::single), {} },
        { "\x1b[21m", withStyle(CharacterStyle::underline, UnderlineStyle::double_), {} },
        { "\x1b[58;5;9;4:3m\x1b[24m", underlineColorKept, {} },
        { "\x1b[4:3;1m", withStyle({ CharacterStyle::underline, CharacterStyle::bold }, UnderlineStyle::curly), {} },
        // Only the one sub-parameter after 4 is taken: 1 after it is bold.
        { "\x1b[4:3:1m", withStyle({ CharacterStyle::underline, CharacterStyle::bold }, UnderlineStyle::curly), {} },
        // Palette colours at the edges of each range.
        { "\x1b[30;47m", Attribute(Color::ansi256(0), Color::ansi256(7)), {} },
        { "\x1b[37;40m", Attribute(Color::ansi256(7), Color::ansi256(0)), {} },
        { "\x1b[90;100m", Attribute(Color::ansi256(8), Color::ansi256(8)), {} },
        { "\x1b[97m", withFg(Color::ansi256(15)), {} },
        { "\x1b[107m", withBg(Color::ansi256(15)), {} },
        { "\x1b[31;41m\x1b[39;49m", Attribute::defaultAttribute, {} },
        // Extended colours, semicolon form.
        { "\x1b[38;5;196m", withFg(Color::ansi256(196)), {} },
        { "\x1b[1m\x1b[48;5;17m", Attribute(Color::defaultColor(), Color::ansi256(17), CharacterStyle::bold), {} },
        { "\x1b[38;5;1;2;3m", Attribute(Color::ansi256(1), Color::defaultColor(), CharacterStyle::dim | CharacterStyle::italic), {} },
        { "\x1b[38;5;300m", withFg(Color::ansi256(255)), {} },
        { "\x1b[38;5m", Attribute::defaultAttribute, {} },
        { "\x1b[38;5;1;1m", Attribute(Color::ansi256(1), Color::defaultColor(), CharacterStyle::bold), {} },
        { "\x1b[38;2;10;20;30m", withFg(tc), {} },
        { "\x1b[48;2;10;20;30m", withBg(tc), {} },
        { "\x1b[38;2;300;0;999m", withFg(Color::trueColor(255, 0, 255)), {} },
        { "\x1b[38;2;10;20m", Attribute::defaultAttribute,
            { "Unknown SGR attribute: 10 [38, 2, 10, 20]", "Unknown SGR attribute: 20 [38, 2, 10, 20]" } },
        // An unknown selector skips only itself: 7 is not read, 1 is bold.
        { "\x1b[38;7;1m", withStyle(CharacterStyle::bold), {} },
        // Colon form.
        { "\x1b[38:2:10:20:30m", withFg(tc), {} },
        { "\x1b[38:2::10:20:30m", withFg(tc), {} },
        { "\x1b[38:2:1:10:20:30m", withFg(tc), {} },
        { "\x1b[38:2:1:10:20:30:99m", withFg(tc), {} },
        { "\x1b[38:2:10:20:30;1m", Attribute(tc, Color::defaultColor(), CharacterStyle::bold), {} },
        { "\x1b[48:2:1:2:3m", withBg(Color::trueColor(1, 2, 3)), {} },
        { "\x1b[38:5:100m", withFg(Color::ansi256(100)), {} },
        { "\x1b[38:5;100m", withBg(Color::ansi256(8)), {} },
        { "\x1b[38:2:10:20m", Attribute::defaultAttribute, {} },
        // Underline colour.
        { "\x1b[58;2;255;0;0m",
            Attribute(Color::defaultColor(), Color::defaultColor(), CharacterStyle::none, UnderlineStyle::none,
                Color::trueColor(255, 0, 0)),
            {} },
        { "\x1b[58:5:3m",
            Attribute(Color::defaultColor(), Color::defaultColor(), CharacterStyle::none, UnderlineStyle::none, Color::ansi256(3)),
            {} },
        { "\x1b[58;2;255;0;0m\x1b[59m", Attribute::defaultAttribute, {} },
        // Unknown values are reported and the rest of the list still applies.
        { "\x1b[53m", Attribute::defaultAttribute, { "Unknown SGR attribute: 53 [53]" } },
        { "\x1b[6;1;99m", withStyle(CharacterStyle::bold),
            { "Unknown SGR attribute: 6 [6, 1, 99]", "Unknown SGR attribute: 99 [6, 1, 99]" } },
        // Private markers and intermediates drop the sequence.
        { "\x1b[?1m", Attribute::defaultAttribute, {} },
        { "\x1b[>4;2m", Attribute::defaultAttribute, {} },
        { "\x1b[1$m", Attribute::defaultAttribute, {} },
    };
    for (const SgrCase& c : cases) {
        // A new terminal for each row keeps attributes from carrying over and starts with a full
        // budget of diagnostic lines. The capture begins after it, so only lines logged from then
        // on are compared.
        makeTerminal(smallOptions());
        LogCapture log;
        feed(c.input);
        EXPECT_EQ(t().curAttr, c.expected) << testing::PrintToString(c.input) << " gave " << describe(t().curAttr)
                                           << ", expected " << describe(c.expected);
        EXPECT_EQ(log.lines, c.logged) << testing::PrintToString(c.input);
    }
}

TEST_F(TerminalFixture, PrintedCellsCarryTheRendition)
{
    // The colon in 4:3 matters: with a semicolon the 3 would be a code of its own and turn on
    // italic instead of choosing the curly form.
    feed("\x1b[1;38;2;1;2;3;4:3mX\x1b[mY");
    EXPECT_EQ(cell(0, 0).attribute,
        Attribute(Color::trueColor(1, 2, 3), Color::defaultColor(), { CharacterStyle::bold, CharacterStyle::underline },
            UnderlineStyle::curly));
    // cell takes the column first, so this is Y. The reset between the two letters must change Y
    // alone and leave the attribute already stored with X.
    EXPECT_EQ(cell(1, 0).attribute, Attribute::defaultAttribute);
}

TEST(ExtendedColor, ConsumedCounts)
{
    const std::int64_t colonParameters[] = { 38, 2, 1, 10, 20, 30, 7 };
    // Entry i is the separator that follows parameter i, so this array is one shorter. The
    // semicolon at index 5 stands between 30 and 7 and keeps 7 out of the group.
    const std::uint8_t colonSeparators[] = { ':', ':', ':', ':', ':', ';' };
    // The first argument is the index of the value after 38, and 38 is not part of consumed. Here
    // 2, 1, 10, 20 and 30 make 5, with the 1 skipped rather than taken as red.
    const auto colon = Terminal::parseExtendedColor(1, true, colonParameters, colonSeparators);
    EXPECT_EQ(colon.color, Color::trueColor(10, 20, 30));
    EXPECT_EQ(colon.consumed, 5) << "the group ends at the ';'";

    const std::int64_t shortParameters[] = { 38, 9 };
    const std::uint8_t shortSeparators[] = { ':' };
    // Selector 9 is unknown, so it alone is consumed and no colour comes back.
    EXPECT_EQ(Terminal::parseExtendedColor(1, true, shortParameters, shortSeparators).consumed, 1);
    EXPECT_FALSE(Terminal::parseExtendedColor(1, true, shortParameters, shortSeparators).color);
    // Index 2 equals the number of parameters, so the parser must stop before it reads a selector.
    EXPECT_EQ(Terminal::parseExtendedColor(2, false, shortParameters, shortSeparators).consumed, 0) << "nothing after 38";
}

TEST_F(TerminalFixture, UnknownAttributeLinesAreRateLimitedPerTerminal)
{
    LogCapture log;
    // Ten unknown codes and ten locator requests offer twenty lines. The summary below reports 15
    // dropped, which puts the limit at 5 lines per window.
    for (int i = 0; i < 10; ++i)
        feed("\x1b[53m");
    // Locator requests share the budget: both lines are written whatever silentLog says.
    for (int i = 0; i < 10; ++i)
        feed("\x1b[1;1'z");
    EXPECT_EQ(log.lines.size(), std::size_t(Terminal::unconditionalLinesPerWindow)) << "written even though silentLog is on";
    EXPECT_EQ(log.lines.front(), "Unknown SGR attribute: 53 [53]");
    EXPECT_EQ(std::ranges::count(log.levels, LogLevel::debug), std::ssize(log.levels)) << "output can hold any number: debug level";

    // The end of the window writes the summary without further input, so the log grows by one. The
    // size is asserted because back() needs a line to read.
    scheduler.advance(Terminal::unconditionalWindowSeconds);
    ASSERT_EQ(log.lines.size(), std::size_t(Terminal::unconditionalLinesPerWindow) + 1);
    EXPECT_EQ(log.lines.back(), "Marrowick: 15 more diagnostic lines dropped");

    log.lines.clear();
    feed("\x1b[60m");
    EXPECT_THAT(log.lines, ElementsAre("Unknown SGR attribute: 60 [60]")) << "a new window opens";
    scheduler.advance(Terminal::unconditionalWindowSeconds);
    EXPECT_EQ(log.lines.size(), 1u) << "no summary when nothing was dropped";

    // Another terminal has its own budget; one without a scheduler is bounded too.
    TerminalHarness other;
    // With a null scheduler there is no timer to end a window, yet 50 codes may add only 5 lines.
    // The other terminal's 3 stay under its own limit, giving 8 in total.
    Terminal unscheduled(nullptr, smallOptions());
    log.lines.clear();
    for (int i = 0; i < 3; ++i)
        other.feed("\x1b[53m");
    for (int i = 0; i < 50; ++i)
        unscheduled.feed("\x1b[53m");
    EXPECT_EQ(log.lines.size(), 3u + std::size_t(Terminal::unconditionalLinesPerWindow));
}

TEST_F(TerminalFixture, RateLimitWindowDoesNotOutliveTheTerminal)
{
    feed("\x1b[53m");
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    // The logged line left one scheduled entry to close its window. Destroying the terminal must
    // withdraw it, because running it later would reach an object that no longer exists.
    terminal.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(5);
}

} // namespace
} // namespace Marrowick::Testing
