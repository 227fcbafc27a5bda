// The three columns: widths for a window, the rail rule, and drags that commit once at the release.
#include "Kavrello/Window/KavrelloShellSplit.h"
#include "Shell/ShellPanelResizeDivider.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using ShellDomain::ShellLayoutState;
using ShellDomain::ShellSidePanelState;
using Widths = KavrelloShellSplit::ColumnWidths;
using ::testing::DoubleNear;
using ::testing::ElementsAre;

// Fractions of the window width carry rounding in their last bits.
::testing::AssertionResult sameWidths(const Widths& actual, const Widths& expected)
{
    const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
    if (actual.compact == expected.compact && near(actual.left, expected.left) && near(actual.right, expected.right)
        && near(actual.centre, expected.centre))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "compact " << actual.compact << ", left " << actual.left << ", right " << actual.right
                                         << ", centre " << actual.centre;
}

// A hidden panel still carries its stored width, which lets a case show that the width is ignored
// while the panel is hidden.
ShellLayoutState layout(bool leftVisible, double left, bool rightVisible, double right)
{
    ShellLayoutState state;
    state.leftPanel = ShellSidePanelState(leftVisible, left);
    state.rightPanel = ShellSidePanelState(rightVisible, right);
    return state;
}

TEST(KavrelloShellSplit, ColumnWidthsFitTheSidePanelsAndTheWindow)
{
    struct Case {
        const char* name;
        double width;
        ShellLayoutState layout;
        bool alwaysCompact;
        Widths expected;
    };
    // Expected values run compact, left, right, centre, and the centre is what remains: 1400 - 260
    // - 300 = 840. At 1000 the right column gets 0.28 of the width, 280 instead of its stored 300.
    // At 400 the rail leaves 348, split into 174 and 174.
    const Case cases[] = {
        { "both panels at their widths", 1400, layout(true, 260, true, 300), false, { false, 260, 300, 840 } },
        { "left hidden: the right is fitted without it", 1000, layout(false, 260, true, 300), false, { false, 0, 280, 720 } },
        { "always compact: a 52 rail, the right fitted against it", 1400, layout(true, 260, true, 300), true, { true, 52, 300, 1048 } },
        { "the left fitted to 0.28 of a narrow window", 800, layout(true, 260, false, 260), false, { false, 224, 0, 576 } },
        { "too narrow for both: the left turns into the rail", 700, layout(true, 260, true, 260), false, { true, 52, 220, 428 } },
        { "the rail and the right column leave a narrow window less than 420", 600, layout(true, 260, true, 300), false,
            { true, 52, 220, 328 } },
        { "very narrow: the centre keeps half of what the rail leaves", 400, layout(true, 260, true, 300), false,
            { true, 52, 174, 174 } },
        { "nothing shown", 900, layout(false, 260, false, 260), false, { false, 0, 0, 900 } },
    };
    for (const Case& c : cases)
        EXPECT_TRUE(sameWidths(KavrelloShellSplit::columnWidths(c.width, c.layout, c.alwaysCompact, {}), c.expected)) << c.name;

    // Only the left draft is set, so the stored 260 gives way to 300 and the centre shrinks to
    // 1400 - 300 - 300 = 800.
    KavrelloShellSplit::DragState drag;
    drag.draftLeftWidth = 300;
    EXPECT_TRUE(sameWidths(KavrelloShellSplit::columnWidths(1400, layout(true, 260, true, 300), false, drag), { false, 300, 300, 800 }))
        << "a draft shows while the right stays fitted to the stored left";
    // The left draft is cleared so that only the right one acts. Beside the rail the centre is
    // 1400 - 52 - 250 = 1098.
    drag.draftLeftWidth.reset();
    drag.draftRightWidth = 250;
    EXPECT_TRUE(sameWidths(KavrelloShellSplit::columnWidths(1400, layout(true, 260, true, 300), true, drag), { true, 52, 250, 1098 }));
}

