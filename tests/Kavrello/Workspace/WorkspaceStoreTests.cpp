/*
 * Drives a workspace store through its public calls and checks the resulting state, the exact list
 * of published events and whether a session save is pending. StoreFixture supplies the store along
 * with an event recorder, hand-driven timers, a list of released terminals and a flag for the
 * Control key. Tests empty the recorder or the released list just before the step under test, so
 * that earlier setup does not count. Advancing the timers by 10000 ms lets a scheduled save run
 * out, after which a pending save can come only from the next calls. Pane ids such as P2 and
 * titles such as Moon Base depend on how many panes and workspaces a test has made before, so
 * inserting a creation shifts later expectations.
 */
#include "WorkspaceTestSupport.h"

#include "TerminalDomain/TerminalGrid.h"

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using namespace TerminalDomain;
using WorkspaceTesting::StoreFixture;
using E = KavrelloInternalEvent;
using Events = std::vector<KavrelloInternalEvent>;

// Expected lists are compared element by element, so both the number of these and their places
// between the other events are part of what is checked.
const E tickle = E::SessionPersistenceTickleRequested {};

// Titles come back in the store's order, which lets one comparison cover both names and positions.
QList<QString> titles(const KavrelloWorkspaceStore& store)
{
    QList<QString> result;
    for (const KavrelloWorkspaceArea& area : store.workspaceAreas())
        result.append(area.title);
    return result;
}

TEST(KavrelloWorkspaceStore, CreatingAndClosingWorkspaces)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea();
    const QUuid first = *store.activeWorkspaceAreaID();
    // Drops the events of the first creation; the list checked below then holds those of the
    // second alone.
    f.recorder.take();

    store.createWorkspaceArea(QUrl::fromLocalFile("/p/./q/../r"));
    const QUuid second = *store.activeWorkspaceAreaID();
    // The new workspace is announced before it becomes active, and the activation carries the new
    // id first and the previous one second. The root arrives normalised: /p/./q/../r drops the dot
    // and resolves q/.. to give /p/r.
    EXPECT_EQ(f.recorder.take(), (Events { E::WorkspaceCreated { second }, tickle, E::WorkspaceActivated { second, first },
                                     E::WorkspaceRootsChanged { second, { QUrl::fromLocalFile("/p/r") } }, tickle }));
    const KavrelloWorkspaceArea& area = *store.activeWorkspaceArea();
    EXPECT_EQ(area.rootURL, QUrl::fromLocalFile("/p/r"));
    ASSERT_EQ(area.terminalLayout.panes.size(), 1);
    // Pane numbers run on across workspaces: the first workspace took P1, so the first pane here
    // is P2.
    EXPECT_EQ(area.preferredFocus, KavrelloWorkspacePreferredFocus::terminalPane(TerminalPaneID("P2")));

    // Two workspaces plus seven make nine, so index 8 is the ninth and shows the first title
    // coming round again.
    for (int i = 0; i < 7; ++i)
        store.createWorkspaceArea();
    EXPECT_EQ(titles(store).front(), "Neon Deck");
    EXPECT_EQ(titles(store)[1], "Moon Base");
    EXPECT_EQ(titles(store)[8], "Neon Deck") << "titles cycle through eight";

    // Closing the active workspace at index 2 of 4 activates the one that followed it.
    while (store.workspaceAreas().size() > 4)
        store.closeWorkspaceArea(store.workspaceAreas().back().id);
    // The list is a copy taken while four workspaces exist, so its entries still identify them
    // after they close.
    const QList<QUuid> ids = store.workspaceAreaIDs();
    store.activateWorkspaceArea(ids[2]);
    f.recorder.take();
    f.released.clear();
    store.closeWorkspaceArea(ids[2]);
    // The nine workspaces were created with one pane each, so the one at index 2 holds P3.
    EXPECT_EQ(f.released, QList<TerminalPaneID> { TerminalPaneID("P3") });
    // The successor is activated before the close is announced. Its previous id is empty rather
    // than ids[2], and the closing event lists the three survivors in order.
    EXPECT_EQ(f.recorder.take(), (Events { tickle, E::WorkspaceActivated { ids[3], std::nullopt },
                                     E::WorkspaceRootsChanged { ids[3], store.roots(ids[3]) }, tickle,
                                     E::WorkspaceClosed { ids[2], { ids[0], ids[1], ids[3] } }, tickle }));
    // From here the order is 0, 1, 3 with 3 active. Closing 0 leaves 1, 3; closing 3 then has no
    // follower, so the choice falls back to 1.
    store.closeWorkspaceArea(ids[0]);
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[3]) << "closing another workspace keeps the active one";
    store.closeWorkspaceArea(ids[3]);
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[1]) << "closing the last activates the new last";

    // Closing the sole workspace makes the store create a replacement and activate it, so code
    // holding the old id must read the active id again.
    store.closeWorkspaceArea(ids[1]);
    ASSERT_EQ(store.workspaceAreas().size(), 1) << "a window never stays without a workspace";
    EXPECT_EQ(titles(store), QList<QString> { "Neon Deck" });
    EXPECT_EQ(store.activeWorkspaceAreaID(), store.workspaceAreas().front().id);

    // Activating the active workspace publishes nothing and schedules no save.
    f.recorder.take();
    // Lets the save scheduled by the closings run out; otherwise the last check would still see it
    // pending.
    f.timers->advance(10000);
    store.activateWorkspaceArea(*store.activeWorkspaceAreaID());
    EXPECT_TRUE(f.recorder.take().empty());
    EXPECT_FALSE(store.hasPendingSessionSave());
}

