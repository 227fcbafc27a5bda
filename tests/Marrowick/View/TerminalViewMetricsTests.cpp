// Cell metrics and the passes that size the terminal from the view: set-up, frame change, live
// resize and font change.
#include "ViewTestSupport.h"

#include "Marrowick/View/CaretView.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Marrowick {
namespace {

using Testing::FixedCellView;
using Testing::ManualScheduler;
using Testing::RecordingViewDelegate;
using SizePair = std::pair<std::int64_t, std::int64_t>;

TEST(TerminalViewMetrics, CellSizeIsWholeDevicePixelsAndClamped)
{
    struct Case {
        TerminalView::FontMetrics metrics;
        double lineSpacing;
        double scale;
        QSizeF expected;
    };
    const TerminalView::FontMetrics sample { .ascent = 12, .descent = 3, .leading = 0.2, .advance = 7.8 };
    const Case cases[] = {
        // 15.2 x 1.5 = 22.8 -> 23 points, 46 pixels at 2x; 7.8 -> 15.6 -> 16 pixels = 8 points.
        { sample, 1.5, 2.0, { 8.0, 23.0 } },
        { sample, 1.0, 1.0, { 8.0, 16.0 } },
        // 1.25: 16 x 1.25 = 20 pixels; 7.8 x 1.25 = 9.75 -> 10 pixels = 8 points.
        { sample, 1.0, 1.25, { 8.0, 16.0 } },
        // 23 x 1.25 = 28.75 -> 29 pixels = 23.2 points.
        { sample, 1.5, 1.25, { 8.0, 23.2 } },
        // A half-pixel advance at 2x stays; at 1x it rounds up.
        { { .ascent = 10, .descent = 4, .leading = 0, .advance = 7.5 }, 1.0, 2.0, { 7.5, 14.0 } },
        { { .ascent = 10, .descent = 4, .leading = 0, .advance = 7.5 }, 1.0, 1.0, { 8.0, 14.0 } },
        // Huge spacing stops at 8192; zero spacing and a zero advance give one point.
        { sample, 1e6, 2.0, { 8.0, 8192.0 } },
        { sample, 0.0, 2.0, { 8.0, 1.0 } },
        { { .ascent = 0, .descent = 0, .leading = 0, .advance = 0 }, 1.0, 1.0, { 1.0, 1.0 } },
        { sample, std::numeric_limits<double>::quiet_NaN(), 1.0, { 8.0, 1.0 } },
        // A scale that is no number counts as 1.
        { sample, 1.0, 0.0, { 8.0, 16.0 } },
    };
    for (const auto& c : cases) {
        const QSizeF cell = TerminalView::computeCellDimension(c.metrics, c.lineSpacing, c.scale);
        EXPECT_DOUBLE_EQ(cell.width(), c.expected.width()) << "spacing " << c.lineSpacing << " scale " << c.scale;
        EXPECT_DOUBLE_EQ(cell.height(), c.expected.height()) << "spacing " << c.lineSpacing << " scale " << c.scale;
    }
}

// A view of the real font whose window has a fractional scale.
class ScaledView : public TerminalView {
public:
    explicit ScaledView(double scale) : scale_(scale) { setLineSpacing(1.0); }
    std::optional<double> windowScaleFactor() const override { return scale_; }

private:
    double scale_;
};

TEST(TerminalViewMetrics, ViewCellsLandOnDevicePixelsOfItsWindow)
{
    for (const double scale : { 1.0, 1.25, 1.5, 2.0 }) {
        ScaledView view(scale);
        const QSizeF cell = *view.cellDimension();
        const auto metrics = TerminalView::FontMetrics::of(view.fontSet().normal);
        EXPECT_GT(metrics.advance, 1.0);
        EXPECT_DOUBLE_EQ(cell.width() * scale, std::round(cell.width() * scale)) << scale;
        EXPECT_DOUBLE_EQ(cell.height() * scale, std::round(cell.height() * scale)) << scale;
        EXPECT_GE(cell.width(), metrics.advance);
        EXPECT_GE(cell.height(), metrics.ascent + metrics.descent);
    }
}

TEST(TerminalViewMetrics, DefaultFontIsJetBrainsMonoInPixelsWithDerivedStyles)
{
    TerminalView view;
    const auto& fonts = view.fontSet();
    EXPECT_EQ(fonts.normal.family(), QStringLiteral("JetBrains Mono"));
    EXPECT_EQ(fonts.normal.pixelSize(), 13);
    EXPECT_FALSE(fonts.normal.bold());
    EXPECT_TRUE(fonts.bold.bold() && !fonts.bold.italic());
    EXPECT_TRUE(fonts.italic.italic() && !fonts.italic.bold());
    EXPECT_TRUE(fonts.boldItalic.bold() && fonts.boldItalic.italic());
    EXPECT_EQ(fonts.bold.family(), fonts.normal.family());
}

TEST(TerminalViewMetrics, ThrottleSwitchIsOffOnlyForThreeExactValues)
{
    EXPECT_TRUE(TerminalView::throttleSwitchValue(nullptr));
    for (const char* on : { "", "1", "true", "False", "no", "00" })
        EXPECT_TRUE(TerminalView::throttleSwitchValue(on)) << on;
    for (const char* off : { "0", "false", "FALSE" })
        EXPECT_FALSE(TerminalView::throttleSwitchValue(off)) << off;
}

class TerminalViewSizing : public ::testing::Test {
protected:
    static constexpr double cellWidth = 7;
    static constexpr double cellHeight = 14;

