/*
 * Exercises the control sequences that set the cursor style, the keyboard flags and the
 * modifyOtherKeys level, and what a soft reset undoes or keeps. Many checks are tables of a
 * sequence and its expected result, run against one terminal. In the cursor style and keyboard
 * flag tables the state carries over from row to row, so their order is part of the test. Results
 * are read from the terminal's public state, from its replies and from the delegate's log.
 */
#include "TerminalFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST_F(TerminalFixture, CursorStyleSelection)
{
    // Each row starts from the style the row above left. The second row repeats style 2 and
    // expects no notice, because nothing changes. A parameter from 1 to 6 is reported as one less,
    // the enum's number, so 6 gives `5`; 0 and a missing parameter both give `0`.
    const struct {
        const char* sequence;
        CursorStyle style;
        std::vector<std::string> notified;
    } steps[] = {
        { "\x1b[2 q", CursorStyle::steadyBlock, { "1" } },
        { "\x1b[2 q", CursorStyle::steadyBlock, {} },
        { "\x1b[ q", CursorStyle::blinkBlock, { "0" } },
        { "\x1b[3 q\x1b[4 q\x1b[5 q\x1b[6 q", CursorStyle::steadyBar, { "2", "3", "4", "5" } },
        { "\x1b[0 q", CursorStyle::blinkBlock, { "0" } },
        { "\x1b[6 q\x1b[1 q", CursorStyle::blinkBlock, { "5", "0" } },
        // Out of range, and the other q forms, change nothing and log nothing.
        { "\x1b[9 q\x1b[7 q", CursorStyle::blinkBlock, {} },
        { "\x1b[2\"q\x1b[>2q\x1b[2q\x1b[2$q", CursorStyle::blinkBlock, {} },
    };
    for (const auto& step : steps) {
        delegate.clear();
        feed(step.sequence);
        // The sequence is printed through GoogleTest so that control bytes show up escaped in a
        // failure message.
        EXPECT_EQ(t().options().cursorStyle, step.style) << testing::PrintToString(step.sequence);
        EXPECT_EQ(delegate.details("cursorStyleChanged"), step.notified) << testing::PrintToString(step.sequence);
    }

    delegate.clear();
    // The table ended on `blinkBlock`, so this first call changes nothing and stays silent; only
    // the second one is reported.
    t().setCursorStyle(CursorStyle::blinkBlock);
    t().setCursorStyle(CursorStyle::blinkUnderline);
    EXPECT_EQ(delegate.details("cursorStyleChanged"), std::vector<std::string> { "2" });
    EXPECT_EQ(t().options().cursorStyle, CursorStyle::blinkUnderline);
}

TEST_F(TerminalFixture, KeyboardFlagCommands)
{
    // A push saves the current flags and then sets new ones. From 0, `>1u` saves 0 and `>3u` saves
    // 1, leaving 3 active with two saved. Popping 0 entries counts as popping one. Only the low
    // five bits are kept: 255 becomes 31 and 33 becomes 1. In the `=` form, mode 2 adds bits (5
    // with 2 is 7), mode 3 removes them (7 without 1 is 6), and modes 4 and 0 change nothing.
    const struct {
        const char* sequence;
        const char* reply;
        // Counts saved values; the active flags are held outside the stack.
        std::size_t stackDepth;
    } steps[] = {
        { "\x1b[>1u\x1b[>3u\x1b[?u", "\x1b[?3u", 2 },
        { "\x1b[<u\x1b[?u", "\x1b[?1u", 1 },
        { "\x1b[<0u\x1b[?u", "\x1b[?0u", 0 },
        { "\x1b[>255u\x1b[?u", "\x1b[?31u", 1 },
        // Popping more than the stack holds empties it and clears the flags.
        { "\x1b[>4u\x1b[<5u\x1b[?u", "\x1b[?0u", 0 },
        // Popping exactly the stack's depth gives the first value pushed.
        { "\x1b[=6u\x1b[>1u\x1b[>2u\x1b[<2u\x1b[?u", "\x1b[?6u", 0 },
        { "\x1b[=5u\x1b[?u", "\x1b[?5u", 0 },
        { "\x1b[=2;2u\x1b[?u", "\x1b[?7u", 0 },
        { "\x1b[=1;3u\x1b[?u", "\x1b[?6u", 0 },
        { "\x1b[=8;4u\x1b[=8;0u\x1b[?u", "\x1b[?6u", 0 },
        { "\x1b[=33u\x1b[?u", "\x1b[?1u", 0 },
    };
    for (const auto& step : steps) {
        delegate.clear();
        feed(step.sequence);
        EXPECT_EQ(sent(), step.reply) << testing::PrintToString(step.sequence);
        EXPECT_EQ(t().keyboardModeNormal.stack.size(), step.stackDepth) << testing::PrintToString(step.sequence);
        EXPECT_EQ(t().keyboardFlags().rawValue, t().keyboardModeNormal.flags.rawValue);
    }
    delegate.clear();
    // `ESC space G` switches replies to 8-bit controls, so the two bytes `ESC [` become the single
    // byte 0x9b. The flags are still 1 from the last row of the table.
    feed("\x1b G\x1b[?u");
    EXPECT_EQ(sent(), "\x9b?1u");
}

