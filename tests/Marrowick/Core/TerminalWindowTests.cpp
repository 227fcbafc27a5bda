/*
 * Feeds raw control sequences to a terminal and checks their three visible effects: calls on the
 * recording delegate, bytes sent back, and log lines. Size reports go to the delegate first, and
 * the terminal computes a reply from its grid when the delegate returns nothing. Other window
 * commands go to the delegate and send nothing back, while title saving and restoring is handled
 * by the terminal's own stacks. Tests that compare the recorded calls exactly clear them after
 * their setup, since setting a title is recorded too.
 */
#include "EditingTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Marrowick::Testing {
namespace {

using Kind = WindowManipulationCommand::Kind;
using CellPixelSize = TerminalDelegate::CellPixelSize;

struct WindowReportCase {
    const char* name;
    const char* input;
    // An empty value stands for a host that can't tell its cell size, which makes the terminal
    // fall back to cells 10 wide and 16 high.
    std::optional<CellPixelSize> cellSize;
    Kind command;
    std::string reply; // after CSI
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the case type; without it a failing case would be printed as raw bytes.
void PrintTo(const WindowReportCase& c, std::ostream* os) { *os << c.name; }

class SizeReports : public ::testing::TestWithParam<WindowReportCase> { };

// On 80 x 24, the host's window command answers nothing, so the terminal answers itself.
TEST_P(SizeReports, FallBackToTheTerminalsOwnSize)
{
    // Each pass builds a fresh harness, so the counts of one command and one slice start from zero
    // for both the 7-bit and the 8-bit introducer.
    for (const bool eightBit : { false, true }) {
        TerminalHarness h(sized(80, 24));
        h.delegate.cellSize = GetParam().cellSize;
        h.t().cc.send8bit = eightBit;
        h.feed(GetParam().input);
        ASSERT_EQ(h.delegate.windowCommands.size(), 1u);
        EXPECT_EQ(h.delegate.windowCommands[0].kind, GetParam().command);
        ASSERT_EQ(h.delegate.sentSlices.size(), 1u) << "one reply, in one slice";
        EXPECT_EQ(h.sent(), (eightBit ? "\x9b" : "\x1b[") + GetParam().reply);
    }
}

// Pixel replies give height before width: 24 rows of 17 make 408 and 80 columns of 8 make 640.
// With the cell size unknown, 24 * 16 gives 384 and 80 * 10 gives 800. The lambda turns each name
// into part of the test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Window, SizeReports,
    ::testing::Values(
        WindowReportCase { "textAreaPixels", "\x1b[14t", CellPixelSize { 8, 17 }, Kind::reportTextAreaPixelDimension, "4;408;640t" },
        WindowReportCase { "windowPixels", "\x1b[14;2t", CellPixelSize { 8, 17 }, Kind::reportTerminalWindowPixelDimension, "4;408;640t" },
        WindowReportCase { "screenPixels", "\x1b[15t", CellPixelSize { 8, 17 }, Kind::reportSizeOfScreenInPixels, "5;408;640t" },
        WindowReportCase { "cellPixels", "\x1b[16t", CellPixelSize { 8, 17 }, Kind::reportCellSizeInPixels, "6;17;8t" },
        WindowReportCase { "textAreaCharacters", "\x1b[18t", CellPixelSize { 8, 17 }, Kind::reportTextAreaCharacters, "8;24;80t" },
        WindowReportCase { "screenCharacters", "\x1b[19t", CellPixelSize { 8, 17 }, Kind::reportScreenSizeCharacters, "9;24;80t" },
        WindowReportCase { "cellPixelsUnknown", "\x1b[16t", std::nullopt, Kind::reportCellSizeInPixels, "6;16;10t" },
        WindowReportCase { "textAreaPixelsUnknown", "\x1b[14t", std::nullopt, Kind::reportTextAreaPixelDimension, "4;384;800t" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, AHostAnswerIsSentUnchangedAndAloneWithoutAskingForTheCellSize)
{
    // The host's 2 by 1 differs on purpose from the 17 by 8 cell size set below, so a reply
    // computed by the terminal could not pass for the host's.
    delegate.windowReply = std::vector<std::uint8_t> { '\x1b', '[', '6', ';', '2', ';', '1', 't' };
    delegate.cellSize = CellPixelSize { 8, 17 };
    feed("\x1b[16t");
    EXPECT_EQ(sent(), "\x1b[6;2;1t");
    EXPECT_EQ(delegate.count("cellSizeInPixels"), 0u);
    EXPECT_EQ(delegate.count("send"), 1u);
}

struct CommandCase {
    const char* name;
    const char* input;
    WindowManipulationCommand command;
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.name; }

class WindowCommands : public ::testing::TestWithParam<CommandCase> { };

TEST_P(WindowCommands, GoToTheHostAndItsAnswerIsDropped)
{
    TerminalHarness h;
    // The host offers an answer here so that the zero send count proves it was discarded, not
    // merely absent.
    h.delegate.windowReply = std::vector<std::uint8_t> { 'x' };
    h.feed(GetParam().input);
    ASSERT_EQ(h.delegate.windowCommands.size(), 1u);
    // Compares the whole command, so a field the sequence doesn't set must still hold its default.
    EXPECT_EQ(h.delegate.windowCommands[0], GetParam().command);
    EXPECT_EQ(h.delegate.count("send"), 0u);
}

WindowManipulationCommand plain(Kind kind) { return { .kind = kind }; }

// The parameter order differs by command: a move gives x then y, but both resizes give the
// vertical size first, so 4;300;400 means height 300 and width 400, and 8;30;100 means 30 rows and
// 100 columns.
INSTANTIATE_TEST_SUITE_P(Window, WindowCommands,
    ::testing::Values(
        CommandCase { "deiconify", "\x1b[1t", plain(Kind::deiconifyWindow) },
        CommandCase { "iconify", "\x1b[2t", plain(Kind::iconifyWindow) },
        CommandCase { "raise", "\x1b[5t", plain(Kind::bringToFront) },
        CommandCase { "lower", "\x1b[6t", plain(Kind::sendToBack) },
        CommandCase { "refresh", "\x1b[7t", plain(Kind::refreshWindow) },
        CommandCase { "restoreMaximized", "\x1b[9;0t", plain(Kind::restoreMaximizedWindow) },
        CommandCase { "maximize", "\x1b[9;1t", plain(Kind::maximizeWindow) },
        CommandCase { "maximizeVertically", "\x1b[9;2t", plain(Kind::maximizeWindowVertically) },
        CommandCase { "maximizeHorizontally", "\x1b[9;3t", plain(Kind::maximizeWindowHorizontally) },
        CommandCase { "undoFullScreen", "\x1b[10;0t", plain(Kind::undoFullScreen) },
        CommandCase { "fullScreen", "\x1b[10;1t", plain(Kind::switchToFullScreen) },
        CommandCase { "toggleFullScreen", "\x1b[10;2t", plain(Kind::toggleFullScreen) },
        CommandCase { "move", "\x1b[3;100;200t", { .kind = Kind::moveWindowTo, .x = 100, .y = 200 } },
        CommandCase { "resizePixels", "\x1b[4;300;400t", { .kind = Kind::resizeWindowTo, .width = 400, .height = 300 } },
        CommandCase { "resizeCharacters", "\x1b[8;30;100t", { .kind = Kind::resizeTerminal, .cols = 100, .rows = 30 } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TerminalFixture, TitleReportsAreNotAnswered)
{
    // Both titles are filled so that an answer to either report would carry visible text.
    t().terminalTitle = "secret";
    t().iconTitle = "icon";
    for (const bool eightBit : { false, true }) {
        t().cc.send8bit = eightBit;
        t().silentLog = false;
        // Declared inside the loop so that each pass checks a capture of its own.
        LogCapture log;
        feed("\x1b[20t\x1b[21t");
        EXPECT_EQ(sent(), "") << "8-bit " << eightBit;
        EXPECT_TRUE(log.lines.empty()) << "they are known, not unhandled";
    }
    EXPECT_EQ(delegate.count("windowCommand"), 0u);
}

TEST_F(TerminalFixture, UnhandledWindowCommandsAreLoggedAndNotPassedOn)
{
    t().silentLog = false;
    LogCapture log;
    // Known numbers appear here with parameter lists that match no command: 8;30 lacks the
    // columns, 1;2 has one value too many, and a bare 22 is not read as 22;0.
    for (const char* input : { "\x1b[8;30t", "\x1b[11t", "\x1b[13t", "\x1b[24t", "\x1b[1;2t", "\x1b[14;0t", "\x1b[22t" })
        feed(input);
    EXPECT_EQ(log.lines,
        (std::vector<std::string> { "Info: Unhandled Window command: [8, 30]", "Info: Unhandled Window command: [11]",
            "Info: Unhandled Window command: [13]", "Info: Unhandled Window command: [24]",
            "Info: Unhandled Window command: [1, 2]", "Info: Unhandled Window command: [14, 0]",
            "Info: Unhandled Window command: [22]" }));
    EXPECT_TRUE(delegate.calls.empty());
}

TEST_F(TerminalFixture, TitleStacksSaveAndRestoreEachTitleOnItsOwn)
{
    feed("\x1b]2;one\x07\x1b]1;icon one\x07");
    // Each save comes before the new title is set, so the stacks hold "one" and "icon one" while
    // the current titles become "two" and "icon two".
    feed("\x1b[22;2t\x1b]2;two\x07\x1b[22;1t\x1b]1;icon two\x07");
    delegate.clear();

    feed("\x1b[23;2t");
    EXPECT_EQ(t().terminalTitle, "one");
    EXPECT_EQ(t().iconTitle, "icon two");
    EXPECT_EQ(delegate.calls, (std::vector<DelegateCall> { { "setTerminalTitle", "one" } }));

    delegate.clear();
    feed("\x1b[23;1t");
    EXPECT_EQ(t().iconTitle, "icon one");
    EXPECT_EQ(delegate.calls, (std::vector<DelegateCall> { { "setTerminalIconTitle", "icon one" } }));

    delegate.clear();
    // Both stacks were emptied by the two restores above, so the combined and the single forms are
    // each tried with nothing to pop.
    feed("\x1b[23;0t\x1b[23;2t\x1b[23;1t");
    EXPECT_TRUE(delegate.calls.empty()) << "empty stacks change nothing";
    EXPECT_EQ(t().terminalTitle, "one");
}

TEST_F(TerminalFixture, SavingBothTitlesAndRestoringBothWindowTitleFirst)
{
    // The second save uses the three-parameter form, which must act like 22;0. Both saves push on
    // the two stacks together, so they stay level.
    feed("\x1b]2;window\x07\x1b]1;icon\x07\x1b[22;0t\x1b]2;x\x07\x1b]1;y\x07\x1b[22;0;0t");
    EXPECT_EQ(t().terminalTitleStack, (std::vector<std::string> { "window", "x" }));
    EXPECT_EQ(t().terminalIconStack, (std::vector<std::string> { "icon", "y" }));
    delegate.clear();
    feed("\x1b[23;0;0t\x1b[23;0t");
    EXPECT_EQ(delegate.calls,
        (std::vector<DelegateCall> { { "setTerminalTitle", "x" }, { "setTerminalIconTitle", "y" },
            { "setTerminalTitle", "window" }, { "setTerminalIconTitle", "icon" } }));
}

TEST_F(TerminalFixture, AFullTitleStackDropsItsOldestEntry)
{
    // Thirteen saves push t0 to t12; the limit of ten drops t0, t1 and t2, which leaves t3 at the
    // front.
    for (int i = 0; i < 13; ++i)
        feed("\x1b]2;t" + std::to_string(i) + "\x07\x1b[22;0t");
    ASSERT_EQ(t().terminalTitleStack.size(), Terminal::titleStackLimit);
    EXPECT_EQ(t().terminalTitleStack.front(), "t3");
    EXPECT_EQ(t().terminalIconStack.size(), Terminal::titleStackLimit);

    std::vector<std::string> restored;
    // Two more restores than there are entries: ten pops run from t12 down to t3, and the last two
    // find the stack empty and leave t3 in place.
    for (int i = 0; i < 12; ++i) {
        feed("\x1b[23;2t");
        restored.push_back(t().terminalTitle);
    }
    EXPECT_EQ(restored, (std::vector<std::string> { "t12", "t11", "t10", "t9", "t8", "t7", "t6", "t5", "t4", "t3", "t3", "t3" }));
}

TEST(WindowManipulationWithoutADelegate, DoesNothingAtAll)
{
    Terminal terminal(nullptr, sized(20, 5));
    terminal.terminalTitle = "kept";
    // Even the save, which needs no answer from a host, must leave the stacks empty when there is
    // no delegate.
    terminal.feed("\x1b[22;0t\x1b[14t\x1b[20t");
    EXPECT_TRUE(terminal.terminalTitleStack.empty());
    EXPECT_TRUE(terminal.terminalIconStack.empty());
}

} // namespace
} // namespace Marrowick::Testing
