/*
 * Checks the numbers and bytes the terminal produces for mouse and focus events. A mouse report
 * takes two steps: encodeButtonFlags turns button, release and modifiers into a flag number
 * according to the mouse mode, and the send methods turn flags and position into bytes according
 * to mouseProtocol. The steps are tested apart, so the flag table sends nothing and the byte table
 * sets no mouse mode. cc.send8bit decides which introducer a report starts with.
 */
#include "TerminalFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Marrowick::Testing {
namespace {

using Encoding = Terminal::MouseProtocolEncoding;
using Mode = Terminal::MouseMode;

TEST_F(TerminalFixture, ButtonFlagsByModeButtonAndModifiers)
{
    const struct {
        Mode mode;
        std::int64_t button;
        bool release, shift, meta, control;
        // The button's value plus 4 for shift, 8 for meta and 16 for control; a release counts as
        // 3 in place of the button. Releasing button 1 with meta gives 3 + 8 = 11, and button 3
        // with shift and control gives 0 + 4 + 16 = 20.
        std::int64_t expected;
    } cases[] = {
        { Mode::vt200, 1, false, false, false, false, 1 },
        { Mode::vt200, 2, false, false, false, false, 2 },
        { Mode::vt200, 3, false, false, false, false, 0 },
        { Mode::vt200, 4, false, false, false, false, 64 },
        { Mode::vt200, 5, false, false, false, false, 65 },
        { Mode::vt200, 7, false, false, false, false, 0 },
        { Mode::vt200, 3, false, true, false, true, 20 },
        { Mode::vt200, 1, true, false, true, false, 11 },
        { Mode::vt200, 5, false, true, true, true, 65 + 28 },
        { Mode::buttonEventTracking, 2, false, false, true, false, 10 },
        { Mode::anyEvent, 1, false, false, false, true, 17 },
        // Modes that do not report modifiers leave the bits out.
        { Mode::x10, 3, false, true, false, true, 0 },
        { Mode::x10, 1, true, true, true, true, 3 },
        { Mode::off, 4, false, true, true, true, 64 },
    };
    for (const auto& c : cases) {
        // encodeButtonFlags takes no mode argument and reads the one set here, so this has to come
        // first.
        t().setMouseMode(c.mode);
        EXPECT_EQ(t().encodeButtonFlags(c.button, c.release, c.shift, c.meta, c.control), c.expected)
            << "mode " << int(c.mode) << " button " << c.button;
    }
}

// Takes ints so that values above 127 can be listed without a narrowing error. Appending one char
// at a time also keeps a zero byte, which a C string would end at.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (const int value : values)
        text += static_cast<char>(value);
    return text;
}

// event passes the cell alone, motion adds 32 to the flags and passes pixels too, and raw hands
// over flags and positions unchanged.
enum class Call { event, motion, raw };

struct MouseReportCase {
    const char* name;
    Encoding encoding;
    Call call;
    // Cells are zero-based. The pixel values are not used in event rows, where the pixel encoding
    // reports the cell numbers instead.
    std::int64_t flags, x, y, pixelX, pixelY;
    std::string expected;
};

