/*
 * Feeds escape sequences to a terminal and checks the mode state they leave, the replies sent back
 * and the delegate calls raised on the way. Input goes in through feed(); results are read from
 * the fields of the terminal and its buffers, from sent(), and from the calls the delegate
 * records. delegate.clear() marks the start of a step, so the expectations after it cover that
 * step alone. Table tests either take a new terminal per row, where rows must not influence one
 * another, or run the rows in order on one terminal, where the state left by one row is the next
 * one's starting point.
 */
#include "TerminalFixture.h"

#include "ScreenTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// With (true, 25, 'h') the result is ESC [ ? 2 5 h. A '$' as the final byte gives an unfinished
// sequence, which the report test completes with "p".
std::string modeSequence(bool isPrivate, std::int64_t mode, char final)
{
    return std::string("\x1b[") + (isPrivate ? "?" : "") + std::to_string(mode) + final;
}

// DECRQM after setting and after resetting each mode the terminal lists, from a fresh terminal.
struct ModeReportCase {
    bool isPrivate;
    std::int64_t mode;
    // Second number of the DECRQM reply: 0 not recognised, 1 set, 2 reset, 4 permanently reset.
    // Equal values here and in afterReset mean the report does not follow set and reset.
    int afterSet;
    int afterReset;
};

TEST(ModeReports, EveryListedModeAfterSetAndReset)
{
    // A 0 tells only what the report says, not whether the mode works: 1047, 1049 and 2031 report
    // 0 here, yet tests further down see them take effect.
    const ModeReportCase cases[] = {
        // ANSI modes.
        { false, 1, 4, 4 }, { false, 2, 2, 2 }, { false, 3, 2, 2 }, { false, 4, 1, 2 }, { false, 5, 4, 4 },
        { false, 6, 0, 0 }, { false, 7, 4, 4 }, { false, 8, 0, 0 }, { false, 9, 0, 0 }, { false, 10, 4, 4 },
        { false, 11, 4, 4 }, { false, 12, 1, 1 }, { false, 13, 4, 4 }, { false, 14, 4, 4 }, { false, 15, 4, 4 },
        { false, 16, 4, 4 }, { false, 17, 4, 4 }, { false, 18, 4, 4 }, { false, 19, 4, 4 }, { false, 20, 1, 2 },
        { false, 21, 0, 0 }, { false, 0, 0, 0 }, { false, 2004, 0, 0 },
        // DEC private modes.
        { true, 1, 1, 2 }, { true, 2, 1, 1 },
        // The column switch is the host's to grant: nothing changes while it has not.
        { true, 3, 2, 2 },
        { true, 4, 1, 2 }, { true, 5, 1, 2 }, { true, 6, 1, 2 }, { true, 7, 1, 2 }, { true, 8, 1, 1 },
        { true, 9, 1, 2 }, { true, 10, 4, 4 }, { true, 12, 1, 2 }, { true, 13, 2, 2 }, { true, 14, 2, 2 },
        { true, 18, 1, 1 }, { true, 19, 1, 1 }, { true, 25, 1, 2 }, { true, 30, 2, 2 },
        { true, 40, 1, 2 },
        { true, 41, 2, 2 }, { true, 42, 4, 4 }, { true, 44, 4, 4 }, { true, 45, 1, 2 }, { true, 46, 4, 4 },
        { true, 47, 1, 2 }, { true, 63, 0, 0 }, { true, 66, 1, 2 }, { true, 67, 4, 4 }, { true, 69, 1, 2 },
        { true, 80, 4, 4 }, { true, 95, 1, 1 }, { true, 1000, 1, 2 }, { true, 1001, 2, 2 }, { true, 1002, 1, 2 },
        { true, 1003, 1, 2 }, { true, 1004, 1, 2 }, { true, 1005, 1, 2 }, { true, 1006, 1, 2 }, { true, 1015, 1, 2 },
        { true, 1016, 1, 2 }, { true, 1034, 4, 4 }, { true, 1047, 0, 0 }, { true, 1048, 0, 0 }, { true, 1049, 0, 0 },
        { true, 2004, 1, 2 }, { true, 2026, 1, 2 }, { true, 2031, 0, 0 }, { true, 9999, 0, 0 }, { true, 0, 0, 0 },
    };
    for (const ModeReportCase& c : cases) {
        // Rows must not share a terminal. The row for mode 7 ends with wraparound off, and mode 45
        // is refused in that state, so its row would then report 2 instead of 1.
        TerminalHarness h;
        const std::string prefix = std::string("\x1b[") + (c.isPrivate ? "?" : "") + std::to_string(c.mode) + ";";
        const std::string query = modeSequence(c.isPrivate, c.mode, '$') + "p";
        h.feed(modeSequence(c.isPrivate, c.mode, 'h'));
        // Drops whatever the set itself caused, so that sent() holds just the reply to the query.
        h.delegate.clear();
        h.feed(query);
        EXPECT_EQ(h.sent(), prefix + std::to_string(c.afterSet) + "$y") << query << " after set";
        h.feed(modeSequence(c.isPrivate, c.mode, 'l'));
        h.delegate.clear();
        h.feed(query);
        EXPECT_EQ(h.sent(), prefix + std::to_string(c.afterReset) + "$y") << query << " after reset";
        // The text comparison would also pass for a reply sent in pieces; this count requires a
        // single send. It covers the second query, since the delegate was cleared just before it.
        EXPECT_EQ(h.delegate.sentSlices.size(), 1u) << "one reply, one slice";
    }
}

