// Mouse reports: the bytes a program receives for presses, releases, drags and motion in every
// tracking mode and encoding, when the pointer selects instead, and focus reports.
#include "MouseTestSupport.h"

#include "Marrowick/Core/SelectionService.h"

#include <QFocusEvent>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Marrowick {
namespace {

using Testing::cell;
using Testing::cellHeight;
using Testing::cellWidth;
using Testing::FixedCellView;
using Testing::LinkRecordingDelegate;
using Testing::ManualScheduler;
using Testing::Pointer;

// Sends synthetic pointer and focus events to a terminal view and compares the exact bytes its
// client receives. Each test feeds the escape sequence that turns a mode on, acts through a
// pointer or a focus event, then reads what has gathered in client.sent. That string keeps
// growing, so it is cleared wherever earlier output would mix with the next check. Where the
// pointer is not reported, the view's selection shows what the gesture did instead.
constexpr int reportCols = 320;
constexpr int reportRows = 5;

// Appends each value as one raw byte, so 255 or 0xC2 can stand in an expected report without being
// read as text.
std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for (const int value : values)
        out.push_back(static_cast<char>(value));
    return out;
}

// 320 x 5 cells of 8 x 16: wide enough for the encodings' coordinate limits.
class MouseReports : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    // Members are built in the order they are declared: the view's initializer calls
    // scheduler.timing() and the pointer binds to the view, so each must come after what it uses.
    ManualScheduler scheduler;
    FixedCellView<> view { QSizeF(cellWidth, cellHeight), 1.0,
        QRect(0, 0, reportCols * static_cast<int>(cellWidth) + static_cast<int>(TerminalView::scrollerWidth),
            reportRows * static_cast<int>(cellHeight)),
        std::nullopt, nullptr, scheduler.timing() };
    LinkRecordingDelegate client;
    Pointer pointer { view };
};

TEST_F(MouseReports, BytesPerModeAndEncoding)
{
    ASSERT_EQ(view.getTerminal().cols(), reportCols);
    static constexpr Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    struct Case {
        const char* name;
        const char* modes;
        std::function<void(Pointer&)> act;
        std::string expected;
    };
    // Reported coordinates count from 1, and the default encoding adds 32 to every value: cell(2,
    // 1) gives 2 + 1 + 32 = 35 and 1 + 1 + 32 = 34. A left press is code 0, sent as 32, and a
    // release is code 3, sent as 35. Column 300 would need 333 and is sent as 255; in UTF-8 mode
    // column 100 becomes 133, the two bytes 0xC2 0x85.
    const Case cases[] = {
        { "normal tracking: press and release", "\x1b[?1000h", [](Pointer& p) { p.click(cell(2, 1)); },
            "\x1b[M" + bytes({ 32, 35, 34 }) + "\x1b[M" + bytes({ 35, 35, 34 }) },
        { "normal tracking adds Alt 8 and Ctrl 16", "\x1b[?1000h", [](Pointer& p) { p.click(cell(0, 0), ctrlAlt); },
            "\x1b[M" + bytes({ 56, 33, 33 }) + "\x1b[M" + bytes({ 59, 33, 33 }) },
        { "x10 mode: presses only, no modifiers", "\x1b[?9h", [](Pointer& p) { p.click(cell(2, 1), ctrlAlt); },
            "\x1b[M" + bytes({ 32, 35, 34 }) },
        { "normal tracking ignores drags", "\x1b[?1000h\x1b[?1006h",
            [](Pointer& p) {
                p.press(cell(1, 0));
                p.move(cell(5, 2));
                p.release(cell(5, 2));
            },
            "\x1b[<0;2;1M\x1b[<0;6;3m" },
        { "button-event tracking reports drags with the motion bit", "\x1b[?1002h\x1b[?1006h",
            [](Pointer& p) {
                // The drag's 48 is button 0 plus 32 for motion plus 16 for Ctrl; the press and the
                // release are sent without modifiers and stay 0.
                p.press(cell(1, 0));
                p.move(cell(4, 2), Qt::ControlModifier);
                p.release(cell(4, 2));
            },
            "\x1b[<0;2;1M\x1b[<48;5;3M\x1b[<0;5;3m" },
        { "button-event tracking ignores motion without a button", "\x1b[?1002h\x1b[?1006h",
            [](Pointer& p) { p.move(cell(3, 1)); }, "" },
        { "any-event tracking reports motion without a button", "\x1b[?1003h\x1b[?1006h",
            [](Pointer& p) { p.move(cell(3, 1), Qt::AltModifier); }, "\x1b[<43;4;2M" },
        { "urxvt encoding", "\x1b[?1000h\x1b[?1015h", [](Pointer& p) { p.click(cell(9, 4)); },
            "\x1b[32;10;5M\x1b[35;10;5M" },
        { "UTF-8 encoding past column 94", "\x1b[?1000h\x1b[?1005h", [](Pointer& p) { p.press(cell(100, 0)); },
            "\x1b[M" + bytes({ 32, 0xC2, 0x85, 33 }) },
        { "default encoding saturates at 255", "\x1b[?1000h", [](Pointer& p) { p.press(cell(300, 0)); },
            "\x1b[M" + bytes({ 32, 255, 33 }) },
        { "SGR-pixel encoding: pixels from the top-left corner", "\x1b[?1000h\x1b[?1016h",
            [](Pointer& p) { p.press(QPointF(21.5, 37.25)); }, "\x1b[<0;21;37M" },
        { "eight-bit controls", "\x1b G\x1b[?1000h\x1b[?1006h", [](Pointer& p) { p.press(cell(0, 0)); },
            "\x9b<0;1;1M" },
        { "a program that captures Shift gets Shift", "\x1b[?1000h\x1b[?1006h\x1b[>1s",
            [](Pointer& p) { p.click(cell(0, 0), Qt::ShiftModifier); }, "\x1b[<4;1;1M\x1b[<4;1;1m" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A reset keeps the encoding, so each case starts from the default one.
        view.getTerminal().fullReset();
        view.getTerminal().mouseProtocol = Terminal::MouseProtocolEncoding::x10;
        view.feed(c.modes);
        client.sent.clear();
        // Some cases press and never release. A new pointer starts with no button held, so that
        // state does not reach the next case's events.
        Pointer p(view);
        c.act(p);
        EXPECT_EQ(client.sent, c.expected);
        EXPECT_FALSE(view.selectionActive());
    }
}

TEST_F(MouseReports, PointerSelectsWhenReportingIsOffOrShiftIsNotCaptured)
{
    view.feed("hello world\x1b[?1002h");
    const auto dragAcross = [&](Qt::KeyboardModifiers modifiers) {
        client.sent.clear();
        view.clearSelection();
        // Both drags press the same cell, so without the pause the second press would count as
        // part of a click sequence.
        pointer.pause();
        pointer.press(cell(0, 0), modifiers);
        // The end column is exclusive: columns 0 to 4 are selected, which is "hello".
        pointer.move(cell(5, 0), modifiers);
        pointer.release(cell(5, 0), modifiers);
    };

    dragAcross(Qt::ShiftModifier);
    EXPECT_EQ(client.sent, "") << "Shift bypasses a program that did not ask for it";
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("hello"));
    EXPECT_FALSE(view.didSelectionDrag()) << "the unreported release ends the drag";

    view.setAllowMouseReporting(false);
    dragAcross({});
    EXPECT_EQ(client.sent, "");
    EXPECT_EQ(view.selectedText(), std::optional<std::string>("hello"));
}

