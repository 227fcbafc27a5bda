// The scroll wheel and touchpad: deltas to whole lines, and what the lines do on the normal
// screen, on the alternate screen and for a program that takes the mouse; the scroller's knob.
#include "MouseTestSupport.h"

#include "Marrowick/View/TolvaMinimalScroller.h"

#include <QImage>
#include <QPalette>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::Pointer;
using Testing::RecordingViewDelegate;

// The expected lines and remainders below are worked out from this cell: 20 touchpad points over a
// 17 high cell are one line with 3 points left. Changing the height changes those numbers.
constexpr double wheelCellWidth = 8;
constexpr double wheelCellHeight = 17;
constexpr int wheelCols = 20;
constexpr int wheelRows = 5;

// The middle of a cell, so that rounding cannot land in a neighbour. Cell (2, 1) is at (20, 25.5);
// mouse reports count from one, so they name it as 3;2.
QPointF wheelCell(double col, double row)
{
    return QPointF((col + 0.5) * wheelCellWidth, (row + 0.5) * wheelCellHeight);
}

// An event to hand straight to scrollWheelDelta, which checks the arithmetic without scrolling or
// sending. Pixel deltas stand for a touchpad, angle deltas for a wheel.
QWheelEvent wheel(QPoint pixelDelta, QPoint angleDelta, Qt::ScrollPhase phase = Qt::NoScrollPhase,
    Qt::KeyboardModifiers modifiers = {})
{
    return QWheelEvent(wheelCell(0, 0), wheelCell(0, 0), pixelDelta, angleDelta, Qt::NoButton, modifiers, phase, false);
}

// 20 x 5 cells of 8 x 17.
class Wheel : public ::testing::Test {
protected:
    void SetUp() override { view.setTerminalDelegate(&client); }

    // Each line ends in a line break, so once the five rows are full every further line pushes one
    // row into the scrollback.
    void fillScrollback(int lines)
    {
        std::string text;
        for (int i = 0; i < lines; ++i)
            text += "line " + std::to_string(i) + "\r\n";
        view.feed(text);
    }
    // 120 angle units are one notch of an ordinary wheel, positive for up. Unlike the events from
    // wheel(), this one is delivered to the view, so the result shows in the display position or
    // in what the client receives.
    void notch(int angle, Qt::KeyboardModifiers modifiers = {}, QPointF at = wheelCell(2, 1))
    {
        pointer.wheel(at, QPoint(), QPoint(0, angle), modifiers);
    }
    // Equal to yBase() while the view shows the live screen, and smaller by the number of lines it
    // is scrolled back.
    std::int64_t yDisp() { return view.getTerminal().displayBuffer().yDisp(); }
    std::int64_t yBase() { return view.getTerminal().displayBuffer().yBase(); }

    // Declared before the view, whose timing holds a pointer to it: members are destroyed in
    // reverse order, so the scheduler outlives the view.
    ManualScheduler scheduler;
    // The scroller's width is added to the 20 x 8 points of text, so that the strip takes no
    // columns away.
    FixedCellView<> view { QSizeF(wheelCellWidth, wheelCellHeight), 1.0,
        QRect(0, 0, wheelCols * static_cast<int>(wheelCellWidth) + static_cast<int>(TerminalView::scrollerWidth),
            wheelRows * static_cast<int>(wheelCellHeight)),
        std::nullopt, nullptr, scheduler.timing() };
    RecordingViewDelegate client;
    Pointer pointer { view };
};

