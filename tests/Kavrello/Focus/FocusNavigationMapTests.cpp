/*
 * Checks the geometry and choices behind moving keyboard focus among panes and side panels. A pane
 * tree and visibility flags become a list of pages, where the pane area is the unit square, the
 * left panel starts at x = -1, and the editor and right panel lie past x = 1. The tests first pin
 * down those rectangles, then query target() with a direction, which compares rectangles, or with
 * a step of 1 or -1, which walks the list. List order matters for both: it breaks ties between
 * equal scores and sets the cycling sequence.
 */
#include "Kavrello/Focus/KavrelloFocusNavigationMap.h"
#include "FocusTestSupport.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace Testing;
using Direction = KavrelloFocusDirection;

ShellDomain::ShellLayoutState shell(bool left, bool right)
{
    ShellDomain::ShellLayoutState layout;
    layout.leftPanel.isVisible = left;
    layout.rightPanel.isVisible = right;
    return layout;
}

// Builds the pages the way the tests need them. The editor flag goes to buildPages separately,
// because it is not part of the layout that shell() fills in.
KavrelloFocusNavigationMap map(const std::optional<TerminalLayoutNode>& root, bool left, bool right, bool editor)
{
    return { KavrelloFocusNavigationMap::buildPages(root, shell(left, right), editor) };
}

TEST(KavrelloFocusNavigationMap, PagesHalveEverySplit)
{
    // The expected rectangles follow from halving at each level. In the nested case the right half
    // is 0.5 wide, its lower part is split again into widths of 0.25, and so D starts at 0.5 +
    // 0.25 = 0.75.
    struct Case {
        const char* what;
        KavrelloFocusNavigationMap map;
        std::vector<KavrelloFocusPage> pages;
    };
    const Case cases[] = {
        { "one pane, both panels", map(leaf("A"), true, true, false),
            { { KavrelloFocusTarget::leftPanel(), QRectF(-1, 0, 1, 1) }, { pane("A"), QRectF(0, 0, 1, 1) },
                { KavrelloFocusTarget::rightPanel(), QRectF(2, 0, 1, 1) } } },
        { "side by side, editor shown", map(vertical(leaf("A"), leaf("B")), false, false, true),
            { { pane("A"), QRectF(0, 0, 0.5, 1) }, { pane("B"), QRectF(0.5, 0, 0.5, 1) },
                { KavrelloFocusTarget::editorPanel(), QRectF(1, 0, 0.8, 1) } } },
        { "stacked", map(horizontal(leaf("A"), leaf("B")), false, false, false),
            { { pane("A"), QRectF(0, 0, 1, 0.5) }, { pane("B"), QRectF(0, 0.5, 1, 0.5) } } },
        { "nested", map(vertical(leaf("A"), horizontal(leaf("B"), vertical(leaf("C"), leaf("D")))), false, false, false),
            { { pane("A"), QRectF(0, 0, 0.5, 1) }, { pane("B"), QRectF(0.5, 0, 0.5, 0.5) },
                { pane("C"), QRectF(0.5, 0.5, 0.25, 0.5) }, { pane("D"), QRectF(0.75, 0.5, 0.25, 0.5) } } },
        { "no area, no panels", map(std::nullopt, false, false, false), {} },
    };
    // Comparing whole vectors checks page order as well as rectangles, so reordering the pages
    // fails here even if every rectangle is right.
    for (const Case& c : cases)
        EXPECT_EQ(c.map.pages, c.pages) << c.what;
}

