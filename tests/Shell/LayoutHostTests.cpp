// The shell layout host: divider drags shown as fitted drafts and committed once at the release,
// the layout pass, and panel visibility animated except during a drag.
#include "Shell/ShellBottomPanelSlot.h"
#include "Shell/ShellLayoutHost.h"
#include "Shell/ShellPanelResizeDivider.h"
#include "ShellTestSupport.h"

#include <QTest>

#include <gtest/gtest.h>

namespace Shell {
namespace {

using namespace Shell::Testing;
using ShellDomain::ShellLayoutCommand;
using ShellDomain::ShellLayoutState;

ShellLayoutState layoutWith(bool left, double leftWidth, bool right, double rightWidth, bool bottom = false, double bottomHeight = 220)
{
    ShellLayoutState layout;
    layout.leftPanel = { left, leftWidth };
    layout.rightPanel = { right, rightWidth };
    layout.bottomPanel = { bottom, bottomHeight };
    return layout;
}

TEST(LayoutDrag, DraftsAreFittedFromTheSizeAtThePressAndCommittedOnce)
{
    const ShellLayoutState layout = layoutWith(true, 300, false, 260);
    ShellLayoutDragState drag;
    drag.dragLeftDivider(layout, 50, 1400);
    EXPECT_EQ(drag.draftLeftWidth, 350);
    EXPECT_EQ(drag.startValue, 300);
    // Far past the limit, then back: the displacement counts from the press, not from the limit.
    drag.dragLeftDivider(layout, 1000, 1400);
    EXPECT_DOUBLE_EQ(*drag.draftLeftWidth, 392) << "0.28 of the window";
    drag.dragLeftDivider(layout, 20, 1400);
    EXPECT_EQ(drag.draftLeftWidth, 320);
    drag.dragLeftDivider(layout, 0, 1400);
    EXPECT_EQ(drag.endDrag(), ShellLayoutCommand(ShellLayoutCommand::ResizeLeftPanel { 300 }));
    EXPECT_EQ(drag, ShellLayoutDragState {}) << "idle again";

    // A press and release without movement commits nothing.
    EXPECT_EQ(drag.endDrag(), std::nullopt);
}

TEST(LayoutDrag, RightGrowsLeftwardBottomGrowsUpwardAndTheOtherPanelsDraftCounts)
{
    const ShellLayoutState layout = layoutWith(true, 300, true, 300, true, 200);
    ShellLayoutDragState drag;
    drag.dragRightDivider(layout, -40, 1400);
    EXPECT_EQ(drag.draftRightWidth, 340);
    drag.dragRightDivider(layout, 30, 1400);
    EXPECT_EQ(drag.draftRightWidth, 270);
    EXPECT_EQ(drag.endDrag(), ShellLayoutCommand(ShellLayoutCommand::ResizeRightPanel { 270 }));

    drag.dragBottomDivider(layout, 30, 900);
    EXPECT_EQ(drag.draftBottomHeight, 230);
    drag.dragBottomDivider(layout, -100, 900);
    EXPECT_EQ(drag.draftBottomHeight, 140);

    // The left divider, dragged while the right width is still a draft, fits against the draft:
    // 1000 wide, right drafted at 380 (shown): 1000 − 380 − 420 − 12 = 188, so the minimum 220.
    ShellLayoutDragState both;
    both.draftRightWidth = 380;
    both.dragLeftDivider(layout, 100, 1000);
    EXPECT_EQ(both.draftLeftWidth, 220);
    EXPECT_EQ(both.target, ShellPanelDragTarget::left);
    EXPECT_EQ(both.startValue, 300) << "a new target takes the committed size";
}

class LayoutHostTest : public ::testing::Test {
protected:
    LayoutHostTest() : host(new QWidget, new QWidget, new QWidget, new QWidget)
    {
        QObject::connect(&host, &ShellLayoutHost::layoutStateCommitted, [this](const ShellLayoutState& layout) { commits.push_back(layout); });
    }