TEST_F(Wheel, DeltasBecomeWholeLines)
{
    struct Step {
        const char* what;
        QPoint pixel;
        QPoint angle;
        std::int64_t lines;
        double remainder;
    };
    // The steps run in order on one view and the remainder carries over: 10 + 10 = 17 + 3, then
    // the 3 is dropped when the direction turns and -2 is kept, then -2 - 36 = -38 = -2 x 17 - 4.
    // A wheel's angle takes another path: 12 / 120 x 3 is 0.3 of a line, raised to one.
    const Step steps[] = {
        { "a tenth of a notch still moves a line", {}, { 0, 12 }, 1, 0 },
        { "a notch down moves three lines", {}, { 0, -120 }, -3, 0 },
        { "touchpad points below a cell are kept", { 0, 10 }, {}, 0, 10 },
        { "and added to the next movement", { 0, 10 }, {}, 1, 3 },
        { "a change of direction starts afresh", { 0, -2 }, {}, 0, -2 },
        { "larger movements move several lines", { 0, -36 }, {}, -2, -4 },
        { "no vertical movement changes nothing", { 5, 0 }, {}, 0, -4 },
        { "line notches leave touchpad points alone", {}, { 0, 120 }, 3, -4 },
    };
    for (const Step& step : steps) {
        QWheelEvent event = wheel(step.pixel, step.angle);
        EXPECT_EQ(view.scrollWheelDelta(event), step.lines) << step.what;
        EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), step.remainder) << step.what;
    }

    // Tuning values below their floors count as the floors.
    view.setMouseScrollMultiplier(0);
    QWheelEvent notch = wheel({}, { 0, 120 });
    EXPECT_EQ(view.scrollWheelDelta(notch), 1);
    view.setTrackpadScrollMultiplier(2);
    // The multiplier scales the points before they are divided into lines, 9 x 2 = 18.
    QWheelEvent precise = wheel({ 0, 9 }, {});
    EXPECT_EQ(view.scrollWheelDelta(precise), 1) << "-4 is dropped, 18 is one line and 1 over";
    EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), 1);
}

TEST_F(Wheel, MomentumIsDampedOnlyOnTheAlternateScreen)
{
    // On the normal screen momentum counts in full: 20 = 17 + 3.
    QWheelEvent momentum = wheel({ 0, 20 }, {}, Qt::ScrollMomentum);
    EXPECT_EQ(view.scrollWheelDelta(momentum), 1);
    EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), 3);

    view.feed("\x1b[?1049h");
    // The 3 points left over from above must not leak into the new gesture, which would then stand
    // at 7.
    pointer.wheel(wheelCell(0, 0), { 0, 4 }, {}, {}, Qt::ScrollBegin);
    EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), 4) << "a new gesture starts from nothing";
    // Damping halves the movement here: 4 + 20 x 0.5 = 14, still short of a 17 high cell.
    QWheelEvent damped = wheel({ 0, 20 }, {}, Qt::ScrollMomentum);
    EXPECT_EQ(view.scrollWheelDelta(damped), 0);
    EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), 14);
    // A negative damping counts as zero, so the same event adds nothing and 14 stays. Used as
    // given, it would turn the movement round.
    view.setMomentumScrollDamping(-1);
    EXPECT_EQ(view.scrollWheelDelta(damped), 0);
    EXPECT_DOUBLE_EQ(view.scrollWheelAccumulator(), 14);
}

TEST_F(Wheel, NormalScreenScrollsTheScrollback)
{
    fillScrollback(30);
    const std::int64_t bottom = yBase();
    // Leaves room above the live screen, so that the first notch up is not cut short at the top.
    ASSERT_GT(bottom, 6);
    notch(120);
    EXPECT_EQ(yDisp(), bottom - 3);
    EXPECT_DOUBLE_EQ(view.scroller()->doubleValue(), view.scrollPosition());
    EXPECT_LT(view.scroller()->doubleValue(), 1.0);
    // Half a notch is 1.5 lines, which rounds to 2.
    notch(-60);
    EXPECT_EQ(yDisp(), bottom - 1);
    // Asks for three lines with one left to go.
    notch(-120);
    EXPECT_EQ(yDisp(), bottom) << "stops at the live screen";
    notch(-120);
    EXPECT_EQ(yDisp(), bottom);
    // The counter adds up the lines asked for, up or down, including those the bottom edge
    // swallowed.
    EXPECT_EQ(view.scrollWheelDiagnostics().linesScrolled, 3 + 2 + 3 + 3);
    EXPECT_EQ(client.sent, "");

    // One line below the top, so a notch of three lines has to stop at 0.
    view.scrollTo(1);
    notch(120);
    EXPECT_EQ(yDisp(), 0);
}

