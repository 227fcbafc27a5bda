/*
 * Drives the layout service through splitting, focusing, closing and moving tabs, and compares the
 * resulting tree, group table, focus and order of use. Each command edits the EditorWindowState
 * handed to it, so a test sets up a state, issues commands in order and inspects the same object.
 * Refused commands are compared with a copy taken beforehand to prove that nothing changed. The
 * last test runs random commands, checks the shared invariants after each one, and then sends the
 * state through encoding, decoding and repair.
 */
#include "JsonTestSupport.h"
#include "LayoutInvariants.h"
#include "TabGroupFixtures.h"

#include "EditorDomain/EditorLayoutService.h"

#include <random>

using namespace EditorDomain;
using namespace EditorDomainTest;
using O = EditorSplitOrientation;

namespace {

const EditorLayoutService layoutService;

EditorLayout leaf(const EditorGroupID& id)
{
    return EditorLayout::group(id);
}

// Returns the leftmost group, which is the only one as long as nothing has been split. The layout
// must hold at least one group, since the result is dereferenced unchecked.
EditorGroupID only(const EditorWindowState& state)
{
    return *state.layout.firstGroupID();
}

} // namespace

TEST(EditorLayoutService, InitialStateAndFocus)
{
    auto state = EditorLayoutService::makeInitialState();
    EXPECT_EQ(brokenInvariant(state), "");
    const auto first = only(state);
    EXPECT_EQ(state.groups.size(), 1);
    EXPECT_TRUE(state.groups.value(first).tabs.empty());
    EXPECT_EQ(state.focusedGroupID, first);
    EXPECT_EQ(state.mruGroupIDs, std::vector { first });
    // Each initial state gets a new group id, so ids from two states cannot be mixed up.
    EXPECT_NE(only(EditorLayoutService::makeInitialState()), first);

    const auto before = state;
    // Focusing an unknown group, or the one that already has focus, must leave the whole state as
    // it was, order of use included.
    layoutService.focusGroup(EditorGroupID(QUuid::createUuid()), state);
    EXPECT_EQ(state, before);
    layoutService.focusGroup(first, state);
    EXPECT_EQ(state, before);
}

TEST(EditorLayoutService, SplitsNestWhereTheLeafWas)
{
    auto state = EditorLayoutService::makeInitialState();
    const auto a = only(state);
    // The new group goes to the right of the old one, takes the focus and leads the order of use.
    // Later splits depend on this, since they act on the focused group.
    const auto b = *layoutService.splitRight(state);
    EXPECT_EQ(state.layout, EditorLayout::split(O::horizontal, { leaf(a), leaf(b) }));
    EXPECT_EQ(state.focusedGroupID, b);
    EXPECT_EQ(state.mruGroupIDs, (std::vector { b, a }));
    EXPECT_TRUE(state.groups.value(b).tabs.empty());

    // Focus is on b, so only b's leaf is replaced by a split; a stays where it was.
    const auto c = *layoutService.splitDown(state);
    EXPECT_EQ(state.layout, EditorLayout::split(O::horizontal, { leaf(a), EditorLayout::split(O::vertical, { leaf(b), leaf(c) }) }));

    // Splitting the left group to the right nests a split instead of adding a third child.
    layoutService.focusGroup(a, state);
    const auto d = *layoutService.splitRight(state);
    EXPECT_EQ(state.layout, EditorLayout::split(O::horizontal, { EditorLayout::split(O::horizontal, { leaf(a), leaf(d) }),
                                EditorLayout::split(O::vertical, { leaf(b), leaf(c) }) }));
    EXPECT_EQ(brokenInvariant(state), "");

    // Without a focused group the leftmost group splits.
    state.focusedGroupID.reset();
    const auto e = *layoutService.splitDown(state);
    EXPECT_EQ(state.layout.splitNode()->children[0],
        EditorLayout::split(O::horizontal, { EditorLayout::split(O::vertical, { leaf(a), leaf(e) }), leaf(d) }));

    // A focused group that is not in the table, or has no leaf, splits nothing.
    auto dangling = EditorLayoutService::makeInitialState();
    // A focus that names an unknown group is not treated like a missing focus: there is no
    // fallback to the leftmost group.
    dangling.focusedGroupID = EditorGroupID(QUuid::createUuid());
    const auto kept = dangling;
    EXPECT_EQ(layoutService.splitRight(dangling), std::nullopt);
    EXPECT_EQ(dangling, kept);
    auto leafless = EditorLayoutService::makeInitialState();
    const auto orphan = EditorGroupID(QUuid::createUuid());
    // This group is in the table but not in the tree. The split has to notice that before it adds
    // a group, or the table would gain an entry without a leaf.
    leafless.groups.insert(orphan, EditorGroup { orphan.rawValue, {}, std::nullopt, {} });
    leafless.focusedGroupID = orphan;
    const auto leaflessBefore = leafless;
    EXPECT_EQ(layoutService.splitRight(leafless), std::nullopt);
    EXPECT_EQ(leafless, leaflessBefore);
}