TEST(KavrelloWorkspaceStore, RenamingAndReordering)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    for (int i = 0; i < 3; ++i)
        store.createWorkspaceArea();
    const QList<QUuid> ids = store.workspaceAreaIDs();
    // Surrounding whitespace, line breaks and tabs included, is trimmed. A name that is empty
    // after trimming is ignored, so the second workspace stays Moon Base.
    store.renameWorkspaceArea(ids[0], " \n Build \t");
    store.renameWorkspaceArea(ids[1], " \n ");
    EXPECT_EQ(titles(store), (QList<QString> { "Build", "Moon Base", "Turbo Lab" }));

    f.timers->advance(10000);
    // Three moves without effect: a workspace before itself, an unknown id, and the last one to
    // the end where it already is.
    store.moveWorkspaceArea(ids[0], ids[0]);
    store.moveWorkspaceArea(QUuid::createUuid(), std::nullopt);
    store.moveWorkspaceArea(ids[2], std::nullopt);
    EXPECT_FALSE(store.hasPendingSessionSave()) << "moves that change nothing schedule nothing";
    // The second argument names the workspace to insert before, and no value means the end. Order
    // 0, 1, 2 becomes 1, 2, 0, and the next move puts 0 back before 1.
    store.moveWorkspaceArea(ids[0], std::nullopt);
    EXPECT_EQ(store.workspaceAreaIDs(), (QList<QUuid> { ids[1], ids[2], ids[0] }));
    store.moveWorkspaceArea(ids[0], ids[1]);
    EXPECT_EQ(store.workspaceAreaIDs(), ids);
}

TEST(KavrelloWorkspaceStore, LayoutCommandsReachTheActiveWorkspace)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea(QUrl::fromLocalFile("/w"));
    const QUuid id = *store.activeWorkspaceAreaID();
    f.recorder.take();
    const int revision = store.terminalLayoutRevision();

    store.splitTerminal(TerminalSplitAxis::horizontal);
    EXPECT_EQ(store.terminalLayoutRevision(), revision + 1);
    EXPECT_EQ(store.activeWorkspaceArea()->terminalLayout.panes.size(), 2);
    // The roots event follows the layout change even though the list is still just /w, so
    // receivers can't take it as proof that the roots differ.
    EXPECT_EQ(f.recorder.take(), (Events { tickle, tickle, E::WorkspaceTerminalLayoutChanged { id },
                                     E::WorkspaceRootsChanged { id, { QUrl::fromLocalFile("/w") } }, tickle }));

    // A workspace without a focused pane: a move does nothing, a split opens a terminal in its
    // root instead.
    KavrelloSessionSnapshot empty;
    // The area has a root folder but no panes and no layout tree, a state that createWorkspaceArea
    // does not produce, so it is brought in through a snapshot.
    KavrelloWorkspaceArea bare;
    bare.id = QUuid::createUuid();
    bare.rootURL = QUrl::fromLocalFile("/bare");
    empty.workspaceAreas = { bare };
    store.applySessionSnapshot(empty);
    const int before = store.terminalLayoutRevision();
    store.moveTerminal(TerminalMoveDirection::left);
    EXPECT_EQ(store.terminalLayoutRevision(), before) << "a move that cannot act raises nothing";
    store.splitTerminal(TerminalSplitAxis::vertical);
    // The split counts as one layout change although it opens the first pane instead of dividing
    // one, hence a single pane afterwards.
    EXPECT_EQ(store.terminalLayoutRevision(), before + 1);
    ASSERT_EQ(store.activeWorkspaceArea()->terminalLayout.panes.size(), 1);
    EXPECT_EQ(store.activeWorkspaceArea()->terminalLayout.panes.begin()->cwdURL, QUrl::fromLocalFile("/bare"));

    EXPECT_TRUE(store.availableMoveDirections(TerminalPaneID("nowhere")).empty());
}

