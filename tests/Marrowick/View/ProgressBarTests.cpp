// The progress bar: what each reported state shows, its animations and geometry, and the bar a
// terminal view keeps along its top edge.
#include "ViewTestSupport.h"

#include "Marrowick/View/TerminalProgressBarView.h"

#include <QPalette>
#include <QVariantAnimation>

#include <gtest/gtest.h>

namespace Marrowick {
namespace {

using State = ProgressReport::State;

constexpr int barWidth = 400;
constexpr int barHeight = 2;

class ProgressBar : public ::testing::Test {
protected:
    ProgressBar() { bar.setGeometry(0, 0, barWidth, barHeight); }

    // Runs a pending fill to its end, as the animation timer would.
    void finishFill()
    {
        if (QVariantAnimation* fill = bar.determinateAnimation())
            fill->setCurrentTime(fill->duration());
    }

    QColor accent() const { return bar.palette().color(QPalette::Highlight); }

    TerminalProgressBarView bar;
};

TEST_F(ProgressBar, EachStateShowsItsBarColourAndTrack)
{
    struct Case {
        State state;
        std::optional<std::uint8_t> progress;
        bool hidden;
        QColor colour; // invalid: the accent colour
        double width;
        bool track;
    };
    const QColor red = TerminalProgressBarView::errorColor;
    const QColor orange = TerminalProgressBarView::pausedColor;
    const Case cases[] = {
        { State::set, 0, false, {}, 0, false },
        { State::set, 100, false, {}, barWidth, false },
        { State::set, 40, false, {}, 160, false },
        { State::pause, 40, false, orange, 160, false },
        { State::error, 75, false, red, 300, false },
        // Without a value: the sliding segment, a quarter of the width, over the track.
        { State::error, std::nullopt, false, red, 100, true },
        { State::indeterminate, std::nullopt, false, {}, 100, true },
        { State::set, std::nullopt, false, {}, 100, true },
        { State::remove, std::nullopt, true, {}, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.state) << " " << (c.progress ? *c.progress : -1));
        bar.showState(State::remove, std::nullopt);
        bar.showState(c.state, c.progress);
        finishFill();
        EXPECT_EQ(bar.isHidden(), c.hidden);
        EXPECT_EQ(bar.state(), c.state);
        EXPECT_EQ(bar.progress(), c.progress);
        if (c.hidden) {
            EXPECT_EQ(bar.indeterminateAnimation(), nullptr);
            continue;
        }
        const QColor colour = c.colour.isValid() ? c.colour : accent();
        EXPECT_EQ(bar.barColor(), colour);
        EXPECT_DOUBLE_EQ(bar.barRect().width(), c.width);
        EXPECT_DOUBLE_EQ(bar.barRect().height(), barHeight);
        EXPECT_EQ(bar.trackVisible(), c.track);
        EXPECT_EQ(bar.indeterminateAnimation() != nullptr, c.track);
        if (c.track) {
            EXPECT_EQ(bar.trackRect(), QRectF(0, 0, barWidth, barHeight));
            EXPECT_EQ(bar.trackColor().rgb(), colour.rgb());
            EXPECT_NEAR(bar.trackColor().alphaF(), 0.3, 0.01);
        }
    }
}

TEST_F(ProgressBar, ValueChangesAnimateTheFilledWidthButResizesDoNot)
{
    bar.showState(State::set, 20);
    finishFill();
    ASSERT_DOUBLE_EQ(bar.barRect().width(), 80);

    bar.showState(State::set, 60);
    QVariantAnimation* fill = bar.determinateAnimation();
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->duration(), 200);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 80) << "the change starts where the bar was";
    fill->setCurrentTime(100);
    // Ease in, ease out is symmetric: half the time, half the way.
    EXPECT_NEAR(bar.barRect().width(), 160, 0.5);
    fill->setCurrentTime(50);
    // A quarter of the time covers about an eighth of the way (a linear fill would cover a quarter).
    EXPECT_NEAR(bar.barRect().width(), 80 + 160 * 0.129, 1.0);
    fill->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 240);

    bar.resize(200, barHeight);
    EXPECT_EQ(bar.determinateAnimation(), nullptr);
    EXPECT_DOUBLE_EQ(bar.barRect().width(), 120);
}