    ShellLayoutHost host;
    std::vector<ShellLayoutState> commits;
};

TEST_F(LayoutHostTest, LaysOutThePanelsAroundTheCentreWithDividersOnTheirInnerEdges)
{
    host.resize(1400, 900);
    host.setLayoutState(layoutWith(true, 300, true, 260, true, 200));
    host.show();
    EXPECT_EQ(host.leftSlot()->geometry(), QRect(0, 0, 300, 694));
    EXPECT_EQ(host.centre()->geometry(), QRect(300, 0, 840, 694));
    EXPECT_EQ(host.rightSlot()->geometry(), QRect(1140, 0, 260, 694));
    EXPECT_EQ(host.leftDivider()->geometry(), QRect(297, 0, 6, 694));
    EXPECT_EQ(host.rightDivider()->geometry(), QRect(1137, 0, 6, 694));
    EXPECT_EQ(host.bottomDivider()->geometry(), QRect(0, 694, 1400, 6));
    EXPECT_EQ(host.bottomSlot()->geometry(), QRect(0, 700, 1400, 200));

    // No bottom panel: the top region is the whole height and there is no bottom divider.
    host.setLayoutState(layoutWith(true, 300, true, 260, false, 200));
    ASSERT_TRUE(processEventsUntil([&] { return !host.isAnimating(); }));
    EXPECT_EQ(host.centre()->height(), 900);
    EXPECT_TRUE(host.bottomDivider()->isHidden());

    // Narrower than both panels: no centre, and the right panel is cut off at the edge.
    host.resize(500, 900);
    EXPECT_EQ(host.centre()->width(), 0);
    EXPECT_EQ(host.rightSlot()->geometry().left(), 300);
    EXPECT_EQ(host.leftSlot()->content()->width(), 300);
}

TEST_F(LayoutHostTest, ADividerDragShowsTheDraftAndWritesTheLayoutOnceAtTheRelease)
{
    host.resize(1400, 900);
    host.setLayoutState(layoutWith(true, 300, false, 260));
    host.show();
    ShellPanelResizeDivider* divider = host.leftDivider();

    QTest::mousePress(divider, Qt::LeftButton, {}, QPoint(3, 100));
    QTest::mouseMove(divider, QPoint(33, 100));
    QTest::mouseMove(divider, QPoint(53, 100));
    EXPECT_EQ(host.leftSlot()->width(), 350);
    EXPECT_EQ(host.layoutState().leftPanel.width, 300) << "the layout waits for the release";
    EXPECT_TRUE(commits.empty());
    QTest::mouseRelease(divider, Qt::LeftButton, {}, QPoint(53, 100));
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits.back().leftPanel.width, 350);
    EXPECT_EQ(host.layoutState(), commits.back());

    // A click without movement writes nothing.
    QTest::mouseClick(host.leftDivider(), Qt::LeftButton, {}, QPoint(3, 100));
    EXPECT_EQ(commits.size(), 1u);

    // The commit clamps once more: a short host's bottom draft below 140 is written as 140.
    host.resize(1400, 300);
    host.setLayoutState(layoutWith(false, 300, false, 260, true, 140));
    host.dragBottomDivider(-10);
    EXPECT_DOUBLE_EQ(*host.dragState().draftBottomHeight, 105);
    host.endDrag();
    EXPECT_EQ(commits.back().bottomPanel.height, 140);
}

TEST_F(LayoutHostTest, VisibilityChangesSlideExceptDuringADrag)
{
    host.resize(1400, 900);
    host.setLayoutState(layoutWith(true, 300, false, 260));
    host.show();
    ASSERT_TRUE(processEventsUntil([&] { return host.isVisible(); }));

    host.setLayoutState(layoutWith(true, 300, true, 260));
    EXPECT_TRUE(host.isAnimating());
    EXPECT_LT(host.rightSlot()->width(), 260);
    ASSERT_TRUE(processEventsUntil([&] { return !host.isAnimating(); }));
    EXPECT_EQ(host.rightSlot()->width(), 260);
    EXPECT_EQ(host.rightSlot()->content()->geometry(), QRect(0, 0, 260, 900));

    host.dragLeftDivider(10);
    host.setLayoutState(layoutWith(true, 300, false, 260));
    EXPECT_FALSE(host.isAnimating());
    EXPECT_TRUE(host.rightSlot()->isHidden());
    EXPECT_EQ(host.centre()->width(), 1400 - 310);
    host.endDrag();
}

} // namespace
} // namespace Shell