TEST_F(TerminalFixture, ModeReportsFollowTheStateAndTheIntroducerChoice)
{
    // Mode 5 reports set only while the attribute is exactly the inverted rendition.
    feed("\x1b[?5h\x1b[?5$p");
    // Bold on top of the inverted rendition makes the attribute differ from it, so this reply is 2
    // although no reset was fed.
    feed("\x1b[1m\x1b[?5$p");
    // Wraparound and the cursor start on; the report reads the live value.
    feed("\x1b[?7$p\x1b[?25$p");
    // The report for 47 looks at whether the alternate screen is showing, so entering it through
    // 1047 counts as well.
    feed("\x1b[?1047h\x1b[?47$p");
    // ESC SP G selects 8-bit controls, after which replies start with the single byte 0x9b in
    // place of ESC [.
    feed("\x1b G\x1b[?1$p\x1b[4$p");
    // The last literal is split after \x9b because a hex escape takes in all hex digits that
    // follow: "\x9b4" would be read as one oversized character.
    EXPECT_EQ(sent(), "\x1b[?5;1$y" "\x1b[?5;2$y" "\x1b[?7;1$y" "\x1b[?25;1$y" "\x1b[?47;1$y" "\x9b?1;2$y" "\x9b" "4;2$y");
}

// Plain flags that a set turns on and a reset turns off again.
TEST(ModeFlags, SetAndResetEachFlag)
{
    const struct {
        // Carries the '?' for private modes; "20" goes without it and takes the ANSI path.
        const char* mode;
        bool Terminal::*field;
    } cases[] = {
        { "?1", &Terminal::applicationCursor }, { "?4", &Terminal::smoothScroll }, { "?6", &Terminal::originMode },
        { "?12", &Terminal::cursorBlink }, { "?66", &Terminal::applicationKeypad }, { "?1004", &Terminal::sendFocus },
        { "?2004", &Terminal::bracketedPasteMode }, { "?2031", &Terminal::colorSchemeUpdatesEnabled },
        { "20", &Terminal::lineFeedMode },
    };
    for (const auto& c : cases) {
        TerminalHarness h;
        // A sequence that was ignored would leave the flag unchanged and so fail one of the two
        // expectations, whatever the flag's initial value.
        h.feed(std::string("\x1b[") + c.mode + "h");
        EXPECT_TRUE(h.t().*c.field) << c.mode;
        h.feed(std::string("\x1b[") + c.mode + "l");
        EXPECT_FALSE(h.t().*c.field) << c.mode;
    }
}