TEST_F(TerminalFixture, ReportBytesOfEveryEncoding)
{
    // X10 and UTF-8 add 32 to the flags and 33 to a cell: wheel flags 65 at (4, 2) become 97, 37,
    // 35. In UTF-8, column 100 becomes 133, sent as C2 85. An SGR release with flags 23 loses the
    // low 3 and reports 20.
    const MouseReportCase cases[] = {
        // X10: three raw bytes, each saturating at 255.
        { "x10Origin", Encoding::x10, Call::event, 0, 0, 0, 0, 0, "\x1b[M" + bytes({ 32, 33, 33 }) },
        { "x10Wheel", Encoding::x10, Call::event, 65, 4, 2, 0, 0, "\x1b[M" + bytes({ 97, 37, 35 }) },
        { "x10Motion", Encoding::x10, Call::motion, 0, 1, 1, 0, 0, "\x1b[M" + bytes({ 64, 34, 34 }) },
        { "x10LastExactColumn", Encoding::x10, Call::event, 0, 221, 0, 0, 0, "\x1b[M" + bytes({ 32, 254, 33 }) },
        { "x10ColumnLimit", Encoding::x10, Call::event, 0, 222, 0, 0, 0, "\x1b[M" + bytes({ 32, 255, 33 }) },
        { "x10FarColumnAndRow", Encoding::x10, Call::event, 3, 300, 1000, 0, 0, "\x1b[M" + bytes({ 35, 255, 255 }) },
        { "x10FlagsSaturate", Encoding::x10, Call::raw, 240, 0, 0, 0, 0, "\x1b[M" + bytes({ 255, 33, 33 }) },
        // UTF-8: one byte up to 126, two bytes after, 2047 as a zero byte, saturating above.
        { "utf8Small", Encoding::utf8, Call::event, 0, 9, 4, 0, 0, "\x1b[M" + bytes({ 32, 42, 37 }) },
        { "utf8OneByteLimit", Encoding::utf8, Call::event, 0, 93, 0, 0, 0, "\x1b[M" + bytes({ 32, 126, 33 }) },
        { "utf8FirstTwoByte", Encoding::utf8, Call::event, 0, 94, 0, 0, 0, "\x1b[M" + bytes({ 32, 0xC1, 0xBF, 33 }) },
        { "utf8Column100", Encoding::utf8, Call::event, 0, 100, 0, 0, 0, "\x1b[M" + bytes({ 32, 0xC2, 0x85, 33 }) },
        { "utf8Value2047", Encoding::utf8, Call::event, 0, 2014, 0, 0, 0, "\x1b[M" + bytes({ 32, 0, 33 }) },
        { "utf8Saturates", Encoding::utf8, Call::event, 0, 5000, 2013, 0, 0, "\x1b[M" + bytes({ 32, 0xDF, 0xBF, 0xDF, 0xBE }) },
        { "utf8WideFlags", Encoding::utf8, Call::raw, 96, 0, 0, 0, 0, "\x1b[M" + bytes({ 0xC2, 0x80, 33, 33 }) },
        // SGR: one-based decimal cells; a release keeps only the modifiers and ends in "m".
        { "sgrPress", Encoding::sgr, Call::event, 0, 9, 4, 0, 0, "\x1b[<0;10;5M" },
        { "sgrRelease", Encoding::sgr, Call::event, 3, 9, 4, 0, 0, "\x1b[<0;10;5m" },
        { "sgrReleaseWithModifiers", Encoding::sgr, Call::event, 3 + 4 + 16, 9, 4, 0, 0, "\x1b[<20;10;5m" },
        { "sgrMotionWithoutButton", Encoding::sgr, Call::motion, 3, 9, 4, 0, 0, "\x1b[<35;10;5M" },
        { "sgrWheel", Encoding::sgr, Call::event, 64, 9, 4, 0, 0, "\x1b[<64;10;5M" },
        { "sgrDrag", Encoding::sgr, Call::motion, 0, 9, 4, 0, 0, "\x1b[<32;10;5M" },
        { "sgrNoLimit", Encoding::sgr, Call::event, 1, 4999, 2999, 0, 0, "\x1b[<1;5000;3000M" },
        // urxvt: the flags plus 32, releases unmarked.
        { "urxvtPress", Encoding::urxvt, Call::event, 0, 9, 4, 0, 0, "\x1b[32;10;5M" },
        { "urxvtRelease", Encoding::urxvt, Call::event, 3, 9, 4, 0, 0, "\x1b[35;10;5M" },
        { "urxvtFar", Encoding::urxvt, Call::event, 2, 999, 0, 0, 0, "\x1b[34;1000;1M" },
        // SGR pixels: the pixel position as given.
        { "pixelMotion", Encoding::sgrPixel, Call::motion, 0, 9, 4, 123, 45, "\x1b[<32;123;45M" },
        { "pixelEventUsesTheCell", Encoding::sgrPixel, Call::event, 0, 9, 4, 0, 0, "\x1b[<0;9;4M" },
        { "pixelRelease", Encoding::sgrPixel, Call::raw, 3 + 8, 9, 4, 700, 0, "\x1b[<8;700;0m" },
    };
    for (const bool eightBit : { false, true }) {
        for (const MouseReportCase& c : cases) {
            // A new terminal per row keeps earlier reports out of the slice count below; encoding
            // and introducer must be set after it.
            makeTerminal(smallOptions());
            t().cc.send8bit = eightBit;
            t().mouseProtocol = c.encoding;
            switch (c.call) {
            case Call::event: t().sendEvent(c.flags, c.x, c.y); break;
            case Call::motion: t().sendMotion(c.flags, c.x, c.y, c.pixelX, c.pixelY); break;
            case Call::raw: t().sendMouseEvent(c.flags, c.x, c.y, c.pixelX, c.pixelY); break;
            }
            // The table holds the 7-bit form. For 8-bit, the two bytes ESC [ are cut off and 0x9b
            // is put in front.
            const std::string expected = eightBit ? "\x9b" + c.expected.substr(2) : c.expected;
            ASSERT_EQ(delegate.sentSlices.size(), 1u) << c.name;
            EXPECT_EQ(sent(), expected) << c.name << (eightBit ? " (8-bit)" : "");
        }
    }
}

TEST_F(TerminalFixture, ReportsDoNotLookAtTheMouseMode)
{
    t().mouseProtocol = Encoding::sgr;
    // No mouse mode was set before this call, and the report still goes out.
    t().sendEvent(0, 0, 0);
    EXPECT_EQ(sent(), "\x1b[<0;1;1M") << "the view decides which events to report";
}

TEST_F(TerminalFixture, FocusReportsFollowModeTenOhFour)
{
    t().reportFocus(true);
    EXPECT_TRUE(delegate.sentSlices.empty());
    feed("\x1b[?1004h");
    t().reportFocus(true);
    t().reportFocus(false);
    // Set directly on the terminal, so the third report alone starts with 0x9b.
    t().cc.send8bit = true;
    t().reportFocus(true);
    EXPECT_EQ(delegate.sentSlices.size(), 3u);
    EXPECT_EQ(sent(), "\x1b[I\x1b[O\x9bI");
    feed("\x1b[?1004l");
    t().reportFocus(false);
    // Nothing is cleared in this test, so a count still at 3 shows that the last call sent
    // nothing.
    EXPECT_EQ(delegate.sentSlices.size(), 3u);
}

} // namespace
} // namespace Marrowick::Testing
