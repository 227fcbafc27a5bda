// The split tree's arithmetic, its axis conversions, and its view keeping leaves and shares.
#include "Shell/SplitTree/BinarySplitLayout.h"
#include "Shell/SplitTreeView/SplitTreeView.h"
#include "../../EventLoopTestSupport.h"

#include <QLabel>
#include <QResizeEvent>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using EditorDomain::EditorSplitOrientation;
using TerminalDomain::TerminalLayoutNode;
using TerminalDomain::TerminalSplitAxis;

// These tests go from pure arithmetic to live widgets. The first ones check how a length is
// shared, where the two children and the divider are placed, when a split turns, and how pane and
// editor axes map onto the tree's own. The later ones give trees to a view, whose factory makes a
// widget per leaf, and check that setTree keeps, moves or deletes those widgets and that drags
// change the shares. Geometry is read straight after setTree, so the view must have laid out its
// leaves by the time that call returns.
TEST(BinarySplitLayout, SharesTheLengthBesideTheDividerKeepingTheMinimumsWhereTheyFit)
{
    struct Case {
        double fraction, length, minLead, minTrail, lead, trail;
    };
    // The divider takes 1 before the share is applied, so lead and trail add up to the length less
    // 1. For 0.95 of 401 that is 380 of 400, cut to 300 so the trailing side keeps its 100. A
    // length of 0 must give 0 and 0, not a negative rest.
    const Case cases[] = {
        { 0.5, 100, 60, 60, 50, 49 }, // short of both minimums: shared in proportion, 49.5 rounds up
        { 0.5, 300, 100, 100, 150, 149 },
        { 0.95, 401, 100, 100, 300, 100 }, // a bound share past the drag limits still keeps the trailing minimum
        { 0.05, 401, 100, 100, 100, 300 },
        { 0.3, 101, 0, 0, 30, 70 },
        { 0.5, 1, 60, 60, 0, 0 }, // nothing beside the divider
        { 0.5, 0, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        const BinarySplitLayout layout { SplitAxis::horizontal, c.fraction, 1, c.minLead, c.minTrail };
        EXPECT_EQ(layout.lengths(c.length), (BinarySplitLayout::Lengths { c.lead, c.trail })) << c.fraction << " of " << c.length;
    }
}

TEST(BinarySplitLayout, PlacesChildAndDividerAlongTheAxis)
{
    // The divider leaves 300 of 301, so each child gets 150: the lead starts at 10, the divider at
    // 160 and the trail at 161. The rectangle's own origin has to be carried into all three parts,
    // and the size across the axis is untouched.
    const BinarySplitLayout sideBySide { SplitAxis::horizontal, 0.5, 1, 0, 0 };
    EXPECT_EQ(sideBySide.place(QRectF(10, 20, 301, 50)),
        (BinarySplitLayout::Placement { QRectF(10, 20, 150, 50), QRectF(160, 20, 1, 50), QRectF(161, 20, 150, 50) }));
    // Along the height, 0.25 of the remaining 100 is 25, so the divider sits at 25 and the trail
    // takes 75 from 26 on.
    const BinarySplitLayout stacked { SplitAxis::vertical, 0.25, 1, 0, 0 };
    EXPECT_EQ(stacked.place(QRectF(0, 0, 80, 101)),
        (BinarySplitLayout::Placement { QRectF(0, 0, 80, 25), QRectF(0, 25, 80, 1), QRectF(0, 26, 80, 75) }));
}

TEST(BinarySplitLayout, TurnsASplitWithoutRoomForTwoLeavesAndLimitsDrags)
{
    // Two leaves of 160 need 320, so 300 turns the split while exactly 320 keeps it. The divider
    // is not counted in this test.
    EXPECT_EQ(displayedAxis(SplitAxis::horizontal, QSizeF(300, 900), 160), SplitAxis::vertical);
    EXPECT_EQ(displayedAxis(SplitAxis::horizontal, QSizeF(320, 900), 160), SplitAxis::horizontal);
    EXPECT_EQ(displayedAxis(SplitAxis::horizontal, QSizeF(0, 0), 160), SplitAxis::horizontal) << "not measured yet";
    EXPECT_EQ(displayedAxis(SplitAxis::vertical, QSizeF(900, 200), 160), SplitAxis::horizontal);

    // The movement is added as a part of the length: 0.5 + 50 / 500 = 0.6. Results stay within
    // 0.15 and 0.85, and a length of 0 gives no share at all, as there is nothing to divide by.
    EXPECT_EQ(draggedFraction(0.5, 50, 500), 0.6);
    EXPECT_EQ(draggedFraction(0.5, -1000, 500), 0.15);
    EXPECT_EQ(draggedFraction(0.5, 1000, 500), 0.85);
    EXPECT_EQ(draggedFraction(0.5, 50, 0), std::nullopt);
}

TEST(SplitTree, MinimumSizeCountsEverySplitAlongItsOwnAxis)
{
    const auto leaf = [](const char* id) { return LayoutTree::leaf(LayoutLeaf::terminal(id)); };
    // Sizes add up along a split's axis and the larger one counts across it. The inner split needs
    // 240 by 481, so the root needs 240 + 1 + 240 = 481 across and 481 down.
    const LayoutTree tree = LayoutTree::split(SplitAxis::horizontal, leaf("a"), LayoutTree::split(SplitAxis::vertical, leaf("b"), leaf("c")));
    EXPECT_EQ(minimumSize(tree, 240, 1), QSizeF(481, 481));
    EXPECT_EQ(minimumSize(leaf("a"), 240, 1), QSizeF(240, 240));
}

TEST(SplitTree, ThePaneLayoutsVerticalSplitShowsItsPanesSideBySide)
{
    // The round trips show that no axis is lost in conversion, but they would also pass if both
    // directions were swapped alike. The fixed pairs further down settle which way each one goes.
    for (const auto axis : { TerminalSplitAxis::vertical, TerminalSplitAxis::horizontal })
        EXPECT_EQ(terminalSplitAxis(splitAxis(axis)), axis);
    for (const auto orientation : { EditorSplitOrientation::horizontal, EditorSplitOrientation::vertical })
        EXPECT_EQ(editorSplitOrientation(splitAxis(orientation)), orientation);
    // The pane layout names the divider's direction and the tree names the direction its children
    // run in, so vertical maps to horizontal here. The editor's orientation keeps its name.
    EXPECT_EQ(splitAxis(TerminalSplitAxis::vertical), SplitAxis::horizontal);
    EXPECT_EQ(splitAxis(EditorSplitOrientation::horizontal), SplitAxis::horizontal);

    const TerminalLayoutNode node = TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("a"),
        TerminalLayoutNode::split(TerminalSplitAxis::horizontal, TerminalLayoutNode::pane("b"), TerminalLayoutNode::pane("c")));
    const auto leaf = [](const char* id) { return LayoutTree::leaf(LayoutLeaf::terminal(id)); };
    EXPECT_EQ(layoutTree(node),
        LayoutTree::split(SplitAxis::horizontal, leaf("a"), LayoutTree::split(SplitAxis::vertical, leaf("b"), leaf("c"))));
    // A leaf must differ from a split that merely contains it as its first child.
    EXPECT_FALSE(leaf("a") == LayoutTree::split(SplitAxis::horizontal, leaf("a"), leaf("b")));
}