// These modes are stored in the terminal and again in the normal and the alternate buffer. A
// change has to reach both buffers, not just the active one, or the other would print by the old
// setting after a screen switch.
TEST_F(TerminalFixture, ModesKeptInTheBuffersChangeAllThreeCopies)
{
    const struct {
        const char* mode;
        bool Terminal::*field;
        bool Buffer::*copy;
    } cases[] = {
        { "4", &Terminal::insertMode, &Buffer::insertMode },
        { "?69", &Terminal::marginMode, &Buffer::marginMode },
        { "?7", &Terminal::wraparound, &Buffer::wraparound },
    };
    for (const auto& c : cases) {
        // Wraparound starts on, so its first set changes nothing; going off and on again tests a
        // real change in both directions. The loop also leaves insert mode on.
        for (const bool on : { true, false, true }) {
            feed(std::string("\x1b[") + c.mode + (on ? "h" : "l"));
            EXPECT_EQ(t().*c.field, on) << c.mode;
            EXPECT_EQ(t().normalBuffer().*c.copy, on) << c.mode;
            EXPECT_EQ(t().altBuffer().*c.copy, on) << c.mode;
        }
    }
    // The buffer's own copy is what printing reads.
    feed("\x1b[Habc\x1b[H\x1b[?69l\x1b[4hX");
    // Insert mode pushes "abc" one cell to the right. Overwriting would have left "Xbc".
    EXPECT_EQ(row(0), "Xabc");
}

TEST_F(TerminalFixture, SeveralModesInOneSequenceAndOtherCollectedBytes)
{
    // The '?' at the front applies to both numbers: 1000 chooses which events are tracked, 1006
    // how they are encoded.
    feed("\x1b[?1000;1006h");
    EXPECT_EQ(t().mouseMode(), Terminal::MouseMode::vt200);
    EXPECT_EQ(t().mouseProtocol, Terminal::MouseProtocolEncoding::sgr);
    feed("\x1b[4;20h");
    EXPECT_TRUE(t().insertMode);
    EXPECT_TRUE(t().lineFeedMode);
    // The two halves catch different mistakes. Ignoring the '>' would clear insertMode through 4l,
    // and reading it as '?' would set applicationCursor through 1h.
    feed("\x1b[>4l\x1b[>1h");
    EXPECT_TRUE(t().insertMode) << "other collected bytes change nothing";
    EXPECT_FALSE(t().applicationCursor);
}

TEST_F(TerminalFixture, MouseModesAndEncodings)
{
    const struct {
        const char* sequence;
        Terminal::MouseMode mode;
        Terminal::MouseProtocolEncoding encoding;
        // Number of mouseModeChanged calls for the whole sequence. In the row with three
        // sequences, 1016h adds none, 1003h one and 1005l one, which makes 2.
        std::size_t modeCalls;
    } steps[] = {
        { "\x1b[?9h", Terminal::MouseMode::x10, Terminal::MouseProtocolEncoding::x10, 1 },
        { "\x1b[?1003h", Terminal::MouseMode::anyEvent, Terminal::MouseProtocolEncoding::x10, 1 },
        { "\x1b[?1002h", Terminal::MouseMode::buttonEventTracking, Terminal::MouseProtocolEncoding::x10, 1 },
        // A reset of any tracking mode turns reporting off, whichever one is active.
        { "\x1b[?9l", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::x10, 1 },
        { "\x1b[?1006h", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::sgr, 0 },
        { "\x1b[?1000h", Terminal::MouseMode::vt200, Terminal::MouseProtocolEncoding::sgr, 1 },
        // Resetting an encoding also switches reporting off.
        { "\x1b[?1006l", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::x10, 1 },
        { "\x1b[?1016h\x1b[?1003h\x1b[?1005l", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::x10, 2 },
        { "\x1b[?1015h", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::urxvt, 0 },
        { "\x1b[?1005h", Terminal::MouseMode::off, Terminal::MouseProtocolEncoding::utf8, 0 },
    };
    // The steps build on each other and cannot be reordered: the ?9l step, for example, finds
    // button tracking active because the step before it turned that on.
    for (const auto& step : steps) {
        delegate.clear();
        feed(step.sequence);
        EXPECT_EQ(t().mouseMode(), step.mode) << testing::PrintToString(step.sequence);
        EXPECT_EQ(t().mouseProtocol, step.encoding) << testing::PrintToString(step.sequence);
        EXPECT_EQ(delegate.count("mouseModeChanged"), step.modeCalls) << testing::PrintToString(step.sequence);
    }
}