TEST(EditorLayoutService, ClosingGroupsCollapsesTheTree)
{
    auto state = EditorLayoutService::makeInitialState();
    const auto a = only(state);
    const auto b = *layoutService.splitRight(state);

    layoutService.openTab(tab("T"), b, state);
    // Works on a copy, so the refused calls can be compared with the untouched state.
    auto withTabs = state;
    EXPECT_FALSE(layoutService.closeGroup(b, withTabs));
    EXPECT_EQ(withTabs, state);
    EXPECT_FALSE(layoutService.closeGroup(EditorGroupID(QUuid::createUuid()), withTabs));

    // operator[] yields the stored group, so the tab is closed in place; value() would return a
    // copy. Closing the last tab this way leaves the empty group in the layout, and closeGroup can
    // then remove it.
    layoutService.groupService.close(uuidOf("T"), state.groups[b]);
    ASSERT_TRUE(layoutService.closeGroup(b, state));
    EXPECT_EQ(state.layout, leaf(a));
    EXPECT_EQ(state.focusedGroupID, a);
    EXPECT_EQ(state.mruGroupIDs, std::vector { a });

    // One child of three: the other two stay in order; a sibling split takes the parent's place.
    auto three = EditorLayoutService::makeInitialState();
    const auto x = only(three);
    const auto y = *layoutService.splitRight(three);
    layoutService.focusGroup(x, three);
    const auto z = *layoutService.splitDown(three);
    // Splitting nests, so a flat split with three children has to be assigned by hand. The table
    // already holds all three groups, which keeps the state consistent.
    three.layout = EditorLayout::split(O::horizontal, { leaf(x), leaf(y), leaf(z) });
    layoutService.focusGroup(y, three);
    ASSERT_TRUE(layoutService.closeGroup(x, three)); // not focused: focus stays
    EXPECT_EQ(three.layout, EditorLayout::split(O::horizontal, { leaf(y), leaf(z) }));
    EXPECT_EQ(three.focusedGroupID, y);
    // The order was z, x, y after the split and y, z, x after focusing y; taking x out leaves y,
    // z.
    EXPECT_EQ(three.mruGroupIDs, (std::vector { y, z }));

    auto nested = EditorLayoutService::makeInitialState();
    const auto p = only(nested);
    const auto q = *layoutService.splitRight(nested);
    const auto r = *layoutService.splitDown(nested);
    // The order of use goes from r, q, p to p, r, q, so closing p hands the focus to r, not to q,
    // its nearest neighbour in the tree.
    layoutService.focusGroup(p, nested);
    ASSERT_TRUE(layoutService.closeGroup(p, nested));
    EXPECT_EQ(nested.layout, EditorLayout::split(O::vertical, { leaf(q), leaf(r) }));
    EXPECT_EQ(nested.focusedGroupID, r); // the most recent surviving group

    // Closing the last group leaves a fresh, focused one.
    auto last = EditorLayoutService::makeInitialState();
    const auto old = only(last);
    // The layout may never be empty, so a new group replaces the last one instead of the close
    // being refused.
    ASSERT_TRUE(layoutService.closeGroup(old, last));
    const auto fresh = only(last);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(last.groups.keys(), QList<EditorGroupID> { fresh });
    EXPECT_EQ(last.focusedGroupID, fresh);
    EXPECT_EQ(last.mruGroupIDs, std::vector { fresh });
}

