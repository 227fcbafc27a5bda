/*
 * Exercises the operations on a tab group: opening, closing, selecting and moving tabs, and the
 * command form that dispatches to them. The service is a shared constant and the group is passed
 * in and changed in place, so a step in a test starts from what the previous one left. The checks
 * follow three things that must agree: the tab order, the active tab and the most-recently-used
 * list. The last tests cover the drag target arithmetic and the versioning of a file buffer.
 */
#include "JsonTestSupport.h"
#include "TabGroupFixtures.h"

#include "EditorDomain/EditorGroupService.h"
#include "EditorDomain/OpenFileBuffer.h"

using namespace EditorDomain;
using namespace EditorDomainTest;

namespace {

const EditorGroupService service;

std::vector<QString> names(std::initializer_list<const char*> list)
{
    std::vector<QString> result;
    for (const char* n : list)
        result.push_back(QString::fromLatin1(n));
    return result;
}

} // namespace

TEST(EditorGroupService, OpenAppendsOrReactivatesByBuffer)
{
    auto g = group({ "A", "B", "C" }, "A", { "A", "C", "B" });
    // This tab differs from the open one in id, title and pin, and matches it by buffer alone.
    // That is enough to reactivate the existing tab instead of adding a second one.
    auto again = tab("B");
    again.id = QUuid::createUuid();
    again.title = QStringLiteral("other title");
    again.isPinned = true;
    const EditorTab opened = service.open(again, g);
    EXPECT_EQ(opened, tab("B")); // the existing tab, unchanged
    EXPECT_EQ(g.tabs.size(), 3u);
    EXPECT_EQ(g.activeTabID, uuidOf("B"));
    // B moves to the front and the others keep their relative order.
    EXPECT_EQ(g.mruTabIDs, (std::vector { uuidOf("B"), uuidOf("A"), uuidOf("C") }));

    service.open(tab("D"), g);
    EXPECT_EQ(titles(g), names({ "A", "B", "C", "D" })); // appended at the end, not after the active tab
    EXPECT_EQ(g.activeTabID, uuidOf("D"));
    EXPECT_EQ(g.mruTabIDs.front(), uuidOf("D"));
}

