// The debug overlay: its numbers label, the dump of the line ring with its markers, and how it
// stays attached to its terminal view.
#include "ViewTestSupport.h"

#include "Marrowick/Core/Terminal.h"
#include "Marrowick/View/TerminalDebugView.h"

#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;

// 10 x 3 cells of 8 x 16.
class DebugView : public ::testing::Test {
protected:
    ManualScheduler scheduler;
    FixedCellView<> view { QSizeF(8, 16), 1.0, QRect(0, 0, 10 * 8 + static_cast<int>(TerminalView::scrollerWidth), 3 * 16),
        std::nullopt, nullptr, scheduler.timing() };
};

TEST_F(DebugView, TheLabelWaitsForTheFirstDisplayUpdate)
{
    ASSERT_EQ(view.getTerminal().cols(), 10);
    TerminalDebugView debug(QRect(0, 0, 600, 200), &view);
    EXPECT_EQ(view.debug(), &debug);
    EXPECT_EQ(debug.label()->text(), QStringLiteral("WAITING"));
    EXPECT_EQ(debug.label()->geometry(), QRect(0, 200 - 8 - 14, 600, 14));

    view.feed("abc\r\nde");
    EXPECT_EQ(debug.label()->text(), QStringLiteral("WAITING"));
    scheduler.advanceMs(20);
    const auto& lines = view.getTerminal().buffer().lines();
    EXPECT_EQ(debug.label()->text(),
        QStringLiteral("x: 2 y: 1 yDisp: 0 yBase: 0 clc: %1 startIndex: 0").arg(lines.allocatedSlots()));
}

// Scrolling redraws at once, outside the scheduled update: the overlay follows it.
TEST_F(DebugView, ADirectDisplayUpdateRefreshesTheLabel)
{
    TerminalDebugView debug(QRect(0, 0, 600, 200), &view);
    view.feed("1\r\n2\r\n3\r\n4\r\n5");
    scheduler.advanceMs(20);
    ASSERT_TRUE(debug.label()->text().contains(QStringLiteral("yDisp: 2 ")));
    view.scrollTo(0);
    EXPECT_TRUE(debug.label()->text().contains(QStringLiteral("yDisp: 0 "))) << debug.label()->text().toStdString();
}

TEST_F(DebugView, ANewScreenMarksOnlySlotZero)
{
    TerminalDebugView debug(QRect(0, 0, 600, 200), &view);
    view.feed("hi");
    ASSERT_GE(debug.slotCount(), 3);
    EXPECT_EQ(debug.slotText(0), QStringLiteral("[000:000]DBhi        [000]DBhi        "));
    for (std::int64_t slot = 1; slot < debug.slotCount(); ++slot) {
        const QString text = debug.slotText(slot);
        EXPECT_FALSE(text.contains(QLatin1Char('D')) || text.contains(QLatin1Char('B'))) << text.toStdString();
    }
}

TEST_F(DebugView, AFullRingShowsEachSlotAndTheSlotItMapsTo)
{
    // Two lines of scrollback: the ring holds five lines, and six arrive.
    view.changeScrollback(2);
    view.feed("L1\r\nL2\r\nL3\r\nL4\r\nL5\r\nL6");
    TerminalDebugView debug(QRect(0, 0, 600, 200), &view);
    const Buffer& buffer = view.getTerminal().buffer();
    ASSERT_EQ(buffer.lines().count(), 5);
    ASSERT_EQ(buffer.lines().allocatedSlots(), 5);
    ASSERT_EQ(buffer.lines().startIndex(), 1);
    ASSERT_EQ(buffer.yBase(), 2);

    // Slot o stores line (o - 1) mod 5 and maps to line (o + 1) mod 5; lines 0 to 4 are L2 to L6.
    const QString expected[] = {
        QStringLiteral("[000:001]  L6        [000]  L3        "),
        QStringLiteral("[001:002]  L2        [001]  L4        "),
        QStringLiteral("[002:003]DBL3        [002]DBL5        "),
        QStringLiteral("[003:004]  L4        [003]  L6        "),
        QStringLiteral("[004:000]  L5        [004]  L2        "),
    };
    ASSERT_EQ(debug.slotCount(), 5);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_EQ(debug.slotText(slot), expected[slot]);
    debug.refresh();
    EXPECT_EQ(debug.label()->text(), QStringLiteral("x: 2 y: 2 yDisp: 2 yBase: 2 clc: 5 startIndex: 1"));

    // Black text on white.
    const QImage image = debug.grab().toImage();
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), QColor(Qt::white));
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 128 ? 1 : 0;
    EXPECT_GT(dark, 0);
}

// The view may be handed another terminal, which frees the one it had: the dump follows the
// terminal the view holds now.
TEST_F(DebugView, AReplacedTerminalIsNeverReadAfterItIsGone)
{
    TerminalDebugView debug(QRect(0, 0, 600, 200), &view);
    TerminalOptions options;
    options.cols = 12;
    options.rows = 4;
    view.setTerminal(std::make_unique<Terminal>(&view, options));
    view.getTerminal().feed("abcd\r\nxy");
    debug.refresh();
    EXPECT_EQ(debug.label()->text(),
        QStringLiteral("x: 2 y: 1 yDisp: 0 yBase: 0 clc: %1 startIndex: 0")
            .arg(view.getTerminal().buffer().lines().allocatedSlots()));
    EXPECT_EQ(debug.slotText(1), QStringLiteral("[001:001]  xy          [001]  xy          "));

    view.setTerminal(nullptr);
    debug.refresh();
    EXPECT_EQ(debug.slotCount(), 0);
    EXPECT_EQ(debug.slotText(0), QString());
    EXPECT_FALSE(debug.grab().isNull());
}

TEST(DebugViewLifetime, EitherSideMayGoFirst)
{
    ManualScheduler scheduler;
    auto view = std::make_unique<TerminalView>(QRect(0, 0, 300, 100), std::nullopt, nullptr, scheduler.timing());
    {
        TerminalDebugView debug(QRect(0, 0, 300, 100), view.get());
        ASSERT_EQ(view->debug(), &debug);
    }
    EXPECT_EQ(view->debug(), nullptr);
    view->feed("x");
    scheduler.advanceMs(20); // a display update with no debug view attached

    TerminalDebugView debug(QRect(0, 0, 300, 100), view.get());
    view.reset();
    debug.refresh();
    EXPECT_EQ(debug.slotCount(), 0);
    EXPECT_EQ(debug.slotText(0), QString());
    EXPECT_FALSE(debug.grab().isNull());
}

} // namespace
} // namespace Marrowick