TEST(EditorLayoutService, OpeningAndMovingTabs)
{
    auto state = EditorLayoutService::makeInitialState();
    const auto a = only(state);
    const auto b = *layoutService.splitRight(state);
    EXPECT_EQ(layoutService.openTab(tab("X"), EditorGroupID(QUuid::createUuid()), state), std::nullopt);

    layoutService.openTab(tab("A1"), a, state);
    layoutService.openTab(tab("A2"), a, state);
    layoutService.openTab(tab("B1"), b, state);
    // Only the id differs from the open tab. The service has to recognise the tab by its other
    // fields and return the one it already holds, with the old id; otherwise the group would end
    // up with three tabs.
    auto again = tab("A1");
    again.id = QUuid::createUuid();
    EXPECT_EQ(layoutService.openTab(again, a, state), tab("A1")); // re-activated, group focused
    EXPECT_EQ(state.focusedGroupID, a);
    EXPECT_EQ(state.groups.value(a).tabs.size(), 2u);

    const auto before = state;
    // Three refusals: source and target are the same group, the tab is not in the named source,
    // and the target does not exist.
    EXPECT_FALSE(layoutService.moveTab(uuidOf("A1"), a, a, std::nullopt, state));
    EXPECT_FALSE(layoutService.moveTab(uuidOf("B1"), a, b, std::nullopt, state));
    EXPECT_FALSE(layoutService.moveTab(uuidOf("A1"), a, EditorGroupID(QUuid::createUuid()), std::nullopt, state));
    EXPECT_EQ(state, before);

    // The active A1 leaves; A's order of use names nothing else, so the leftmost tab takes over.
    state.groups[a].mruTabIDs = { uuidOf("A1") };
    // An index below zero is moved up to the front, so A1 lands before B1.
    ASSERT_TRUE(layoutService.moveTab(uuidOf("A1"), a, b, -3, state));
    EXPECT_EQ(titles(state.groups.value(b)), (std::vector { QStringLiteral("A1"), QStringLiteral("B1") }));
    EXPECT_EQ(state.groups.value(b).activeTabID, uuidOf("A1"));
    EXPECT_EQ(state.groups.value(b).mruTabIDs.front(), uuidOf("A1"));
    EXPECT_EQ(state.groups.value(a).activeTabID, uuidOf("A2"));
    EXPECT_EQ(state.focusedGroupID, b);

    // A group's only tab leaves: the group closes and the tree collapses.
    ASSERT_TRUE(layoutService.moveTab(uuidOf("A2"), a, b, 99, state));
    EXPECT_EQ(state.layout, leaf(b));
    EXPECT_FALSE(state.groups.contains(a));
    EXPECT_EQ(titles(state.groups.value(b)), (std::vector { QStringLiteral("A1"), QStringLiteral("B1"), QStringLiteral("A2") }));
    EXPECT_EQ(brokenInvariant(state), "");
}

TEST(EditorLayoutService, IdsNamedThroughTheStateItself)
{
    auto state = EditorLayoutService::makeInitialState();
    const auto a = only(state);
    const auto b = *layoutService.splitRight(state);
    // back() returns a reference into the list that focusGroup reorders. A service that takes ids
    // by reference must copy this one before it touches the list, or it may go on with another
    // group's id.
    layoutService.focusGroup(state.mruGroupIDs.back(), state);
    EXPECT_EQ(state.mruGroupIDs, (std::vector { a, b }));
    layoutService.openTab(tab("T"), a, state);
    // The source and target ids both live in the state being changed. The group a loses its only
    // tab and closes, which rewrites the focus and the order of use while the call still needs
    // both ids.
    ASSERT_TRUE(layoutService.moveTab(state.groups.value(a).tabs.front().id, *state.focusedGroupID, state.mruGroupIDs.back(), std::nullopt, state));
    EXPECT_EQ(state.layout, leaf(b));
    EXPECT_EQ(state.focusedGroupID, b);
    EXPECT_EQ(brokenInvariant(state), "");
    // The id belongs to the very tab being removed, so it must not be read from there once the tab
    // is gone.
    layoutService.groupService.close(state.groups[b].tabs.front().id, state.groups[b]);
    // This closes the last group, so the focus that named it is replaced during the call.
    ASSERT_TRUE(layoutService.closeGroup(*state.focusedGroupID, state));
    EXPECT_EQ(brokenInvariant(state), "");
}