TEST(KavrelloWorkspaceStore, RatiosAreClampedAndStoredOnlyWhenTheyMove)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea();
    struct Row {
        const char* key;
        double ratio;
        double stored;
        bool scheduled;
    };
    // Row order matters: the second row needs the 0.85 stored by the first. There 0.8505 clamps to
    // 0.85 and changes nothing. For the unused key 0.5004 is in range but too close to the default
    // 0.5 to be stored. NaN ends at the lower bound 0.15 like -3, so it never reaches the layout.
    const Row rows[] = {
        { "k", 0.9, 0.85, true },
        { "k", 0.8505, 0.85, false },
        { "fresh", 0.5004, 0.5, false },
        { "nan", std::nan(""), 0.15, true },
        { "low", -3, 0.15, true },
    };
    for (const Row& row : rows) {
        // Clears the save left by the row before, so that the pending flag speaks for this row
        // alone.
        f.timers->advance(10000);
        store.setTerminalSplitRatio(row.key, row.ratio);
        EXPECT_DOUBLE_EQ(store.terminalSplitRatio(row.key), row.stored) << row.key;
        EXPECT_EQ(store.hasPendingSessionSave(), row.scheduled) << row.key;
    }
    const QUuid id = *store.activeWorkspaceAreaID();
    // The editor ratio has the same lower bound, 0.1 becoming 0.15, and reading it without a
    // workspace yields the default 0.5.
    store.setEditorTerminalSplitRatio(id, 0.1);
    EXPECT_DOUBLE_EQ(store.editorTerminalSplitRatio(id), 0.15);
    EXPECT_DOUBLE_EQ(store.editorTerminalSplitRatio(std::nullopt), 0.5);
}

TEST(KavrelloWorkspaceStore, RootsOfAnArea)
{
    // Builds an area with one pane per folder, named P1, P2 and so on. Each id goes into both the
    // pane map and the layout tree, since the two have to agree; with no folders the tree stays
    // unset because there is nothing to chain.
    const auto area = [](const QList<const char*>& folders, const char* root = "/p") {
        KavrelloWorkspaceArea result;
        result.rootURL = QUrl::fromLocalFile(root);
        QList<TerminalLayoutNode> leaves;
        int n = 0;
        for (const char* folder : folders) {
            const TerminalPaneID id(QStringLiteral("P%1").arg(++n));
            result.terminalLayout.panes.insert(id, TerminalPane(id, "t", QUrl::fromLocalFile(folder)));
            leaves.append(TerminalLayoutNode::pane(id));
        }
        if (!leaves.isEmpty())
            result.terminalLayout.root = TerminalGrid::chain(leaves, TerminalSplitAxis::vertical);
        return result;
    };
    const auto urls = [](const QList<const char*>& paths) {
        QList<QUrl> result;
        for (const char* path : paths)
            result.append(QUrl::fromLocalFile(path));
        return result;
    };
    // A folder inside another listed folder is dropped, so /p/a covers /p/a/b. The next case shows
    // that whole path components are compared: /p/ab begins with the text /p/a but is not inside
    // it. Spellings of one folder, such as /p/./a, count once.
    EXPECT_EQ(KavrelloWorkspaceStore::roots(area({ "/p/a", "/p/a/b", "/q" })), urls({ "/p/a", "/q" }));
    EXPECT_EQ(KavrelloWorkspaceStore::roots(area({ "/p/a", "/p/ab" })), urls({ "/p/a", "/p/ab" }));
    EXPECT_EQ(KavrelloWorkspaceStore::roots(area({ "/p/a", "/p/./a" })), urls({ "/p/a" }));
    EXPECT_EQ(KavrelloWorkspaceStore::roots(area({})), urls({ "/p" }));
    EXPECT_EQ(KavrelloWorkspaceStore::roots(area({ "/p/x", "/p/y" })), urls({ "/p/x", "/p/y" })) << "the root counts only without panes";

    // The tree names a pane that the map lacks. Such a leaf contributes no folder, and the area
    // falls back to its root as if it had no panes.
    KavrelloWorkspaceArea dangling = area({});
    dangling.terminalLayout.root = TerminalLayoutNode::pane("missing");
    EXPECT_EQ(KavrelloWorkspaceStore::roots(dangling), urls({ "/p" }));
}