TEST_F(Wheel, AViewScrolledBackStaysOnItsLinesWhileOutputArrives)
{
    fillScrollback(30);
    const auto topLine = [&] { return Testing::screenRowText(view, 0); };
    struct Way {
        const char* name;
        std::function<void()> scrollBack;
    };
    // Each way must mark the view as scrolled by the user; that mark is what holds the text in
    // place when output arrives. Every round ends at the bottom again, so the next one starts from
    // the live screen.
    const Way ways[] = {
        { "the wheel", [&] { notch(120); } },
        { "the page key", [&] { view.pageUp(); } },
        { "the scroller", [&] { view.scrollToPosition(0.5); } },
    };
    for (const Way& way : ways) {
        way.scrollBack();
        ASSERT_LT(yDisp(), yBase()) << way.name;
        EXPECT_TRUE(view.userScrolling()) << way.name;
        // The text is compared and not yDisp(), since the reader cares about which lines stay in
        // sight.
        const std::string reading = topLine();
        fillScrollback(4);
        EXPECT_EQ(topLine(), reading) << way.name;

        // Back at the bottom, the view follows the output again.
        view.scrollTo(yBase());
        EXPECT_FALSE(view.userScrolling()) << way.name;
        fillScrollback(2);
        EXPECT_EQ(yDisp(), yBase()) << way.name;
    }

    // Typing ends the reading: the view goes back to the live screen and follows it.
    notch(120);
    client.sent.clear();
    view.send(std::string_view("x"));
    EXPECT_EQ(client.sent, "x");
    EXPECT_EQ(yDisp(), yBase());
    fillScrollback(2);
    EXPECT_EQ(yDisp(), yBase());
}

TEST_F(Wheel, AlternateScreenSendsCursorKeys)
{
    fillScrollback(30);
    view.feed("\x1b[?1049h");
    client.sent.clear();
    // The alternate screen has no scrollback to move through, so the three lines of a notch become
    // three cursor-up keys.
    notch(120);
    EXPECT_EQ(client.sent, "\x1b[A\x1b[A\x1b[A");
    // Application cursor mode changes the key's form from ESC [ to ESC O. The notch of -40 is 40 /
    // 120 x 3 = 1 line, which brings the count of keys to 3 + 1.
    view.feed("\x1b[?1h");
    client.sent.clear();
    notch(-40);
    EXPECT_EQ(client.sent, "\x1bOB");
    EXPECT_EQ(view.scrollWheelDiagnostics().arrowKeysSent, 4);
    EXPECT_EQ(view.scrollWheelDiagnostics().linesScrolled, 0);
}