// The factory counts its calls, so a test can tell a kept widget from one made again. At 500 by
// 300 an even split leaves 499 beside the divider, shared as 250 and 249.
struct TreeViewFixture {
    TreeViewFixture()
        : view([this](const LayoutLeaf& leaf) {
            ++made;
            return new QLabel(leaf.pane ? leaf.pane->rawValue : QStringLiteral("editor"));
        })
    {
        view.resize(500, 300);
    }
    static LayoutTree leaf(const char* id) { return LayoutTree::leaf(LayoutLeaf::terminal(id)); }

    // Declared before the view because the factory uses it: the count is set before the view is
    // built and outlives it.
    int made = 0;
    SplitTreeView<> view;
};

TEST(SplitTreeView, KeepsTheViewsOfLeavesThatStayAndDeletesThoseThatLeave)
{
    TreeViewFixture fixture;
    fixture.view.setTree(TreeViewFixture::leaf("a"), 100, std::nullopt);
    // A QPointer turns null once its widget is destroyed, which makes the deletion visible below
    // without touching a dangling pointer.
    QPointer<QWidget> a = fixture.view.leafView(LayoutLeaf::terminal("a"));
    fixture.view.setTree(LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"), TreeViewFixture::leaf("b")), 100, std::nullopt);
    EXPECT_EQ(fixture.view.leafView(LayoutLeaf::terminal("a")), a.data());
    // One call for each of the two leaves; a third would mean that a was made again when it moved
    // into the split.
    EXPECT_EQ(fixture.made, 2);
    QPointer<QWidget> b = fixture.view.leafView(LayoutLeaf::terminal("b"));
    EXPECT_EQ(a->geometry(), QRect(0, 0, 250, 300));
    EXPECT_EQ(b->geometry(), QRect(251, 0, 249, 300));

    fixture.view.setTree(TreeViewFixture::leaf("b"), 100, std::nullopt);
    // No events are processed in between, so the leaf must be gone when setTree returns; a
    // deferred deletion would leave the pointer set.
    EXPECT_TRUE(a.isNull());
    // The split that held b is gone, so b must have been moved out to the view itself, or it would
    // have been deleted along with its parent.
    EXPECT_EQ(b->parentWidget(), &fixture.view);
    EXPECT_EQ(b->geometry(), QRect(0, 0, 500, 300));
    fixture.view.setTree(std::nullopt, 100, std::nullopt);
    EXPECT_TRUE(b.isNull());
}

// What a split would do is known before it is made: the placement foreseen for each next tree
// (the newest leaf split again, the axes taking turns, so splits turn and squeeze the leaves beside
// them) is where the leaves land once that tree is shown, with a bound root share kept.
TEST(SplitTreeView, APlacementForeseesWhereEveryLeafOfTheNextTreeLands)
{
    TreeViewFixture fixture;
    // Only the root gets a binding, fixed at 0.3 and ignoring writes. For an inner split the
    // source returns nothing, which leaves its share to the view.
    const SplitTreeView<>::FractionSource rootShare = [](const LayoutTree&, bool isRoot) {
        return isRoot ? std::optional(SplitTreeView<>::FractionBinding { [] { return 0.3; }, [](double) { } }) : std::nullopt;
    };
    LayoutTree tree = TreeViewFixture::leaf("p0");
    fixture.view.setTree(tree, 100, rootShare);
    for (int n = 1; n <= 9; ++n) {
        const LayoutLeaf newest = LayoutLeaf::terminal(TerminalDomain::TerminalPaneID(QStringLiteral("p%1").arg(n - 1)));
        // Step n replaces the leaf added last by a split of that leaf and a new one, so the tree
        // has n + 1 leaves: p0 becomes p0 and p1, then p1 becomes p1 and p2.
        tree = tree.replacing(newest, LayoutTree::split(n % 2 == 1 ? SplitAxis::horizontal : SplitAxis::vertical, LayoutTree::leaf(newest),
                                          LayoutTree::leaf(LayoutLeaf::terminal(TerminalDomain::TerminalPaneID(QStringLiteral("p%1").arg(n))))));
        // Asked while the previous tree is still shown; after setTree it would no longer be a
        // forecast.
        const QHash<LayoutLeaf, QRect> foreseen = fixture.view.placement(tree);
        fixture.view.setTree(tree, 100, rootShare);
        ASSERT_EQ(foreseen.size(), n + 1);
        for (auto it = foreseen.cbegin(); it != foreseen.cend(); ++it) {
            const QWidget* leaf = fixture.view.leafView(it.key());
            ASSERT_NE(leaf, nullptr);
            // A leaf's own geometry is relative to the split node holding it, so its origin is
            // mapped to the view before comparing.
            EXPECT_EQ(QRect(leaf->mapTo(&fixture.view, QPoint(0, 0)), leaf->size()), it.value()) << "split " << n << ", " << it.key().pane->rawValue.toStdString();
        }
    }
}

TEST(SplitTreeView, DragsMoveTheShareFromWhereTheLastDragLeftItAndWriteTheRootBinding)
{
    TreeViewFixture fixture;
    double bound = 0.5;
    int writes = 0;
    // The root share lives in the test's variable: the view reads it through the first function
    // and writes through the second. Both capture by reference, so the variable has to stay alive
    // as long as the view may use the binding.
    SplitTreeView<>::FractionBinding binding { [&] { return bound; }, [&](double value) {
                                                bound = value;
                                                ++writes;
                                            } };
    fixture.view.setTree(LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"), TreeViewFixture::leaf("b")), 100, binding);
    SplitNodeView* root = fixture.view.rootNode();
    ASSERT_NE(root, nullptr);
    root->dragDivider(50);
    // The movement counts against the full 500, divider included: 50 / 500 added to 0.5 is exactly
    // 0.6. Then -25 gives 0.55, and -1000 stops at the limit 0.15.
    EXPECT_DOUBLE_EQ(bound, 0.6);
    root->endDividerDrag();
    root->dragDivider(-25);
    EXPECT_DOUBLE_EQ(bound, 0.55) << "the second drag starts from the first one's share";
    root->dragDivider(-1000);
    EXPECT_DOUBLE_EQ(bound, 0.15);
    root->endDividerDrag();
    // One write for each of the three drags; ending a drag writes nothing more.
    EXPECT_EQ(writes, 3);
    // 0.15 of 499 would be about 75, below the minimum of 100 given to setTree. The bound share
    // itself stays 0.15.
    EXPECT_EQ(fixture.view.leafView(LayoutLeaf::terminal("a"))->width(), 100) << "the minimum leaf wins over the share";

    // An inner split keeps its share in its own state, starting at 0.5.
    fixture.view.setTree(LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"),
                             LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("b"), TreeViewFixture::leaf("c"))),
        10, binding);
    auto* inner = qobject_cast<SplitNodeView*>(fixture.view.rootNode()->second());
    ASSERT_NE(inner, nullptr);
    EXPECT_DOUBLE_EQ(inner->fraction(), 0.5);
    // The root gives its second child about 424, so 42 moves the inner share by roughly a tenth;
    // the test only needs it to have grown.
    inner->dragDivider(42);
    EXPECT_GT(inner->fraction(), 0.5);
    EXPECT_DOUBLE_EQ(bound, 0.15) << "only the root share leaves the view";
}