TEST(KavrelloWorkspaceStore, ClosingDetachingAndMovingPanes)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea(QUrl::fromLocalFile("/w"));
    const QUuid id = *store.activeWorkspaceAreaID();
    // The file is visited before the terminal, so closing P1 later must remove a newer entry and
    // uncover the file as the current place.
    store.recordNavigationVisit(NavigationHistoryDomain::NavigationLocation { { "file:/w/a" }, NavigationHistoryDomain::NavigationLocationKind::document,
                                    "a", std::nullopt, NavigationHistoryDomain::NavigationTarget::File { "/w/a" }, std::nullopt, {} },
        id);
    store.recordTerminalVisit(TerminalPaneID("P1"));
    store.splitTerminal(TerminalSplitAxis::vertical);
    // An unknown pane gives an empty result and makes no workspace.
    EXPECT_FALSE(store.moveTerminalPaneToNewWorkspace(TerminalPaneID("P9")).has_value());
    f.recorder.take();

    const int revision = store.terminalLayoutRevision();
    store.closeTerminalPane(TerminalPaneID("P1"));
    EXPECT_EQ(store.terminalLayoutRevision(), revision + 1);
    EXPECT_EQ(f.released, QList<TerminalPaneID> { TerminalPaneID("P1") });
    EXPECT_EQ(f.recorder.take(), (Events { tickle, E::TerminalPaneClosed { TerminalPaneID("P1"), id }, E::WorkspaceTerminalLayoutChanged { id },
                                     E::WorkspaceRootsChanged { id, { QUrl::fromLocalFile("/w") } }, tickle }));
    const auto history = store.activeNavigationSnapshot();
    EXPECT_EQ(history.current->id.rawValue, "file:/w/a") << "the closed pane's place leaves the history";
    EXPECT_TRUE(history.backStack.isEmpty());

    // The single pane of the single workspace never moves out.
    EXPECT_FALSE(store.moveTerminalPaneToNewWorkspace(TerminalPaneID("P2")).has_value());
    store.splitTerminal(TerminalSplitAxis::vertical);
    f.released.clear();
    // The pane created by the split just above is P3. Moving it returns the id of the new
    // workspace, which is already active by then and keeps /w as its root.
    const auto moved = store.moveTerminalPaneToNewWorkspace(TerminalPaneID("P3"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(store.activeWorkspaceAreaID(), moved);
    EXPECT_EQ(store.activeWorkspaceArea()->title, "Moon Base");
    EXPECT_EQ(store.activeWorkspaceArea()->rootURL, QUrl::fromLocalFile("/w"));
    EXPECT_TRUE(f.released.isEmpty()) << "a moved pane keeps its terminal";

    // Detaching the only pane of a workspace that is not the only one closes it, releasing nothing.
    const auto detached = store.detachTerminalPane(TerminalPaneID("P3"));
    ASSERT_TRUE(detached.has_value());
    EXPECT_EQ(detached->id, TerminalPaneID("P3"));
    EXPECT_EQ(store.workspaceAreaIDs(), QList<QUuid> { id });
    EXPECT_TRUE(f.released.isEmpty());
    f.recorder.take();
    // The pane left the store with the first detach, so a second attempt finds nothing, returns
    // empty and publishes no event.
    EXPECT_FALSE(store.detachTerminalPane(TerminalPaneID("P3")).has_value());
    EXPECT_TRUE(f.recorder.take().empty());

    // Titles of panes of a background workspace are not recorded.
    store.createWorkspaceArea();
    f.timers->advance(10000);
    store.updateTerminalPaneTitle(TerminalPaneID("P2"), "vim");
    EXPECT_FALSE(store.hasPendingSessionSave());
}

TEST(KavrelloWorkspaceStore, TerminalsOfAClosedWorkspaceAreReleasedInTreeOrder)
{
    StoreFixture f;
    KavrelloWorkspaceArea area;
    // The pane map stays empty on purpose: the release walks the layout tree alone, depth first
    // with the first child before the second, giving A, then B and C from the nested split.
    area.terminalLayout.root = TerminalLayoutNode::split(TerminalSplitAxis::vertical, TerminalLayoutNode::pane("A"),
        TerminalLayoutNode::split(TerminalSplitAxis::horizontal, TerminalLayoutNode::pane("B"), TerminalLayoutNode::pane("C")));
    f.store->releaseTerminals(area);
    EXPECT_EQ(f.released, (QList<TerminalPaneID> { "A", "B", "C" }));
}

TEST(KavrelloWorkspaceStore, SwitcherStepsWrapsAndCommitsWhenControlIsReleased)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    for (int i = 0; i < 3; ++i)
        store.createWorkspaceArea();
    const QList<QUuid> ids = store.workspaceAreaIDs();
    store.activateWorkspaceArea(ids[1]);

    f.controlHeld = true;
    // The argument asks for reverse, so false steps forward: from the active ids[1] to ids[2],
    // then past the end to ids[0].
    store.advanceWorkspaceSwitcher(false);
    store.advanceWorkspaceSwitcher(false);
    EXPECT_EQ(store.workspaceSwitcherSelectedArea()->id, ids[0]) << "stepping wraps";
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[1]) << "stepping activates nothing";

    // Looks at 0.9, 2.3 and 4.3 s find Control held; at 7.1 s it is up.
    f.timers->advance(4300);
    EXPECT_TRUE(store.workspaceSwitcher().has_value());
    // Letting go is noticed at the next look, not at once. The clock stands at 4300 ms; 2799 more
    // gives 7099 with the overlay still open, and one more reaches 7100, where the selection is
    // committed.
    f.controlHeld = false;
    f.timers->advance(2799);
    EXPECT_TRUE(store.workspaceSwitcher().has_value());
    f.timers->advance(1);
    EXPECT_FALSE(store.workspaceSwitcher().has_value());
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[0]);

    // Held past the fourth look: the fallback gives up.
    f.controlHeld = true;
    store.advanceWorkspaceSwitcher(true);
    EXPECT_EQ(store.workspaceSwitcherSelectedArea()->id, ids[2]) << "reverse from the first selects the last";
    f.timers->advance(60000);
    EXPECT_TRUE(store.workspaceSwitcher().has_value());
    // Cancelling drops the selected ids[2] without activating it.
    store.cancelWorkspaceSwitcher();
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[0]);

    // The selected workspace closes before the commit: the overlay hides, the active one stays.
    store.advanceWorkspaceSwitcher(false);
    // Forward from ids[0] selected ids[1], so that is the workspace removed here, and the commit
    // has to cope with a selection that no longer exists.
    store.closeWorkspaceArea(store.workspaceSwitcher()->selectedAreaID);
    store.commitWorkspaceSwitcher();
    EXPECT_FALSE(store.workspaceSwitcher().has_value());
    EXPECT_EQ(store.activeWorkspaceAreaID(), ids[0]);
}