TEST_F(Wheel, ProgramsThatTakeTheMouseGetWheelReports)
{
    fillScrollback(30);
    // Mode 1000 asks for button reports and 1006 for their decimal form.
    view.feed("\x1b[?1000h\x1b[?1006h");
    client.sent.clear();
    // A notch is one report, as from xterm: the three lines a notch scrolls are the scrollback's.
    notch(120);
    // Wheel down is button 65; Alt adds 8 and Control 16, giving 89.
    notch(-120, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(client.sent, "\x1b[<64;3;2M\x1b[<89;3;2M");
    EXPECT_EQ(view.scrollWheelDiagnostics().wheelReportsSent, 2);
    // A high-resolution wheel's parts of a notch add up to one; two notches at once are two.
    client.sent.clear();
    notch(40);
    notch(40);
    EXPECT_EQ(client.sent, "");
    notch(40);
    EXPECT_EQ(client.sent, "\x1b[<64;3;2M");
    notch(-240);
    EXPECT_EQ(client.sent, "\x1b[<64;3;2M\x1b[<65;3;2M\x1b[<65;3;2M");

    // X10 mode: no modifier bits.
    view.feed("\x1b[?1006l\x1b[?9h");
    client.sent.clear();
    notch(120, Qt::ControlModifier);
    // The older form sends each number plus 32 as one character: button 64, column 3 and row 2
    // become 96, 35 and 34. Control would have added 16 to the first.
    EXPECT_EQ(client.sent, std::string("\x1b[M") + char(96) + char(35) + char(34));

    // Shift passes the wheel to the scrollback unless the program captures Shift.
    const std::int64_t before = yDisp();
    client.sent.clear();
    // A third of a notch is one line of scrollback, while a report would have needed the full 120.
    notch(40, Qt::ShiftModifier);
    EXPECT_EQ(client.sent, "");
    EXPECT_EQ(yDisp(), before - 1);
    // The program asks to receive Shift itself, so the next notch is reported again.
    view.feed("\x1b[>1s");
    notch(120, Qt::ShiftModifier);
    EXPECT_EQ(client.sent, std::string("\x1b[M") + char(96) + char(35) + char(34));

    // The program's mouse mode is still set, but with reporting off the wheel goes to the
    // scrollback.
    view.setAllowMouseReporting(false);
    notch(40);
    EXPECT_EQ(yDisp(), before - 2);

    view.resetScrollWheelState();
    EXPECT_EQ(view.scrollWheelDiagnostics(),
        (TerminalView::ScrollWheelDiagnostics { 0, 0, 0, view.scrollWheelAccumulator() }));
}

TEST_F(Wheel, AnExtremeDeltaMovesAtMostAScreen)
{
    fillScrollback(30);
    view.feed("\x1b[?1049h");
    client.sent.clear();
    // Unlimited, this would be 50 million lines and as many key presses; the cap is the five rows
    // of the screen.
    pointer.wheel(wheelCell(2, 1), QPoint(), QPoint(0, 2'000'000'000));
    EXPECT_EQ(view.scrollWheelDiagnostics().arrowKeysSent, wheelRows);

    // The alternate screen is still on, yet a program that takes the mouse gets reports and not
    // cursor keys. This time the delta comes in as touchpad points, so that path is capped too.
    view.feed("\x1b[?1000h\x1b[?1006h");
    pointer.wheel(wheelCell(2, 1), QPoint(0, -2'000'000'000), QPoint());
    EXPECT_EQ(view.scrollWheelDiagnostics().wheelReportsSent, wheelRows);
}

TEST_F(Wheel, AKnobWithoutItsOwnColourTakesTheTerminalsForeground)
{
    // With nothing to scroll back to there would be no reason to show the scroller, and the test
    // needs it visible.
    fillScrollback(30);
    view.setNativeForegroundColor(QColor(250, 240, 10));
    TolvaMinimalScroller& scroller = *view.scroller();
    ASSERT_TRUE(scroller.isVisibleTo(&view));
    QImage image(scroller.size(), QImage::Format_ARGB32);
    image.fill(view.nativeBackgroundColor());
    scroller.render(&image);
    const QRectF knob = scroller.knobDrawRect();
    // The centre is clear of the smoothed edges, so the pixel is a plain blend: 250 x 0.55 = 137.5
    // and 240 x 0.55 = 132.
    const QColor middle = image.pixelColor(knob.center().toPoint());
    // The foreground at alpha 0.55 over the black background.
    EXPECT_NEAR(middle.red(), 250 * 0.55, 3);
    EXPECT_NEAR(middle.green(), 240 * 0.55, 3);
}

TEST(MinimalScroller, DrawsOnlyAPillShapedKnob)
{
    TolvaMinimalScroller scroller;
    scroller.resize(15, 200);
    scroller.setKnobProportion(0.5);
    scroller.setDoubleValue(1);
    const QRectF part = scroller.knobPartRect();
    // Half of 200 is a part 100 long, and the value 1 puts it at the bottom end.
    EXPECT_EQ(part, QRectF(0, 100, 15, 100));
    // The knob is 6 wide and 3 from the right edge, so it starts at x = 6; 2 are taken off at both
    // ends of the part.
    EXPECT_EQ(scroller.knobDrawRect(), QRectF(15 - 6 - 3, 102, 6, 96));

    scroller.setKnobColor(QColor(Qt::red));
    QImage image(scroller.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    scroller.render(&image);
    EXPECT_EQ(image.pixelColor(9, 150), QColor(Qt::red)) << "inside the knob";
    EXPECT_EQ(image.pixelColor(9, 50), QColor(Qt::white)) << "no track";
    EXPECT_EQ(image.pixelColor(2, 150), QColor(Qt::white)) << "the knob is thin";
    EXPECT_NE(image.pixelColor(6, 102), QColor(Qt::red)) << "rounded corners";

    // Without a colour of its own: the default colour at alpha 0.55.
    scroller.setDefaultKnobColor(QColor(0, 0, 200));
    scroller.setKnobColor(std::nullopt);
    // On a transparent image the pixel keeps the knob's own alpha, which a white ground would
    // hide.
    image.fill(Qt::transparent);
    scroller.render(&image);
    const QColor knob = image.pixelColor(9, 150);
    EXPECT_EQ(knob.red(), 0);
    EXPECT_EQ(knob.green(), 0);
    EXPECT_NEAR(knob.blue(), 200, 2);
    EXPECT_NEAR(knob.alphaF(), 0.55, 0.01);

    scroller.resize(4, 200);
    EXPECT_EQ(scroller.knobDrawRect().width(), 4) << "a narrow part gives a knob as wide as the part";
    // A part at most 3 high has nothing left after 2 are taken off at both ends.
    scroller.resize(15, 3);
    EXPECT_TRUE(scroller.knobDrawRect().isEmpty()) << "too short for the insets";
}

} // namespace
} // namespace Marrowick