TEST(EditorGroupService, CloseChoosesTheNextActiveTab)
{
    // An empty mru next to an expected active tab means that the full list is not compared, only
    // its front. Without an active tab, the empty list is itself the expectation.
    struct Case {
        const char* name;
        EditorGroup group;
        const char* close;
        std::optional<const char*> active;
        std::vector<QUuid> mru;
    };
    // The recently used list decides first: closing C with C, A, D, B activates A. If no other
    // open tab is listed, the position decides: closing B at index 1 activates C, which moves to
    // index 1, and closing the last tab activates its left neighbour. "X" is an id with no tab and
    // must not be chosen.
    const Case cases[] = {
        { "most recent remaining", group({ "A", "B", "C", "D" }, "C", { "C", "A", "D", "B" }), "C", "A",
            { uuidOf("A"), uuidOf("D"), uuidOf("B") } },
        { "the tab that slid into place", group({ "A", "B", "C" }, "B", { "B" }), "B", "C", {} },
        { "the last tab when the rightmost closes", group({ "A", "B", "C" }, "C", { "C", "X" }), "C", "B", {} },
        { "the only tab", group({ "A" }, "A", { "A" }), "A", std::nullopt, {} },
        { "an inactive tab: stale ids go", group({ "A", "B", "C" }, "A", { "A", "X", "B", "C" }), "B", "A", { uuidOf("A"), uuidOf("C") } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are constant, so the service works on a copy of the group.
        auto g = c.group;
        const auto closed = service.close(uuidOf(c.close), g);
        ASSERT_TRUE(closed);
        EXPECT_EQ(closed->id, uuidOf(c.close));
        EXPECT_EQ(g.activeTabID, c.active ? std::optional(uuidOf(*c.active)) : std::nullopt);
        if (c.active) {
            EXPECT_EQ(g.mruTabIDs.front(), uuidOf(*c.active));
        }
        if (!c.active || !c.mru.empty()) {
            EXPECT_EQ(g.mruTabIDs, c.mru);
        }
    }
    // Closing an unknown id yields no tab and leaves the group as it was.
    auto g = group({ "A" }, "A", { "A" });
    EXPECT_EQ(service.close(uuidOf("Z"), g), std::nullopt);
    EXPECT_EQ(g, group({ "A" }, "A", { "A" }));
}

TEST(EditorGroupService, SelectMoveAndClosingOthers)
{
    auto g = group({ "A", "B", "C" }, "A", { "A", "B", "X" });
    // An unknown id changes nothing, not even the stale "X" in the list.
    service.select(uuidOf("Z"), g);
    EXPECT_EQ(g, group({ "A", "B", "C" }, "A", { "A", "B", "X" }));
    // Selecting nothing is a real change: it clears the active tab and drops the stale id, but
    // keeps the order of use.
    service.select(std::nullopt, g);
    EXPECT_EQ(g.activeTabID, std::nullopt);
    EXPECT_EQ(g.mruTabIDs, (std::vector { uuidOf("A"), uuidOf("B") }));

    auto m = group({ "A", "B", "C", "D" }, "B", { "B", "A" });
    // Target positions are clamped, so -5 means the front and 99 further down means the end.
    service.move(uuidOf("C"), -5, m);
    EXPECT_EQ(titles(m), names({ "C", "A", "B", "D" }));
    service.move(uuidOf("C"), 99, m);
    EXPECT_EQ(titles(m), names({ "A", "B", "D", "C" }));
    // The target is the index after the tab has been taken out: without A the list is B, D, C, and
    // inserting at 2 gives B, D, A, C.
    service.move(uuidOf("A"), 2, m);
    EXPECT_EQ(titles(m), names({ "B", "D", "A", "C" }));
    const auto before = m;
    // A move to the tab's own position and a move of an unknown tab both leave the group equal,
    // and the active tab stays B.
    service.move(uuidOf("A"), 2, m);
    service.move(uuidOf("Z"), 0, m);
    EXPECT_EQ(m, before);
    EXPECT_EQ(m.activeTabID, uuidOf("B"));

    auto others = group({ "A", "B", "C" }, "A", { "A", "C", "B" });
    others.tabs[0].isPinned = true;
    const auto removed = service.closeOthers(uuidOf("B"), others);
    EXPECT_EQ(removed.size(), 2u);
    EXPECT_EQ(removed[0].title, QStringLiteral("A")); // pinned tabs go too
    EXPECT_EQ(titles(others), names({ "B" }));
    EXPECT_EQ(others.activeTabID, uuidOf("B"));
    EXPECT_EQ(others.mruTabIDs, std::vector { uuidOf("B") });
    EXPECT_TRUE(service.closeOthers(uuidOf("Z"), others).empty());

    auto right = group({ "A", "B", "C", "D" }, "D", { "D", "B", "A", "C" });
    EXPECT_TRUE(service.closeToRight(uuidOf("D"), right).empty());
    // C and D go. D was active, so activity passes to B, the tab named in the call, and the list
    // keeps B and A in their order.
    const auto cut = service.closeToRight(uuidOf("B"), right);
    ASSERT_EQ(cut.size(), 2u);
    EXPECT_EQ(cut[0].title, QStringLiteral("C"));
    EXPECT_EQ(right.activeTabID, uuidOf("B")); // the active tab lay to the right
    EXPECT_EQ(right.mruTabIDs, (std::vector { uuidOf("B"), uuidOf("A") }));
    auto keep = group({ "A", "B", "C" }, "A", { "A", "C" });
    // The active tab lies to the left of the cut and stays active; the removed C still has to
    // leave the list.
    service.closeToRight(uuidOf("B"), keep);
    EXPECT_EQ(keep.activeTabID, uuidOf("A"));
    EXPECT_EQ(keep.mruTabIDs, std::vector { uuidOf("A") });
}

TEST(EditorGroupService, ApplyYieldsOnlyOpenedAndClosedTabs)
{
    auto g = group({ "A", "B" }, "A", { "A", "B" });
    const auto unchanged = g;
    // A move to another group cannot be carried out on one group alone, so it yields nothing and
    // changes nothing.
    EXPECT_EQ(service.apply({ EditorGroupCommand::MoveToGroup { uuidOf("A"), uuidOf("H", 'b'), 0 } }, g), std::nullopt);
    EXPECT_EQ(g, unchanged);
    EXPECT_EQ(service.apply({ EditorGroupCommand::Open { tab("C") } }, g), tab("C"));
    EXPECT_EQ(service.apply({ EditorGroupCommand::Close { uuidOf("C") } }, g), tab("C"));
    EXPECT_EQ(service.apply({ EditorGroupCommand::Select { uuidOf("B") } }, g), std::nullopt);
    EXPECT_EQ(g.activeTabID, uuidOf("B"));
    // This closes A and still yields nothing: a result comes back for the single open and close
    // commands, not for those that may close several tabs.
    EXPECT_EQ(service.apply({ EditorGroupCommand::CloseOthers { uuidOf("B") } }, g), std::nullopt);
    EXPECT_EQ(titles(g), names({ "B" }));
    service.open(tab("Z"), g);
    EXPECT_EQ(service.apply({ EditorGroupCommand::CloseToRight { uuidOf("B") } }, g), std::nullopt);
    EXPECT_EQ(titles(g), names({ "B" }));
    service.open(tab("Y"), g);
    EXPECT_EQ(service.apply({ EditorGroupCommand::Move { uuidOf("Y"), 0 } }, g), std::nullopt);
    EXPECT_EQ(titles(g), names({ "Y", "B" }));
}

TEST(EditorGroupService, IdsNamedThroughTheGroupItself)
{
    // Callers name tabs through the group they change; the id must hold still meanwhile.
    auto g = group({ "A", "B", "C" }, "A", { "A", "B", "C" });
    // The id passed in lives in the vector that the call erases from. Read through a reference
    // after the erase, it would name B, which has moved into the first place, and the list of use
    // would be cleaned of the wrong tab.
    service.close(g.tabs.front().id, g);
    EXPECT_EQ(titles(g), names({ "B", "C" }));
    EXPECT_EQ(g.activeTabID, uuidOf("B"));
    EXPECT_EQ(g.mruTabIDs, (std::vector { uuidOf("B"), uuidOf("C") }));

    service.closeOthers(g.tabs.back().id, g);
    EXPECT_EQ(titles(g), names({ "C" }));
    service.open(tab("D"), g);
    service.move(g.tabs.front().id, 1, g);
    EXPECT_EQ(titles(g), names({ "D", "C" }));
    // Here the id comes from the list that selecting reorders, so the same care applies to it.
    service.select(g.mruTabIDs.back(), g);
    EXPECT_EQ(g.activeTabID, uuidOf("C"));
    // A whole tab from the group is passed, not just its id; it is found as already open and made
    // active.
    service.open(g.tabs.front(), g);
    EXPECT_EQ(g.activeTabID, uuidOf("D"));
}

TEST(EditorTabDragModel, TargetIndex)
{
    struct Case {
        qint64 current, count;
        double translation, width;
        qint64 target;
    };
    // The offset is translation / width, rounded, added to the current index and clamped to 0 and
    // count - 1. So 130 / 100 = 1.3 moves one place, from 2 to 3, and 1.49 also moves one. NaN
    // leaves the index alone. Infinity, or a quotient that overflows to it like 1e300 / 1e-300,
    // goes to the last index. An empty group gives 0.
    const Case cases[] = {
        { 2, 5, 130, 100, 3 },
        { 2, 5, -250, 100, 0 }, // -2.5 rounds away from zero
        { 2, 5, 250, 100, 4 },  // 2.5 rounds to 3, clamped to the last index
        { 1, 5, 149, 100, 2 },
        { 1, 5, 2, 0, 3 },      // a width of 0 counts as 1
        { 0, 0, 500, 100, 0 },
        { 3, 5, std::numeric_limits<double>::quiet_NaN(), 100, 3 },
        { 3, 5, std::numeric_limits<double>::infinity(), 100, 4 },
        { 3, 5, 1e300, 1e-300, 4 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorTabDragModel::targetIndex(c.current, c.count, c.translation, c.width), c.target) << c.translation << " / " << c.width;
}

TEST(OpenFileBuffer, VersionMovesOnlyWithTheText)
{
    OpenFileBuffer buffer(QUrl(QStringLiteral("file:///x")), EditorLanguageIdentifier::swift, QStringLiteral("a"), 4, EditorSelection(1, 0));
    EXPECT_EQ(buffer.id, buffer.url);
    EXPECT_FALSE(buffer.isDirty());
    // The text is the same, so the call has no effect at all: the version stays 4 and the
    // selection passed in is ignored.
    buffer.updateText(QStringLiteral("a"), EditorSelection(0, 1));
    EXPECT_EQ(buffer.version, 4);
    EXPECT_EQ(buffer.selection, EditorSelection(1, 0));
    // Without a selection argument the old selection is kept while the version goes up by one.
    buffer.updateText(QStringLiteral("ab"));
    EXPECT_EQ(buffer.version, 5);
    EXPECT_EQ(buffer.selection, EditorSelection(1, 0));
    EXPECT_TRUE(buffer.isDirty());
    buffer.updateText(QStringLiteral("abc"), EditorSelection(3, 0));
    EXPECT_EQ(buffer.selection, EditorSelection(3, 0));
    // Saving clears the dirty state but does not touch the version, which two text changes have
    // taken from 4 to 6.
    buffer.markSaved();
    EXPECT_FALSE(buffer.isDirty());
    EXPECT_EQ(buffer.version, 6);
}