TEST(KavrelloWorkspaceStore, NavigationVisitsWriteTheAreaOnlyWhenTheHistoryChangesShape)
{
    StoreFixture f;
    KavrelloWorkspaceStore& store = *f.store;
    store.createWorkspaceArea();
    const QUuid id = *store.activeWorkspaceAreaID();
    // Two locations for the same path share an id and differ in the line alone, which is what
    // makes the second visit merge with the first.
    const auto at = [](const char* path, qint64 line) {
        return NavigationHistoryDomain::NavigationLocation { { QStringLiteral("file:") + path }, NavigationHistoryDomain::NavigationLocationKind::document,
            path, std::nullopt, NavigationHistoryDomain::NavigationTarget::File { path }, NavigationHistoryDomain::NavigationSelection::Text { line, 1 }, {} };
    };
    store.recordNavigationVisit(at("/a", 10), id);
    f.timers->advance(10000);
    store.recordNavigationVisit(at("/a", 11), id);
    EXPECT_FALSE(store.hasPendingSessionSave()) << "a merged visit stays in the cache";
    EXPECT_EQ(store.activeNavigationSnapshot().current, at("/a", 11));
    EXPECT_EQ(store.activeWorkspaceArea()->navigationSnapshot.current, at("/a", 10));
    store.recordNavigationVisit(at("/b", 1), id);
    EXPECT_TRUE(store.hasPendingSessionSave());
    EXPECT_EQ(store.activeWorkspaceArea()->navigationSnapshot.backStack, QList { at("/a", 11) });

    f.timers->advance(10000);
    // Nothing lies ahead after a fresh visit, so going forward returns no location and leaves the
    // history unsaved.
    EXPECT_EQ(store.applyNavigationCommand(NavigationHistoryDomain::NavigationHistoryCommand::GoForward {}), std::nullopt);
    EXPECT_FALSE(store.hasPendingSessionSave());

    // The root folder has no name of its own to show, so the generic title is used, and not the
    // pane's own title t.
    TerminalPane home(TerminalPaneID("x"), "t", QUrl::fromLocalFile("/"));
    EXPECT_EQ(KavrelloWorkspaceStore::terminalLocation(home).title, "Terminal");
}

} // namespace
} // namespace Kavrello
