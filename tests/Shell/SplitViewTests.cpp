// The split view: the initial ratio once laid out, with its retries; clamping; what drags and
// resizes write and report with and without a binding; following a bound ratio; a new axis; and
// the surface divider's colour.
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellSplitView.h"
#include "ShellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;
using SplitAxis = ShellSplitView::Axis;

class SplitViewTest : public ::testing::Test {
protected:
    // A view 401 long along its axis (400 beside the divider) unless said otherwise.
    std::unique_ptr<ShellSplitView> make(ShellSplitView::Configuration configuration, QSize size = { 401, 300 })
    {
        auto view = std::make_unique<ShellSplitView>(std::move(configuration), new QWidget, new QWidget);
        view->resize(size);
        view->show();
        return view;
    }

    ShellSplitView::RatioBinding binding()
    {
        return { [this] { return bound; }, [this](double value) { writes.push_back(value); bound = value; } };
    }
    std::function<void(double)> recorder()
    {
        return [this](double ratio) { reports.push_back(ratio); };
    }

    // Drags the divider by `delta` points along the axis and lets the release settle.
    static void drag(ShellSplitView& view, int delta)
    {
        QSplitterHandle* handle = view.handle(1);
        const bool horizontal = view.orientation() == Qt::Horizontal;
        const QPoint grip = horizontal ? QPoint(handle->contentsRect().left(), 10) : QPoint(10, handle->contentsRect().top());
        const QPoint to = grip + (horizontal ? QPoint(delta, 0) : QPoint(0, delta));
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, to);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->mapFromGlobal(view.handle(1)->mapToGlobal(to)));
        processEventsUntil([&] { return !view.isUserInteractingWithDivider(); });
    }

    double bound = 0.5;
    std::vector<double> writes;
    std::vector<double> reports;
};

TEST_F(SplitViewTest, TheInitialRatioWaitsForASizeAndIsClampedWithoutCorrectingTheBinding)
{
    // Not shown yet: applied once it is, no retry counted for the turns in between.
    auto view = std::make_unique<ShellSplitView>(ShellSplitView::Configuration { SplitAxis::horizontal, 0, 0, 0.05, std::nullopt, recorder() },
        new QWidget, new QWidget);
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(view->didApplyInitial());
    view->resize(401, 200);
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));
    EXPECT_EQ(view->initialApplyRetryCount(), 0);
    EXPECT_NEAR(view->currentRatio(), 0.15, 0.003);
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back(), 0.15, 0.003) << "reported without a binding";

    bound = 0.95;
    auto boundView = make({ SplitAxis::vertical, 0, 0, 0.5, binding(), recorder() }, { 300, 401 });
    reports.clear();
    ASSERT_TRUE(processEventsUntil([&] { return boundView->didApplyInitial(); }));
    EXPECT_NEAR(boundView->currentRatio(), 0.85, 0.003);
    EXPECT_EQ(bound, 0.95) << "the bound value is not corrected";
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(reports.empty()) << "recorded, not reported, with a binding";
    ASSERT_TRUE(boundView->lastNotifiedRatio());
    EXPECT_NEAR(*boundView->lastNotifiedRatio(), 0.85, 0.003);
}

TEST_F(SplitViewTest, UnreachableMinimumsAreRetriedEightTimesThenAccepted)
{
    // 400 beside the divider, 300 for the leading pane at least: 0.5 cannot be had.
    auto view = make({ SplitAxis::horizontal, 300, 50, 0.5, std::nullopt, recorder() });
    std::vector<int> retries;
    for (int turn = 0; turn < 30 && !view->didApplyInitial(); ++turn) {
        // One turn at a time: each retry is posted for the turn after.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        retries.push_back(view->initialApplyRetryCount());
    }
    ASSERT_TRUE(view->didApplyInitial());
    EXPECT_EQ(*std::max_element(retries.begin(), retries.end()), 8);
    EXPECT_EQ(view->initialApplyRetryCount(), 0);
    EXPECT_NEAR(view->currentRatio(), 0.75, 0.003);
    ASSERT_FALSE(reports.empty());
    EXPECT_NEAR(reports.back(), 0.75, 0.003) << "the reachable position is accepted and reported";
}