TEST(KavrelloFocusNavigationMap, DirectionalMovesPickTheBestScoredPage)
{
    const auto single = map(leaf("A"), true, true, false);
    // A fills x 0 to 0.5, B sits above C from 0.5 to 1, the editor runs from 1 to 1.8 and the
    // right panel starts at 2.
    const auto rightSplit = map(vertical(leaf("A"), horizontal(leaf("B"), leaf("C"))), true, true, true);
    // Wide pane on top of two, next to the editor: overlap beats a sideways offset.
    const auto overlap = map(horizontal(leaf("T"), vertical(leaf("L"), leaf("R"))), false, false, true);
    struct Case {
        // Points at one of the maps above, which must outlive the table.
        const KavrelloFocusNavigationMap* map;
        std::optional<KavrelloFocusTarget> from;
        Direction direction;
        std::optional<KavrelloFocusTarget> expected;
    };
    // Going down from T, L and R both have gap 0 and overlap 0.5, so the earlier page, L, wins.
    // The last three rows expect no target: there is no start, the start has no page, or the
    // direction names no side.
    const Case cases[] = {
        { &single, pane("A"), Direction::right, KavrelloFocusTarget::rightPanel() },
        { &single, pane("A"), Direction::left, KavrelloFocusTarget::leftPanel() },
        { &single, pane("A"), Direction::up, std::nullopt },
        { &single, pane("A"), Direction::down, std::nullopt },
        // Both right panes have gap 0 and overlap 0.5: the earlier wins.
        { &rightSplit, pane("A"), Direction::right, pane("B") },
        { &rightSplit, pane("C"), Direction::up, pane("B") },
        { &rightSplit, pane("B"), Direction::left, pane("A") },
        // The editor ends at 1.8; the right panel is still its neighbour, 0.2 away.
        { &rightSplit, KavrelloFocusTarget::editorPanel(), Direction::right, KavrelloFocusTarget::rightPanel() },
        { &rightSplit, KavrelloFocusTarget::rightPanel(), Direction::left, KavrelloFocusTarget::editorPanel() },
        { &rightSplit, KavrelloFocusTarget::editorPanel(), Direction::left, pane("B") },
        { &overlap, pane("T"), Direction::down, pane("L") },
        { &overlap, pane("R"), Direction::up, pane("T") },
        { &overlap, pane("R"), Direction::right, KavrelloFocusTarget::editorPanel() },
        { &single, std::nullopt, Direction::right, std::nullopt },
        { &single, pane("Z"), Direction::right, std::nullopt },
        { &single, pane("A"), Direction::next, std::nullopt },
    };
    for (const Case& c : cases) {
        // The start can be empty, so the failure message tests it before asking for a description.
        EXPECT_EQ(c.map->target(c.from, c.direction), c.expected)
            << (c.from ? c.from->description().toStdString() : "none") << " " << caseName(c.direction).toStdString();
    }
}

TEST(KavrelloFocusNavigationMap, ScoresFavourOverlapThenNearness)
{
    // Candidates to the right of a tall page: one far but level, one near but off to the side.
    KavrelloFocusNavigationMap custom { {
        { pane("origin"), QRectF(0, 0, 1, 1) },
        { pane("offside"), QRectF(1, 2, 1, 1) },
        { pane("level"), QRectF(1, 0.5, 1, 1) },
        { pane("far"), QRectF(3, 0, 1, 1) },
    } };
    // "far" overlaps the origin fully but lies 2 units away, while "level" touches it with an
    // overlap of 0.5 and wins. "offside" touches too, but shares no height with the origin.
    EXPECT_EQ(custom.target(pane("origin"), Direction::right), pane("level"));
    // Without overlap, 100 per unit of offset against 1000 per unit of gap: three units off to
    // the side cost less than half a unit away.
    KavrelloFocusNavigationMap noOverlap { {
        { pane("origin"), QRectF(0, 0, 1, 1) },
        { pane("distant"), QRectF(1.5, -1, 1, 1) },
        { pane("offside"), QRectF(1, 3, 1, 1) },
    } };
    // "offside" costs 3 * 100 = 300 with no gap, while the gap of "distant" alone costs 0.5 * 1000
    // = 500.
    EXPECT_EQ(noOverlap.target(pane("origin"), Direction::right), pane("offside"));
}

TEST(KavrelloFocusNavigationMap, CyclingWraps)
{
    // The list is left panel, A, right panel, at positions 0, 1 and 2.
    const auto three = map(leaf("A"), true, true, false);
    EXPECT_EQ(three.target(KavrelloFocusTarget::rightPanel(), 1), KavrelloFocusTarget::leftPanel());
    EXPECT_EQ(three.target(KavrelloFocusTarget::leftPanel(), -1), KavrelloFocusTarget::rightPanel());
    EXPECT_EQ(three.target(std::nullopt, 1), KavrelloFocusTarget::leftPanel());
    // The results without a known start fit a position of -1: a step forward gives 0, the left
    // panel, and a step back gives -2, which wraps over three pages to 1, pane A. A start that has
    // no page behaves the same.
    EXPECT_EQ(three.target(std::nullopt, -1), pane("A"));
    EXPECT_EQ(three.target(pane("gone"), -1), pane("A"));
    const auto one = map(leaf("A"), false, false, false);
    // With one page, -2 must wrap more than once to reach 0; adding the page count a single time
    // would leave -1, outside the list.
    EXPECT_EQ(one.target(std::nullopt, -1), pane("A"));
}

} // namespace
} // namespace Kavrello