TEST_F(MouseReports, ReportedRowsAreScreenRowsOnAScrolledBackScreen)
{
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "line\r\n";
    view.feed(lines + "\x1b[?1003h\x1b[?1006h");
    view.scrollUp(7);
    ASSERT_EQ(view.getTerminal().displayBuffer().yDisp(), view.getTerminal().displayBuffer().yBase() - 7);
    client.sent.clear();
    pointer.move(cell(0, 3));
    pointer.move(QPointF(4, -40));
    pointer.move(QPointF(4, reportRows * cellHeight + 100));
    // 35 is code 3 for no button plus 32 for motion. Rows count from the top of what is shown, so
    // row 3 is sent as 4 despite the scrolling; y = -40 is held at the first row and y = 180 at
    // the fifth.
    EXPECT_EQ(client.sent, "\x1b[<35;1;4M\x1b[<35;1;1M\x1b[<35;1;5M");

    // Above the top edge the buffer row is above the first row shown.
    const auto above = view.cellPosition(QPointF(4, -40));
    EXPECT_LT(above.row, view.getTerminal().displayBuffer().yDisp());
    EXPECT_EQ(view.cellPosition(QPointF(4, -1e9)).row, 0);
}

TEST_F(MouseReports, TrackingFollowsTheModeThatReportsAllMotion)
{
    EXPECT_FALSE(view.hasMouseTrackingArea());
    view.feed("\x1b[?1003h");
    EXPECT_TRUE(view.hasMouseTrackingArea());
    // Qt delivers moves without a button only to a widget with mouse tracking on, so mode 1003
    // depends on this flag. Mode 1000 then replaces 1003 without an explicit reset.
    EXPECT_TRUE(view.hasMouseTracking());
    view.feed("\x1b[?1000h");
    EXPECT_FALSE(view.hasMouseTrackingArea());
    EXPECT_FALSE(view.hasMouseTracking());
}

TEST_F(MouseReports, FocusReportsOnlyWhileTheProgramAsks)
{
    const auto focus = [&](bool in) {
        // Sent straight to the view, so the result does not depend on which window the platform
        // has active.
        QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(&view, &event);
    };
    focus(true);
    focus(false);
    EXPECT_EQ(client.sent, "");
    view.feed("\x1b[?1004h");
    focus(true);
    focus(false);
    EXPECT_EQ(client.sent, "\x1b[I\x1b[O");
}

} // namespace
} // namespace Marrowick