TEST_F(TerminalFixture, CursorVisibilityAndReverseVideoRendition)
{
    feed("\x1b[?25l");
    EXPECT_TRUE(t().cursorHidden);
    feed("\x1b[?25h");
    EXPECT_FALSE(t().cursorHidden);
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "hideCursor", "" }, DelegateCall { "showCursor", "" }));

    feed("\x1b[1;31m\x1b[?5h");
    // Mode 5 replaces the whole current attribute instead of adding an inverse flag, so the bold
    // and the red are gone. The reset below therefore ends at the default attribute, not at bold
    // red.
    EXPECT_EQ(t().curAttr, Attribute(Attribute::Color::defaultInvertedColor(), Attribute::Color::defaultInvertedColor()));
    feed("\x1b[?5l");
    EXPECT_EQ(t().curAttr, Attribute::defaultAttribute);
}

TEST_F(TerminalFixture, ReverseWraparoundNeedsWraparound)
{
    // Mode 45 is refused while wraparound is off. Feeding the same request after ?7h succeeds, so
    // the order inside these strings matters.
    feed("\x1b[?7l\x1b[?45h");
    EXPECT_FALSE(t().reverseWraparound);
    feed("\x1b[?7h\x1b[?45h");
    EXPECT_TRUE(t().reverseWraparound);
    // Both are reset here, and the flag must end up off; the check does not tell which of the two
    // resets cleared it.
    feed("\x1b[?7l\x1b[?45l");
    EXPECT_FALSE(t().reverseWraparound);
}

TEST_F(TerminalFixture, ModeTwoDropsEveryDesignation)
{
    // Fills all four slots, G0 to G3, first. With empty slots the loop below would pass without
    // mode 2 doing anything.
    feed("\x1b(0\x1b)0\x1b*0\x1b+0");
    feed("\x1b[?2h");
    for (const auto& set : t().gCharsets)
        EXPECT_FALSE(set.has_value());
    EXPECT_FALSE(t().charset);
}

TEST_F(TerminalFixture, AlternateScreenWithSavedCursor)
{
    for (int i = 0; i < 8; ++i)
        feed("history " + std::to_string(i) + "\r\n");
    // Positions in sequences are one-based with the row first, while cursor() is zero-based with
    // the column first: 4;6 becomes (5, 3), checked after the return.
    feed("\x1b[4;6H\x1b[1;32m");
    const Attribute before = t().curAttr;
    delegate.clear();
    t().clearDirtyRanges();

    feed("\x1b[?1049h");
    EXPECT_TRUE(t().isAlternateBufferActive());
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "bufferActivated", "" }));
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 }));
    // Changes attribute and cursor on the alternate screen, so the values checked after 1049l have
    // to come from the save and cannot be leftovers.
    feed("\x1b[m\x1b[2;2Hfull screen");

    delegate.clear();
    feed("\x1b[?1049l");
    EXPECT_FALSE(t().isAlternateBufferActive());
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 5, 3 }));
    EXPECT_EQ(t().curAttr, before);
    EXPECT_EQ(row(0), "history 4") << "the normal screen and its scrollback are as they were";
    // Eight lines plus the row the cursor moved on to make nine rows; five fit on the screen,
    // which leaves four in the scrollback and "history 4" at the top.
    EXPECT_EQ(t().normalBuffer().yBase(), 4);
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "bufferActivated", "" }));

    feed("\x1b[?1049h");
    // screen() joins the five rows with '|', so four bars and nothing else mean an empty screen.
    EXPECT_EQ(screen(), "||||") << "1049 cleared the alternate screen on the way out";
}