TEST(EditorLayoutService, RandomCommandsKeepTheInvariantsAndSurviveEncoding)
{
    // A fixed seed repeats the same commands on each run with the same standard library. The
    // generator's output is standardised but that of the distributions is not, so another library
    // may take a different path.
    std::mt19937 random(2024);
    std::uniform_int_distribution<int> op(0, 7);
    // Six names over 60 steps make it likely that a file is opened while already open, which
    // exercises re-activation.
    const std::vector<const char*> files { "a", "b", "c", "d", "e", "f" };
    for (int run = 0; run < 40; ++run) {
        auto state = EditorLayoutService::makeInitialState();
        for (int step = 0; step < 60; ++step) {
            // Groups in the tree's order: new ids are random, the picks must not be.
            std::vector<EditorGroupID> ids;
            std::function<void(const EditorLayout&, std::vector<EditorGroupID>&)> leaves = [&](const EditorLayout& node, auto& out) {
                if (const auto* id = node.groupID())
                    out.push_back(*id);
                else
                    for (const auto& child : node.splitNode()->children)
                        leaves(child, out);
            };
            leaves(state.layout, ids);
            // Needs at least one group, as size() - 1 would wrap around on an empty list. The
            // invariant check after each step guarantees that.
            auto pick = [&] { return ids[std::uniform_int_distribution<size_t>(0, ids.size() - 1)(random)]; };
            auto pickFile = [&] { return files[std::uniform_int_distribution<size_t>(0, files.size() - 1)(random)]; };
            // Drawn before the command is chosen, although splits ignore it and act on the focused
            // group.
            const auto g = pick();
            switch (op(random)) {
            case 0:
                layoutService.splitRight(state);
                break;
            case 1:
                layoutService.splitDown(state);
                break;
            // Opening has two of the eight values, so groups gain tabs more often than any single
            // other command runs.
            case 2:
            case 3: {
                auto opened = tab(pickFile());
                opened.id = QUuid::createUuid(); // every new tab has an id of its own
                layoutService.openTab(opened, g, state);
                break;
            }
            case 4: {
                // The group g is a leaf and so is in the table, which means operator[] does not
                // insert anything. At most one tab is closed, so closeGroup succeeds only if the
                // group had one tab or none; otherwise it is refused and must change nothing.
                auto& group = state.groups[g];
                if (!group.tabs.empty())
                    layoutService.groupService.close(group.tabs.front().id, group);
                layoutService.closeGroup(g, state);
                break;
            }
            case 5: {
                // Takes a copy, so the tab's id stays valid while the move edits the group. The
                // target may be g itself, which is refused, and indexes from -2 to 4 can miss the
                // range at both ends.
                const auto tabs = state.groups.value(g).tabs;
                if (!tabs.empty())
                    layoutService.moveTab(tabs.back().id, g, pick(), std::uniform_int_distribution<qint64>(-2, 4)(random), state);
                break;
            }
            case 6:
                layoutService.focusGroup(g, state);
                break;
            case 7:
                // Unlike case 4 this closes no tab first, so a group that still has tabs must
                // survive.
                layoutService.closeGroup(g, state);
                break;
            }
            // Checking after each command makes the message point to the first step that broke a
            // rule, not to a later consequence.
            ASSERT_EQ(brokenInvariant(state), "") << "run " << run << " step " << step;
            for (const auto& g : state.groups)
                ASSERT_EQ(brokenTabInvariant(g), "") << "run " << run << " step " << step;
        }
        // The commands above set no view state, so one is added by hand to have the encoding cover
        // it.
        state.viewStates.insert(QUrl(QStringLiteral("file:///a")), EditorViewState { EditorSelection(3, 1), 1.5, 200 });
        const auto encoded = EditorLayoutService::encode(state);
        ASSERT_TRUE(encoded);
        // The text is QJsonDocument's own form of it, and the direct reader takes it.
        ASSERT_EQ(*encoded, QJsonDocument::fromJson(*encoded).toJson(QJsonDocument::Indented));
        ASSERT_EQ(EditorWindowState::fromJsonText(*encoded), state);
        // The same text must give the same state through both readers, fromJsonText and decode.
        const auto decoded = EditorLayoutService::decode(*encoded);
        ASSERT_TRUE(decoded) << encoded->toStdString();
        ASSERT_EQ(*decoded, state);
        // Repair must leave a sound state alone and report nothing; comparing the states alone
        // would miss a repair that is reported but changes nothing.
        QStringList repairs;
        ASSERT_EQ(EditorLayoutService::repaired(state, &repairs), state);
        ASSERT_TRUE(repairs.isEmpty()) << repairs.join(u'\n').toStdString();
    }
}