TEST_F(TerminalFixture, ModifyOtherKeysFollowsTheProgramsRequests)
{
    const struct {
        const char* sequence;
        // The level expected at the end of the row; a request for 9 is limited to 3.
        std::int64_t level;
    } steps[] = {
        { "\x1b[>4;2m", 2 },
        { "\x1b[>4;1m", 1 },
        // Vim's way out: the resource without a value goes back to its default.
        { "\x1b[>4;2m\x1b[>4m", 0 },
        { "\x1b[>4;2m\x1b[>4;m", 0 },
        { "\x1b[>4;2m\x1b[>4n", 0 },
        { "\x1b[>4;9m", 3 },
        // Other resources, a plain SGR and the kitty flags leave it alone; a full reset clears it.
        { "\x1b[>4;2m\x1b[>1;2m\x1b[>2n\x1b[0m\x1b[>1u", 2 },
        { "\x1b[>4;2m\x1b" "c", 0 },
    };
    for (const auto& step : steps) {
        // A full reset before each row makes the rows independent of one another. The literal is
        // split because `c` is a hexadecimal digit and would otherwise be read as part of the
        // `\x1b` escape.
        feed("\x1b" "c");
        feed(step.sequence);
        EXPECT_EQ(t().modifyOtherKeys, step.level) << testing::PrintToString(step.sequence);
    }
    feed("\x1b[>4;2m\x1b[1m");
    EXPECT_TRUE(t().curAttr.style.contains(CharacterStyle::bold)) << "SGR still works beside it";
}

TEST_F(TerminalFixture, KeyboardStackKeepsTheSixteenNewest)
{
    // Each push saves the flags it replaces, so 17 pushes save 0 to 16, one more than fits. The
    // oldest, 0, is dropped, which leaves 1 to 16 saved and 17 active.
    for (int i = 1; i <= 17; ++i)
        feed("\x1b[>" + std::to_string(i) + "u");
    const auto& stack = t().keyboardModeNormal.stack;
    ASSERT_EQ(stack.size(), 16u);
    EXPECT_EQ(stack.front().rawValue, 1) << "the initial flags were dropped";
    EXPECT_EQ(stack.back().rawValue, 16);
    EXPECT_EQ(t().keyboardFlags().rawValue, 17);
}

TEST_F(TerminalFixture, KeyboardFlagsAreKeptPerScreen)
{
    // The push sets 5 on the normal screen. Mode 1049 then shows the alternate screen, which has
    // its own flags, still 0, and the query answers from those.
    feed("\x1b[>5u\x1b[?1049h\x1b[?u");
    EXPECT_EQ(sent(), "\x1b[?0u");
    // On the alternate screen 3 is set, then saved by the push of 1. Neither step may touch the
    // normal screen's 5.
    feed("\x1b[=3u\x1b[>1u");
    EXPECT_EQ(t().keyboardFlags().rawValue, 1);
    feed("\x1b[?1049l");
    EXPECT_EQ(t().keyboardFlags().rawValue, 5);
    EXPECT_EQ(t().keyboardModeNormal.stack.size(), 1u);
    EXPECT_EQ(t().keyboardModeAlt.flags.rawValue, 1);
    EXPECT_EQ(t().keyboardModeAlt.stack.size(), 1u);
}

TEST_F(TerminalFixture, CsiUIsRestoreOnlyWithoutCollectedBytes)
{
    // The cursor is saved at row 2, column 3 and sent home. A `u` with `$` before it must not
    // count as a restore, so the cursor stays home.
    feed("\x1b[2;3H\x1b[s\x1b[H\x1b[$u");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 0, 0 }));
    feed("\x1b[=5u");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 0, 0 })) << "a keyboard command restores nothing";
    feed("\x1b[u");
    // Positions here are column then row, counted from zero, so `2;3H` comes back as 2, 1.
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 2, 1 }));
    const std::uint8_t dollar[] = { '$' };
    const std::uint8_t twoBytes[] = { '?', '>' };
    // Called directly, the handler must refuse an unknown marker, two markers and none at all, and
    // send no reply for them.
    EXPECT_FALSE(t().handleKittyKeyboardCommand(std::vector<std::int64_t> { 0 }, dollar));
    EXPECT_FALSE(t().handleKittyKeyboardCommand(std::vector<std::int64_t> { 0 }, twoBytes));
    EXPECT_FALSE(t().handleKittyKeyboardCommand(std::vector<std::int64_t> { 0 }, {}));
    EXPECT_TRUE(delegate.sentSlices.empty());
}

