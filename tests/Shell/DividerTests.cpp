// The panel resize divider: displacement signs and origin, the end signal, and its hairline.
#include "Shell/ShellEnvironment.h"
#include "Shell/ShellPanelResizeDivider.h"
#include "ShellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;
using DividerAxis = ShellPanelResizeDivider::Axis;

struct DragCase {
    DividerAxis axis;
    QPoint press;
    std::vector<QPoint> moves;
    std::vector<double> reported;
};

TEST(PanelResizeDivider, ReportsTheDisplacementSinceThePressRightwardAndUpward)
{
    const std::vector<DragCase> cases = {
        // Left 40, then 50 back right: each report is from the press, not an increment.
        { DividerAxis::vertical, { 3, 50 }, { { -37, 50 }, { 13, 50 } }, { -40, 10 } },
        // Up 30 reports +30, down 30 reports -30 (Qt's y grows downward).
        { DividerAxis::horizontal, { 50, 3 }, { { 50, -27 } }, { 30 } },
        { DividerAxis::horizontal, { 50, 3 }, { { 50, 33 } }, { -30 } },
        // Movement across the strip's own axis reports nothing of it.
        { DividerAxis::vertical, { 3, 10 }, { { 3, 90 } }, { 0 } },
        // A click without movement: no drag, one end.
        { DividerAxis::vertical, { 3, 50 }, {}, {} },
    };
    for (const DragCase& c : cases) {
        std::vector<double> reported;
        int ends = 0;
        ShellPanelResizeDivider divider(c.axis, true, [&](double d) { reported.push_back(d); }, [&] { ++ends; });
        divider.resize(c.axis == DividerAxis::vertical ? QSize(6, 100) : QSize(100, 6));
        divider.show();
        QTest::mousePress(&divider, Qt::LeftButton, {}, c.press);
        for (const QPoint& move : c.moves)
            QTest::mouseMove(&divider, move);
        QTest::mouseRelease(&divider, Qt::LeftButton, {}, c.moves.empty() ? c.press : c.moves.back());
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(ends, 1);

        // A drag whose press happened elsewhere is ignored.
        reported.clear();
        QTest::mouseMove(&divider, QPoint(2, 2));
        EXPECT_TRUE(reported.empty());
    }
}

TEST(PanelResizeDivider, DrawsOneCrispPointInTheDividerColourOfItsScheme)
{
    struct Case {
        ColorScheme scheme;
        QColor backdrop;
        bool showsLine;
        QColor line;
    };
    const std::vector<Case> cases = {
        { ColorScheme::light, Qt::white, true, over(Qt::black, 0.10, Qt::white) },
        { ColorScheme::dark, Qt::black, true, over(Qt::white, 0.16, Qt::black) },
        { ColorScheme::dark, Qt::black, false, Qt::black },
    };
    for (const Case& c : cases) {
        Backdrop backdrop(c.backdrop);
        backdrop.resize(6, 20);
        ShellEnvironment::setColorScheme(&backdrop, c.scheme);
        ShellPanelResizeDivider divider(DividerAxis::vertical, c.showsLine, {}, {}, &backdrop);
        divider.setGeometry(0, 0, 6, 20);
        const QImage image = snapshot(backdrop);
        for (int x = 0; x < 6; ++x) {
            const QColor expected = x == 3 ? c.line : c.backdrop;
            EXPECT_TRUE(near(image.pixelColor(x, 10), expected, 1))
                << "x " << x << ": " << describe(image.pixelColor(x, 10)) << " expected " << describe(expected);
        }
    }

    ShellPanelResizeDivider horizontal(DividerAxis::horizontal);
    EXPECT_EQ(horizontal.cursor().shape(), Qt::SplitVCursor);
    horizontal.setAxis(DividerAxis::vertical);
    EXPECT_EQ(horizontal.cursor().shape(), Qt::SplitHCursor);
}

} // namespace
} // namespace Shell