TEST_F(TerminalFixture, ModeFortySevenKeepsTheAlternateContent)
{
    feed("\x1b[?47hkept\x1b[?47l");
    EXPECT_EQ(row(0), "");
    feed("\x1b[?47h");
    EXPECT_EQ(row(0), "kept");
    // The alternate screen is showing at this point, so 1047l really leaves it, and 1047h comes
    // back to look at what is left.
    feed("\x1b[?1047l\x1b[?1047h");
    EXPECT_EQ(row(0), "") << "1047 clears on the way out";
}

TEST_F(TerminalFixture, SwitchingScreensShowsTheCursor)
{
    feed("\x1b[?25l");
    delegate.clear();
    feed("\x1b[?1049h");
    EXPECT_FALSE(t().cursorHidden);
    // The cursor is shown before the buffer switch is announced, and the same order holds on the
    // way back.
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "showCursor", "" }, DelegateCall { "bufferActivated", "" }));
    feed("\x1b[?25l");
    delegate.clear();
    feed("\x1b[?47l");
    EXPECT_FALSE(t().cursorHidden);
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "showCursor", "" }, DelegateCall { "bufferActivated", "" }));
}

TEST_F(TerminalFixture, SaveAndRestoreCursorState)
{
    feed("\x1b(0\x1b[?6h\x1b[?7l\x1b[3;4H\x1b[4m");
    const Attribute underlined = t().curAttr;
    feed("\x1b" "7");
    // Alters the state that was saved and turns on modes 45 and 69, which were off at the save, so
    // the restore has to switch them off again. Here ?7h must precede ?45h, or mode 45 would be
    // refused.
    feed("\x1b(B\x1b[?6l\x1b[?7h\x1b[?45h\x1b[?69h\x1b[H\x1b[m");

    feed("\x1b" "8");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 3, 2 }));
    EXPECT_EQ(t().curAttr, underlined);
    EXPECT_EQ(t().charset, CharSets::decSpecialGraphics);
    EXPECT_TRUE(t().originMode);
    EXPECT_FALSE(t().wraparound);
    EXPECT_FALSE(t().normalBuffer().wraparound);
    EXPECT_FALSE(t().altBuffer().wraparound);
    EXPECT_FALSE(t().marginMode);
    EXPECT_FALSE(t().normalBuffer().marginMode);
    EXPECT_FALSE(t().reverseWraparound);

    // Each screen keeps its own saved cursor; 1048 saves and restores on the active one.
    feed("\x1b[?6l\x1b[2;2H\x1b[?1048h\x1b[?47h\x1b[5;9H\x1b[?1048h\x1b[H\x1b[?1048l");
    // The alternate screen saved 5;9, which is (8, 4) zero-based. The normal screen's earlier save
    // at 2;2 must survive this and come back as (1, 1) below.
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 8, 4 }));
    feed("\x1b[?47l\x1b[H\x1b[?1048l");
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 1, 1 }));

    // Collected bytes make both do nothing; a saved position beyond the screen is clamped.
    const std::uint8_t dollar[] = { '$' };
    feed("\x1b[5;20H");
    t().saveCursor(dollar);
    // Still the 1 from the normal screen's save; had the call saved anything, this would be 19.
    EXPECT_EQ(buffer().savedX, 1);
    buffer().savedX = 50;
    buffer().savedY = 40;
    t().restoreCursor(dollar);
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 19, 4 }));
    t().restoreCursor({});
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 19, 4 }));
    // The cursor already stood at (19, 4), which is also where 50 and 40 end up when clamped to 20
    // columns and five rows. Homing it first makes the restore show.
    feed("\x1b[H");
    t().restoreCursor({});
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 19, 4 }));
}