TEST_F(TerminalFixture, SoftResetRestoresModesAndKeepsTheRest)
{
    // `convertEol` makes line feed mode start on. The input below turns it off with `20l`, so a
    // reset to a fixed "off" would be noticed.
    TerminalOptions options = smallOptions();
    options.convertEol = true;
    makeTerminal(options);
    // Mostly settings that must survive the reset: title, private modes, keyboard flags, cursor
    // style and 8-bit replies.
    feed("\x1b]2;title\x07\x1b[?1000;1006;2004;1004;12;4;69h\x1b[>3u\x1b[2 q\x1b G");
    // `7` is kept in its own literal so that it is not read as part of the hexadecimal escape.
    // With mode 69 on, `CSI 9;12 s` sets the side margins and does not save the cursor.
    feed("\x1b[3;5H\x1b" "7\x1b[9;12s");
    feed("\x1b[?25l\x1b[?6h\x1b[4h\x1b[?7l\x1b[?1h\x1b=\x1b[2;4r\x1b[2;3H\x1b[1;31m\x1b(0\x1b)0\x0e\x1b[20l");
    t().hyperLinkTracking = Terminal::HyperLinkTracking { Position {}, "id=1;https://example.org" };
    t().conformance = Terminal::TerminalConformance::vt100;
    t().allow80To132 = true;
    const auto before = cursor();
    // Confirms that a cursor was saved at column 4, so the later check for 0 cannot pass without
    // the reset having done its work.
    ASSERT_EQ(buffer().savedX, 4);
    delegate.clear();

    feed("\x1b[!p");

    EXPECT_FALSE(t().cursorHidden);
    EXPECT_EQ(delegate.count("showCursor"), 1u);
    EXPECT_FALSE(t().originMode);
    EXPECT_FALSE(t().insertMode);
    // Insert and wraparound modes are held by the terminal and by both buffers; all copies have to
    // agree after the reset.
    EXPECT_FALSE(t().normalBuffer().insertMode);
    EXPECT_FALSE(t().altBuffer().insertMode);
    EXPECT_TRUE(t().wraparound);
    EXPECT_TRUE(t().normalBuffer().wraparound);
    EXPECT_TRUE(t().altBuffer().wraparound);
    EXPECT_FALSE(t().applicationKeypad);
    EXPECT_FALSE(t().applicationCursor);
    EXPECT_EQ(buffer().scrollTop(), 0);
    EXPECT_EQ(buffer().scrollBottom(), 4);
    EXPECT_EQ(t().curAttr, Attribute::defaultAttribute);
    EXPECT_EQ(buffer().savedX, 0) << "the saved cursor is forgotten";
    EXPECT_EQ(buffer().savedY, 0);
    EXPECT_EQ(buffer().marginLeft(), 0);
    // The margins go back to the full 20 columns although margin mode itself stays on.
    EXPECT_EQ(buffer().marginRight(), 19);
    EXPECT_EQ(t().gLevel, 0);
    EXPECT_EQ(t().charset, t().gCharsets[0]) << "G0 is invoked again";
    EXPECT_EQ(t().conformance, Terminal::TerminalConformance::vt500);
    EXPECT_FALSE(t().hyperLinkTracking);
    EXPECT_TRUE(t().lineFeedMode) << "back to the options' value";
    EXPECT_EQ(cursor(), before) << "the cursor does not move";

    // Left alone.
    EXPECT_TRUE(t().marginMode);
    EXPECT_EQ(t().mouseMode(), Terminal::MouseMode::vt200);
    EXPECT_EQ(t().mouseProtocol, Terminal::MouseProtocolEncoding::sgr);
    EXPECT_TRUE(t().bracketedPasteMode);
    EXPECT_TRUE(t().sendFocus);
    EXPECT_TRUE(t().smoothScroll);
    EXPECT_TRUE(t().cursorBlink);
    EXPECT_TRUE(t().allow80To132);
    EXPECT_TRUE(t().cc.send8bit);
    EXPECT_EQ(t().keyboardFlags().rawValue, 3);
    EXPECT_EQ(t().options().cursorStyle, CursorStyle::steadyBlock);
    EXPECT_EQ(t().terminalTitle, "title");
}

TEST_F(TerminalFixture, AfterSoftResetPrintingOverwrites)
{
    // Insert mode is on before the reset. If it survived, `X` would push the text along and the
    // row would read `Xabc`.
    feed("abc\x1b[H\x1b[4h\x1b[!pX");
    EXPECT_EQ(row(0), "Xbc");
    feed("\x1b[?25h\x1b[!p");
    // The log was not cleared in between, so the two calls are one from each soft reset.
    EXPECT_EQ(delegate.count("showCursor"), 2u) << "told every time, even when the cursor was shown";
}

} // namespace
} // namespace Marrowick::Testing