// A split of 1400 by 800 whose commits are only recorded. Nothing feeds them back into the layout,
// so the stored widths stay 260 and 300 through every drag. The callbacks capture this, so a
// fixture has to stay where it was built.
struct SplitFixture {
    SplitFixture()
        : split(new QWidget(), new QWidget(), new QWidget(), new QWidget())
    {
        split.resize(1400, 800);
        split.setLayoutState(layout(true, 260, true, 300), false);
        split.onResizeLeft = [this](double width) { left.push_back(width); };
        split.onResizeRight = [this](double width) { right.push_back(width); };
    }
    KavrelloShellSplit split;
    std::vector<double> left;
    std::vector<double> right;
};

TEST(KavrelloShellSplit, ADragCommitsItsClampedWidthOnceAtTheRelease)
{
    SplitFixture fixture;
    // Each divider starts 3 pixels before the edge it moves: 260 - 3 = 257 on the left, and 1097
    // for the right column that begins at 1100.
    EXPECT_EQ(fixture.split.leftDivider()->geometry().x(), 257);
    EXPECT_EQ(fixture.split.rightDivider()->geometry().x(), 1400 - 300 - 3);

    // Both drags ask for far more than is allowed: 260 + 500 is already past 392, which is 0.28 of
    // 1400.
    fixture.split.dragLeftDivider(500);
    fixture.split.dragLeftDivider(1000);
    EXPECT_EQ(fixture.split.leftFull()->width(), 392) << "the draft never passes what the layout allows";
    EXPECT_TRUE(fixture.left.empty()) << "nothing is committed while dragging";
    fixture.split.endDrag();
    EXPECT_THAT(fixture.left, ElementsAre(DoubleNear(392, 1e-9)));
    EXPECT_TRUE(fixture.right.empty());
    // The release also clears the draft; a draft left behind would go on overriding the stored
    // width.
    EXPECT_EQ(fixture.split.dragState(), KavrelloShellSplit::DragState {});

    // The owner did not apply it: the next drag starts from what is shown again.
    fixture.split.dragLeftDivider(10);
    fixture.split.endDrag();
    // The second commit is 260 + 10 = 270, not 392 moved by 10, because the layout still stores
    // 260.
    EXPECT_THAT(fixture.left, ElementsAre(DoubleNear(392, 1e-9), DoubleNear(270, 1e-9)));

    // Leftward widens the right column.
    fixture.split.dragRightDivider(-40);
    fixture.split.endDrag();
    // 300 + 40 = 340; the sign is reversed because this column grows towards the left.
    EXPECT_THAT(fixture.right, ElementsAre(DoubleNear(340, 1e-9)));
}

// Without a drag there is no draft, so a release has no width to hand to either callback.
TEST(KavrelloShellSplit, AReleaseWithoutMovementCommitsNothing)
{
    SplitFixture fixture;
    fixture.split.endDrag();
    EXPECT_TRUE(fixture.left.empty());
    EXPECT_TRUE(fixture.right.empty());
}

TEST(KavrelloShellSplit, TheRailHasNoDividerAndHiddenPanelsNoColumn)
{
    SplitFixture fixture;
    fixture.split.setLayoutState(layout(true, 260, true, 300), true);
    // The split is never shown, so isVisible would be false for every child. isVisibleTo tells
    // whether the child would appear if the split did.
    EXPECT_TRUE(fixture.split.leftRail()->isVisibleTo(&fixture.split));
    EXPECT_FALSE(fixture.split.leftFull()->isVisibleTo(&fixture.split));
    EXPECT_EQ(fixture.split.leftRail()->width(), 52);
    EXPECT_FALSE(fixture.split.leftDivider()->isVisibleTo(&fixture.split));
    EXPECT_TRUE(fixture.split.rightDivider()->isVisibleTo(&fixture.split));

    // Both panels keep a stored width but are hidden, so no column, rail or right divider takes
    // room and the centre covers the full 1400 by 800.
    fixture.split.setLayoutState(layout(false, 260, false, 300), false);
    EXPECT_FALSE(fixture.split.leftRail()->isVisibleTo(&fixture.split));
    EXPECT_FALSE(fixture.split.right()->isVisibleTo(&fixture.split));
    EXPECT_FALSE(fixture.split.rightDivider()->isVisibleTo(&fixture.split));
    EXPECT_EQ(fixture.split.centre()->geometry(), QRect(0, 0, 1400, 800));
}

} // namespace
} // namespace Kavrello