TEST_F(TerminalFixture, ColumnSwitchIsRefusedWhileNotAllowed)
{
    for (int i = 0; i < 12; ++i)
        feed("line " + std::to_string(i) + "\r\n");
    delegate.clear();

    // Off by default: a column switch in program output leaves size and scrollback alone.
    feed("\x1b[?3h\x1b[?3l");
    EXPECT_EQ(t().cols(), 20);
    // Twelve lines and the cursor's row are 13 rows, five of them on the screen, so eight are
    // scrollback.
    EXPECT_EQ(buffer().yBase(), 8) << "the scrollback survives program output";
    EXPECT_EQ(row(0), "line 8");
    EXPECT_THAT(delegate.calls, IsEmpty());

    // Mode 40 grants and withdraws the switch.
    feed("\x1b[?40h");
    EXPECT_TRUE(t().allow80To132);
    feed("\x1b[?40l\x1b[?3h");
    EXPECT_FALSE(t().allow80To132);
    EXPECT_EQ(t().cols(), 20);
}

TEST_F(TerminalFixture, ColumnSwitchOnceTheHostAllowsIt)
{
    // A line wrapped at 20 columns, then twelve short ones: the scrollback holds the wrapped
    // line's two rows and lines 0 to 7.
    feed(std::string(30, 'a') + "\r\n");
    for (int i = 0; i < 12; ++i)
        feed("line " + std::to_string(i) + "\r\n");
    // Reads the rows above yBase, that is the scrollback without the visible screen.
    const auto scrollback = [&] {
        std::vector<std::string> rows;
        for (std::int64_t i = 0; i < buffer().yBase(); ++i)
            rows.push_back(rowTextOf(t(), buffer().lines().read(i)));
        return rows;
    };
    // Nine entries against ten rows before the switch: the 20 and 10 cells of the wrapped line fit
    // in one row at 132 columns, and at 80 too.
    std::vector<std::string> kept = { std::string(30, 'a') };
    for (int i = 0; i < 8; ++i)
        kept.push_back("line " + std::to_string(i));
    t().allow80To132 = true;
    // Sets up state the switch must undo (alternate screen, synchronized output, attribute, origin
    // mode) next to the hidden cursor, which it must keep.
    feed("\x1b[?1049h\x1b[?25l\x1b[?2026h\x1b[1;31m\x1b[?6h");
    delegate.clear();
    t().clearDirtyRanges();

    feed("\x1b[?3h");
    EXPECT_EQ(t().dimensions(), (Terminal::Dimensions { 132, 5 }));
    EXPECT_EQ(t().options().cols, 132);
    EXPECT_FALSE(t().isAlternateBufferActive());
    EXPECT_EQ(screen(), "||||") << "the screen is cleared";
    EXPECT_EQ(scrollback(), kept) << "the scrollback stays, its wrapped line rejoined at the new width";
    EXPECT_EQ(cursor(), (Terminal::CursorPosition { 0, 0 }));
    EXPECT_EQ(buffer().yDisp(), buffer().yBase());
    EXPECT_EQ(t().curAttr, Attribute::defaultAttribute);
    EXPECT_FALSE(t().originMode);
    EXPECT_TRUE(t().cursorHidden) << "the cursor's visibility is kept";
    EXPECT_FALSE(t().synchronizedOutputActive());
    EXPECT_EQ(t().dirtyRange(), (Terminal::RowRange { 0, 4 }));
    // ElementsAre compares the complete list in order, so leaving the alternate screen must not
    // add a bufferActivated call here. The mouse mode call comes before the size call, the reverse
    // of the way back.
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "synchronizedOutputChanged", "false" },
                                    DelegateCall { "mouseModeChanged", "" }, DelegateCall { "sizeChanged", "" }));
    feed("\x1b[?3$p");
    EXPECT_EQ(sent(), "\x1b[?3;1$y");

    // The way back: the size is reported right after the resize.
    feed("\x1b[?2026hwide");
    delegate.clear();
    feed("\x1b[?3l");
    // The reset goes to 80 columns, not to the 20 the terminal had before the switch.
    EXPECT_EQ(t().cols(), 80);
    EXPECT_EQ(screen(), "||||");
    EXPECT_EQ(scrollback(), kept);
    EXPECT_THAT(delegate.calls, ElementsAre(DelegateCall { "synchronizedOutputChanged", "false" },
                                    DelegateCall { "sizeChanged", "" }, DelegateCall { "mouseModeChanged", "" }));
    EXPECT_TRUE(t().allow80To132) << "the host's grant outlives the switch";
}