TEST_F(SplitViewTest, WithABindingOnlyTheUsersDragsWriteAndReport)
{
    auto view = make({ SplitAxis::horizontal, 0, 0, 0.5, binding(), recorder() });
    ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));

    // A window resize: neither written nor reported; the last ratio follows.
    view->resize(601, 300);
    QCoreApplication::processEvents();
    EXPECT_TRUE(writes.empty());
    EXPECT_TRUE(reports.empty());
    ASSERT_TRUE(view->lastNotifiedRatio());
    EXPECT_NEAR(*view->lastNotifiedRatio(), view->currentRatio(), 1e-9);

    const double before = view->currentRatio();
    drag(*view, 60);
    ASSERT_FALSE(writes.empty());
    EXPECT_NEAR(writes.back(), before + 0.1, 0.003);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports.back(), writes.back(), 1e-9);

    // A drag to the far end writes the clamped ratio.
    drag(*view, 590);
    EXPECT_NEAR(writes.back(), 0.85, 1e-9);
    EXPECT_NEAR(reports.back(), 0.85, 1e-9);

    // A drag of one point (under 0.005 of the length) writes but reports nothing new.
    const std::size_t reported = reports.size();
    drag(*view, -1);
    EXPECT_EQ(reports.size(), reported);
}

TEST_F(SplitViewTest, WithoutABindingEveryResizeReportsBeyondTheDamping)
{
    auto view = make({ SplitAxis::horizontal, 100, 0, 0.5, std::nullopt, recorder() });
    ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));
    reports.clear();
    // The leading minimum is kept on a drag, and the ratio of the result is reported.
    drag(*view, -180);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports.back(), 0.25, 0.003);
    // Panes resized by anything else report too.
    view->setSizes({ 300, 100 });
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_NEAR(reports.back(), 0.75, 0.003);
    view->setSizes({ 301, 99 });
    EXPECT_EQ(reports.size(), 2u) << "within 0.005 of the last report";
}

TEST_F(SplitViewTest, ABoundValueMovesTheDividerOnlyBeyondTheToleranceAndReportsNothing)
{
    auto view = make({ SplitAxis::horizontal, 0, 0, 0.5, binding(), recorder() });
    ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));
    const auto configuration = view->configuration();

    bound = 0.503;
    view->configure(configuration);
    EXPECT_NEAR(view->currentRatio(), 0.5, 0.001);

    bound = 0.6;
    view->configure(configuration);
    EXPECT_NEAR(view->currentRatio(), 0.6, 0.003);
    EXPECT_EQ(view->lastNotifiedRatio(), 0.6);
    EXPECT_TRUE(reports.empty());
    EXPECT_TRUE(writes.empty());

    // A new axis re-applies the ratio from scratch in the new direction.
    auto vertical = configuration;
    vertical.axis = SplitAxis::vertical;
    view->resize(300, 401);
    view->configure(vertical);
    EXPECT_EQ(view->orientation(), Qt::Vertical);
    ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));
    EXPECT_NEAR(view->currentRatio(), 0.6, 0.003);
}

TEST_F(SplitViewTest, TheDividerIsOneLineInTheDividerColourAndSurfaceDividersMatchIt)
{
    for (const auto& [scheme, backdropColour, line] : { std::tuple(ColorScheme::light, QColor(Qt::white), over(Qt::black, 0.10, Qt::white)),
             std::tuple(ColorScheme::dark, QColor(Qt::black), over(Qt::white, 0.16, Qt::black)) }) {
        Backdrop backdrop(backdropColour);
        backdrop.resize(201, 50);
        ShellEnvironment::setColorScheme(&backdrop, scheme);
        auto* view = new ShellSplitView({ SplitAxis::horizontal, 0, 0, 0.5 }, new QWidget, new QWidget, &backdrop);
        view->setGeometry(backdrop.rect());
        backdrop.show();
        ASSERT_TRUE(processEventsUntil([&] { return view->didApplyInitial(); }));
        const int x = static_cast<int>(view->sizes().value(0));
        const QImage image = snapshot(backdrop);
        EXPECT_TRUE(near(image.pixelColor(x, 25), line, 1)) << describe(image.pixelColor(x, 25));
        EXPECT_EQ(image.pixelColor(x - 1, 25), backdropColour);
        EXPECT_EQ(image.pixelColor(x + 1, 25), backdropColour);

        ShellSurfaceDivider divider(ShellSurfaceDivider::Axis::vertical, &backdrop);
        EXPECT_EQ(divider.color(), dividerColor(ShellAppearance::translucent(), scheme));
        EXPECT_EQ(divider.sizeHint().width() <= 1 || divider.maximumWidth() == 1, true);
    }
}

} // namespace
} // namespace Shell