TEST_F(ProgressBar, TheSegmentSlidesAcrossAndBackForEver)
{
    bar.showState(State::indeterminate, std::nullopt);
    QVariantAnimation* slide = bar.indeterminateAnimation();
    ASSERT_NE(slide, nullptr);
    EXPECT_EQ(slide->objectName(), QString::fromLatin1(TerminalProgressBarView::indeterminateAnimationKey));
    EXPECT_EQ(slide->loopCount(), -1);
    EXPECT_EQ(slide->state(), QAbstractAnimation::Running);

    // Segment 100 wide: its centre runs from 50 to 350 in 1.2 s, then back.
    struct Point {
        int ms;
        double left;
    };
    for (const Point& p : { Point { 0, 0 }, Point { 600, 150 }, Point { 1200, 300 }, Point { 1800, 150 },
             Point { 2400 + 1200, 300 }, Point { 10 * 2400, 0 } }) {
        slide->setCurrentTime(p.ms);
        EXPECT_NEAR(bar.barRect().left(), p.left, 0.5) << p.ms << " ms";
        EXPECT_DOUBLE_EQ(bar.barRect().width(), 100);
    }

    // A value ends the slide: the track goes and the bar grows from the left edge.
    slide->setCurrentTime(600);
    bar.showState(State::set, 50);
    EXPECT_EQ(bar.indeterminateAnimation(), nullptr);
    EXPECT_FALSE(bar.trackVisible());
    finishFill();
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 200, barHeight));
}

TEST_F(ProgressBar, ALayoutRestartsTheSlideFromTheLeftAndAZeroWidthBarDoesNotSlide)
{
    bar.showState(State::error, std::nullopt);
    bar.indeterminateAnimation()->setCurrentTime(1200);
    ASSERT_NEAR(bar.barRect().left(), 300, 0.5);
    bar.resize(800, barHeight);
    ASSERT_NE(bar.indeterminateAnimation(), nullptr);
    EXPECT_EQ(bar.barRect(), QRectF(0, 0, 200, barHeight));
    EXPECT_EQ(bar.trackRect(), QRectF(0, 0, 800, barHeight));
    bar.indeterminateAnimation()->setCurrentTime(1200);
    EXPECT_NEAR(bar.barRect().left(), 600, 0.5);

    bar.resize(0, barHeight);
    EXPECT_EQ(bar.indeterminateAnimation(), nullptr);
    EXPECT_EQ(bar.barRect().width(), 0);

    bar.showState(State::remove, std::nullopt);
    bar.resize(300, barHeight);
    EXPECT_TRUE(bar.isHidden());
    EXPECT_EQ(bar.indeterminateAnimation(), nullptr) << "a hidden bar does not lay out";
}

TEST(TerminalViewProgressBar, ProgramReportsShowAlongTheTopEdgeWithoutTakingClicks)
{
    Testing::ManualScheduler scheduler;
    TerminalView view(QRect(0, 0, 600, 300), std::nullopt, nullptr, scheduler.timing());
    view.show();
    TerminalProgressBarView* bar = view.progressBarView();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 600, 2));

    view.feed("\x1b]9;4;1;40\x1b\\");
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->state(), State::set);
    EXPECT_EQ(bar->progress(), std::optional<std::uint8_t>(40));
    // Clicks on it reach the terminal.
    EXPECT_EQ(view.childAt(300, 1), nullptr);

    view.resize(800, 300);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 800, 2));
    EXPECT_DOUBLE_EQ(bar->barRect().width(), 320);

    view.feed("\x1b]9;4;3\x1b\\");
    EXPECT_NE(bar->indeterminateAnimation(), nullptr);
    view.feed("\x1b]9;4;0\x1b\\");
    EXPECT_TRUE(bar->isHidden());

    // A report that is not refreshed goes away by itself.
    view.feed("\x1b]9;4;2;10\x1b\\");
    ASSERT_FALSE(bar->isHidden());
    scheduler.advanceMs(15'000);
    EXPECT_TRUE(bar->isHidden());
}

} // namespace
} // namespace Marrowick