    // A view of 80 x 24 cells of 7 x 14 inside a shown host, so resizes arrive at once.
    void SetUp() override
    {
        host.resize(1200, 800);
        view = new FixedCellView<>(QSizeF(cellWidth, cellHeight), 1.0,
            QRect(0, 0, 80 * 7 + static_cast<int>(TerminalView::scrollerWidth), 24 * 14), std::nullopt, &host,
            scheduler.timing());
        view->setTerminalDelegate(&client);
        host.show();
    }

    QSize sizeFor(int cols, int rows) const
    {
        return QSize(static_cast<int>(cols * cellWidth + TerminalView::scrollerWidth), static_cast<int>(rows * cellHeight));
    }

    ManualScheduler scheduler;
    QWidget host;
    FixedCellView<>* view = nullptr;
    RecordingViewDelegate client;
};

TEST_F(TerminalViewSizing, SetUpSizesTheTerminalFromTheFrame)
{
    EXPECT_EQ(view->getTerminal().cols(), 80);
    EXPECT_EQ(view->getTerminal().rows(), 24);
    EXPECT_DOUBLE_EQ(view->cellDimension()->width(), 7);
    // A zero frame leaves no width after the scroller: the smallest terminal.
    TerminalView zero(QRect(), std::nullopt, nullptr, scheduler.timing());
    EXPECT_EQ(zero.getTerminal().cols(), Terminal::MINIMUM_COLS);
    EXPECT_EQ(zero.getTerminal().rows(), Terminal::MINIMUM_ROWS);
    EXPECT_EQ(view->computeOptimalFrame(), QRect(QPoint(0, 0), sizeFor(80, 24)));
}

TEST_F(TerminalViewSizing, FrameChangeResizesTheTerminalAndTellsTheClient)
{
    view->resize(sizeFor(100, 30) + QSize(3, 5)); // leftovers smaller than a cell
    EXPECT_EQ(view->getTerminal().cols(), 100);
    EXPECT_EQ(view->getTerminal().rows(), 30);
    ASSERT_EQ(client.sizes.size(), 1u);
    EXPECT_EQ(client.sizes[0], (SizePair { 100, 30 }));

    // Same counts: nothing to tell.
    scheduler.advanceMs(200);
    view->resize(sizeFor(100, 30) + QSize(6, 13));
    EXPECT_EQ(client.sizes.size(), 1u);

    // Narrower than the scroller, or lower than a cell: the terminal stays.
    EXPECT_FALSE(view->resizeTerminalToFrame(QSize(10, 400)));
    EXPECT_FALSE(view->resizeTerminalToFrame(QSize(400, 13)));
    EXPECT_EQ(view->getTerminal().cols(), 100);
    EXPECT_EQ(client.sizes.size(), 1u);
}

TEST_F(TerminalViewSizing, LiveResizeReflowsAtMostEveryIntervalAndCatchesUpAtTheEnd)
{
    if (!TerminalView::liveResizeReflowThrottle())
        GTEST_SKIP() << "MARROWICK_LIVE_RESIZE_REFLOW_THROTTLE turns the throttle off in this environment";
    // Let the resizes of showing the view settle first.
    scheduler.advanceMs(1000);
    // The first resize of a burst applies at once.
    view->resize(sizeFor(90, 24));
    EXPECT_EQ(view->getTerminal().cols(), 90);
    EXPECT_FALSE(view->inLiveResize());

    // The next one, 10 ms later, continues a live resize: more than 0.15 s since the last reflow
    // inside it (none yet), so it reflows and starts the interval.
    scheduler.advanceMs(10);
    view->resize(sizeFor(91, 24));
    EXPECT_TRUE(view->inLiveResize());
    EXPECT_EQ(view->getTerminal().cols(), 91);

    // Within the interval: skipped.
    scheduler.advanceMs(50);
    view->resize(sizeFor(92, 24));
    scheduler.advanceMs(50);
    view->resize(sizeFor(93, 24));
    EXPECT_EQ(view->getTerminal().cols(), 91);

    // 0.15 s after the last allowed reflow, the next change reflows again.
    scheduler.advanceMs(60);
    view->resize(sizeFor(94, 24));
    EXPECT_EQ(view->getTerminal().cols(), 94);
    scheduler.advanceMs(10);
    view->resize(sizeFor(95, 24));
    EXPECT_EQ(view->getTerminal().cols(), 94);

    // Quiet for the settle time: the live resize ends and the final size applies.
    scheduler.advanceMs(TerminalView::liveResizeSettleSeconds * 1000 + 1);
    EXPECT_FALSE(view->inLiveResize());
    EXPECT_EQ(view->getTerminal().cols(), 95);
    EXPECT_EQ(client.sizes.back(), (SizePair { 95, 24 }));
}

TEST_F(TerminalViewSizing, FontChangeResizesWithoutResettingTheProgram)
{
    Terminal& terminal = view->getTerminal();
    // A full-screen program's state: alternate screen, no auto-wrap, hidden cursor, origin mode,
    // text on screen.
    terminal.activateAlternateBuffer(std::nullopt);
    view->feed("\x1b[?7l\x1b[?25l");
    terminal.originMode = true;
    view->feed("\x1b[3;5Hhello");
    client.sizes.clear();

    view->setCell(QSizeF(10, 16));
    EXPECT_EQ(terminal.cols(), 56); // (575 - 15) / 10
    EXPECT_EQ(terminal.rows(), 21); // 336 / 16
    ASSERT_EQ(client.sizes.size(), 1u);
    EXPECT_EQ(client.sizes[0], (SizePair { 56, 21 }));

    EXPECT_TRUE(terminal.isAlternateBufferActive());
    EXPECT_FALSE(terminal.wraparound);
    EXPECT_TRUE(terminal.cursorHidden);
    EXPECT_TRUE(terminal.originMode);
    EXPECT_EQ(Testing::screenRowText(*view, 2), "    hello");

    // The same counts again still tell the client (the cell size changed).
    view->setCell(QSizeF(10, 16));
    EXPECT_EQ(client.sizes.size(), 2u);
    // The caret follows the new cell size.
    EXPECT_EQ(view->caretView()->cellRect().size(), QSizeF(10, 16));
}

TEST_F(TerminalViewSizing, FontChangeUsesTheWidthLeftBesideTheScroller)
{
    // After a font change a frame change to the same size finds nothing to reflow.
    view->setCell(QSizeF(8, 16));
    const auto cols = view->getTerminal().cols();
    EXPECT_EQ(cols, 70); // (575 - 15) / 8
    EXPECT_FALSE(view->resizeTerminalToFrame(view->size()));
}

} // namespace
} // namespace Marrowick