struct LogCase {
    const char* input;
    std::vector<std::string> logged;
};

TEST_F(TerminalFixture, UnhandledModesAreLoggedAsListed)
{
    // Collected bytes appear in the log as decimal codes, run together: '>' is 62 and '#' is 35,
    // hence 6235. A missing parameter is logged as 0. Set and reset of one mode are separate
    // cases: 41 is logged only when set, 63 only when reset.
    const LogCase cases[] = {
        { "\x1b[?9999h", { "Info: Unhandled DEC Private Mode Set (DECSET) with 9999" } },
        { "\x1b[?9999l", { "Info: Unhandled DEC Private Mode Reset (DECRST) with 9999" } },
        { "\x1b[?8h\x1b[?8l", { "Info: Unhandled DEC Private Mode Set (DECSET) with 8",
                                  "Info: Unhandled DEC Private Mode Reset (DECRST) with 8" } },
        { "\x1b[?2l\x1b[?41h\x1b[?41l\x1b[?63h\x1b[?63l", { "Info: Unhandled DEC Private Mode Reset (DECRST) with 2",
                                                              "Info: Unhandled DEC Private Mode Set (DECSET) with 41",
                                                              "Info: Unhandled DEC Private Mode Reset (DECRST) with 63" } },
        { "\x1b[?95h\x1b[?95l\x1b[?1034h\x1b[?1034l", {} },
        { "\x1b[>4h", { "Info: Unhandled setMode (SM) with 4 and [62]" } },
        { "\x1b[3h", { "Info: Unhandled verbatim setMode with 3 and []" } },
        { "\x1b[2h\x1b[3l\x1b[>4l\x1b[12l", {} },
        { "\x1b[>1p", { "Info: Unhandled CSI 62 with pars=[1]" } },
        { "\x1b[p", { "Info: Unhandled CSI  with pars=[0]" } },
        { "\x1b[>1;2#p", { "Info: Unhandled CSI 6235 with pars=[1, 2]" } },
    };
    for (const LogCase& c : cases) {
        // Has to come before silentLog is assigned, because that flag belongs to the terminal
        // being replaced.
        makeTerminal(smallOptions());
        t().silentLog = false;
        LogCapture log;
        feed(c.input);
        EXPECT_EQ(log.lines, c.logged) << testing::PrintToString(c.input);
        t().silentLog = true;
        log.lines.clear();
        // Same input on the same terminal, with only the flag changed, so an empty list can be put
        // down to silentLog.
        feed(c.input);
        EXPECT_THAT(log.lines, IsEmpty()) << "silent: " << testing::PrintToString(c.input);
    }
}

} // namespace
} // namespace Marrowick::Testing