// Every size a leaf's view is given.
class SizeLog : public QWidget {
public:
    QList<QSize> sizes;

protected:
    void resizeEvent(QResizeEvent* event) override { sizes.append(event->size()); }
};

TEST(SplitTreeView, LeavesOfARebuiltSplitAreOnlyGivenTheirNewSizes)
{
    // Each change rebuilds a split and moves leaves into the new one; a terminal shown at a
    // passing size would reflow its screen and resize its program's window on the way.
    SplitTreeView view([](const LayoutLeaf&) { return new SizeLog(); });
    view.resize(500, 300);
    view.setTree(LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"), TreeViewFixture::leaf("b")), 100, std::nullopt);
    // Qt holds back resize events for a hidden widget until it is shown, so passing sizes could go
    // unrecorded unless the view is visible.
    view.show();
    ASSERT_TRUE(::Testing::processEventsUntil([&] { return view.isVisible(); }));
    const auto stacked = [](const char* first, const char* second) {
        return LayoutTree::split(SplitAxis::vertical, TreeViewFixture::leaf(first), TreeViewFixture::leaf(second));
    };
    const LayoutTree changes[] = {
        LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"), stacked("b", "c")),
        // The root stays; only the inner split is new.
        LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"),
            LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("b"), TreeViewFixture::leaf("c"))),
        stacked("a", "c"),
        LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("c"), stacked("a", "d")),
    };
    // The logs are emptied before each change, so they hold only what that change caused. A leaf
    // whose size does not change may log nothing, and a repeat of the final size is accepted too.
    for (const LayoutTree& tree : changes) {
        for (const LayoutLeaf& leaf : view.leafValues())
            static_cast<SizeLog*>(view.leafView(leaf))->sizes.clear();
        view.setTree(tree, 100, std::nullopt);
        // Delivers events already queued by the change, so a late layout pass is recorded before
        // the sizes are judged.
        QCoreApplication::sendPostedEvents();
        for (const LayoutLeaf& leaf : view.leafValues()) {
            const auto* log = static_cast<SizeLog*>(view.leafView(leaf));
            for (const QSize& size : log->sizes)
                EXPECT_TRUE(size == log->size()) << leaf.pane->rawValue.toStdString() << " passed " << size.width() << "x"
                                                 << size.height() << " on the way to " << log->width() << "x" << log->height();
        }
    }
}

TEST(SplitTreeView, ANodeNotMeasuredYetIgnoresDividerDrags)
{
    SplitTreeView view([](const LayoutLeaf&) { return new QWidget(); });
    view.setTree(LayoutTree::split(SplitAxis::horizontal, TreeViewFixture::leaf("a"), TreeViewFixture::leaf("b")), 100, std::nullopt);
    SplitNodeView* root = view.rootNode();
    // With no length, the movement cannot be turned into a share. The drag must leave the share at
    // 0.5 and record no start, or a later drag would continue from one that never took place.
    root->resize(0, 0);
    root->dragDivider(50);
    EXPECT_DOUBLE_EQ(root->fraction(), 0.5);
    EXPECT_FALSE(root->dragStart().has_value());
}

} // namespace
} // namespace Kavrello
