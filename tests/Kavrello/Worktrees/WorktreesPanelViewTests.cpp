/*
 * Drives a shown panel view over a live store and checks what the user sees together with what
 * reaches the store's actions. Rows are put in place through load(), then clicks and keys go to
 * the view, and the results are read back from the store and from the fixture's lists of diffs and
 * links. Time in the store and view comes from one fake source that a test moves by hand, while
 * work that finishes later is awaited by running the event loop.
 */
#include "Kavrello/Worktrees/WorktreesPanelView.h"

#include "EventLoopTestSupport.h"
#include "FakeTimerSource.h"
#include "FocusManagement/FocusRegistry.h"
#include "Kavrello/Panes/Views/BrailleSpinner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using Kavrello::BranchNodeVM;
using Kavrello::WorktreesPanelStore;
using Kavrello::WorktreesPanelView;

namespace {

// Depth 0 makes the row a trunk. The id comes from the repository path and branch alone, so
// node("topic", 1).id() matches a loaded "topic" row that also has a parent.
BranchNodeVM node(const QString& branch, qint64 depth, std::optional<QString> parent = std::nullopt, bool hasChildren = false)
{
    BranchNodeVM made;
    made.branch = branch;
    made.repoPath = QUrl::fromLocalFile("/repo");
    made.repoName = "repo";
    made.depth = depth;
    made.isTrunk = depth == 0;
    made.parentBranch = parent;
    made.hasChildren = hasChildren;
    return made;
}

struct PanelFixture : ::testing::Test {
    std::shared_ptr<Testing::FakeTimerSource> timers = std::make_shared<Testing::FakeTimerSource>();
    std::shared_ptr<FocusManagement::FocusRegistry> registry = std::make_shared<FocusManagement::FocusRegistry>();
    WorktreesPanelStore store { WorktreesPanelStore::Dependencies { nullptr, timers, {}, [](const QUrl&) { return nullptr; } } };
    int focusCalls = 0;
    QList<QStringList> diffs;
    QList<QUrl> opened;
    // Declared after the store it is built on, so it is destroyed before it.
    std::unique_ptr<WorktreesPanelView> view;

    void SetUp() override
    {
        view = std::make_unique<WorktreesPanelView>(store,
            WorkspacePanel::WorkspacePanelFocus { registry, FocusManagement::FocusTargetID { "kavrello.rightPanel.worktrees" }, [this] { ++focusCalls; } },
            WorkspacePanel::WorkspacePanelViewServices { timers, nullptr });
        // Row widths, and so the click positions the tests work out, follow from this size.
        view->resize(320, 400);
        // isVisible() is true only when the ancestors are shown too, so the visibility checks need
        // the panel on screen.
        view->show();
        store.actions.openDiff = [this](const QString& branch, const QString& base, const QUrl& repo) { diffs.append({ branch, base, repo.path() }); };
        store.actions.openURL = [this](const QUrl& url) { opened.append(url); };
    }
    // Hands the store finished rows, so no git has to run for tests that are only about the view.
    void load(QList<BranchNodeVM> nodes) { store.applyBuild({ std::move(nodes), {} }); }
    QRect rowRect(int row) const { return view->list()->visualRect(view->list()->model()->index(row, 0)); }
};

TEST_F(PanelFixture, TheListGivesWayToLoadingAndEmptyMessagesAndTheClearButtonFollowsTheQuery)
{
    // Nothing has been loaded yet, so this is the state of an empty store with an empty query.
    EXPECT_FALSE(view->list()->isVisible());
    EXPECT_EQ(view->messageTitle()->text(), "No branches");
    EXPECT_TRUE(view->messageHint()->isVisible());
    EXPECT_FALSE(view->clearButton()->isVisible());

    QTest::keyClicks(view->searchField(), "zz");
    EXPECT_EQ(store.searchQuery(), "zz");
    EXPECT_EQ(view->messageTitle()->text(), "No matches");
    EXPECT_FALSE(view->messageHint()->isVisible());
    ASSERT_TRUE(view->clearButton()->isVisible());
    QTest::mouseClick(view->clearButton(), Qt::LeftButton);
    EXPECT_EQ(view->searchField()->text(), "");
    EXPECT_FALSE(view->clearButton()->isVisible());

    // A folder in no repository yields no rows, so the build can finish while the list stays
    // empty.
    QTemporaryDir outside;
    store.setRoots({ QUrl::fromLocalFile(outside.path()) });
    store.rebuild();
    // Checked before the event loop runs again, while the build still counts as loading.
    EXPECT_EQ(view->messageTitle()->text(), "Loading branches\u2026");
    EXPECT_TRUE(view->spinner()->isVisible());
    ASSERT_TRUE(Testing::processEventsUntil([&] { return !store.isLoading(); }));
    EXPECT_FALSE(view->spinner()->isVisible());

    load({ node("main", 0, {}, true), node("topic", 1, "main") });
    EXPECT_TRUE(view->list()->isVisible());
    EXPECT_EQ(view->list()->model()->rowCount(), 2);
}

TEST_F(PanelFixture, ClicksOnANameSelectAndOpenTheDiffWhileTheBadgeLineOnlyTakesFocusAndABrokenLinkOpensNothing)
{
    BranchNodeVM withPR = node("pr", 1, "main");
    withPR.pr = GitInfrastructure::GitHubPR { 5, "pr", "release", false, "https://github.com/o/r/pull/5", "T" };
    BranchNodeVM brokenPR = node("broken", 1, "main");
    brokenPR.pr = GitInfrastructure::GitHubPR { 6, "broken", "main", false, "not a link", "T" };
    load({ node("main", 0, {}, true), node("topic", 1, "main"), withPR, brokenPR });

    // Layout rectangles are relative to the row, so each click adds the row's top left corner to
    // them.
    const auto layoutOf = [&](int row) { return view->row(row).layout(rowRect(row).width()); };
    view->clickAt(rowRect(1).topLeft() + layoutOf(1).nameText.center());
    EXPECT_EQ(store.selectedID(), node("topic", 1).id());
    EXPECT_EQ(focusCalls, 1);
    // The parent branch is passed as the base of the diff.
    EXPECT_EQ(diffs, (QList<QStringList> { { "topic", "main", "/repo" } }));

    // The top edge moves 5 + 24 + 2 + 1 = 32 pixels down the row and the right edge 2 pixels in.
    // The click below is therefore 34 pixels under the row's top and 4 left of its right edge.
    const QRect badgeLine = QRect(rowRect(2).topLeft(), QSize(rowRect(2).width(), layoutOf(2).height)).adjusted(0, 5 + 24 + 2 + 1, -2, 0);
    view->clickAt(QPoint(badgeLine.right() - 2, badgeLine.top() + 2));
    EXPECT_EQ(store.selectedID(), node("topic", 1).id()) << "the badge line does not select";
    EXPECT_EQ(focusCalls, 2);

    view->clickAt(rowRect(2).topLeft() + layoutOf(2).pullRequest->center());
    view->clickAt(rowRect(3).topLeft() + layoutOf(3).pullRequest->center());
    // Both links were clicked, but the text "not a link" adds no entry.
    EXPECT_EQ(opened, QList<QUrl> { QUrl("https://github.com/o/r/pull/5") });

    // The trunk has three children, so collapsing it leaves one row of four, and no second diff is
    // opened.
    view->clickAt(rowRect(0).topLeft() + layoutOf(0).nameText.center());
    EXPECT_EQ(store.nodes().size(), 1) << "a trunk's name collapses it";
    EXPECT_EQ(diffs.size(), 1);
}

TEST_F(PanelFixture, TheListTakesArrowsReturnAndKeypadEnterOnlyWithoutModifiersAndAFocusRequestSelects)
{
    load({ node("main", 0, {}, true), node("a", 1, "main"), node("b", 1, "main") });
    QApplication::setActiveWindow(view.get());
    // The window put the keyboard in the search field, which a request leaves there: it starts
    // outside the panel, as when the user comes from a terminal.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    EXPECT_TRUE(registry->requestFocus(FocusManagement::FocusTargetID { "kavrello.rightPanel.worktrees" }, FocusManagement::FocusReason { "test" }));
    timers->advance(200);
    ASSERT_TRUE(Testing::processEventsUntil([&] { return view->list()->hasFocus(); }));
    EXPECT_EQ(store.selectedID(), node("main", 0).id()) << "gaining focus selects the first row";

    QListView* list = view->list();
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(store.selectedID(), node("a", 1).id());
    // The selection is on "a" with "b" below it, so a modified Down that was obeyed would show up
    // as "b".
    for (const Qt::KeyboardModifier modifier : { Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier }) {
        QTest::keyClick(list, Qt::Key_Down, modifier);
        EXPECT_EQ(store.selectedID(), node("a", 1).id()) << modifier;
    }
    // Qt marks keypad keys with KeypadModifier, so this one modifier must not block the key.
    QTest::keyClick(list, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(diffs.size(), 2);
    // On a child, Left goes to its parent; on the open trunk, the next Left collapses it.
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(store.selectedID(), node("main", 0).id());
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_EQ(store.nodes().size(), 1);
    EXPECT_FALSE(view->handleKey(Qt::Key_A, Qt::NoModifier));
}

TEST_F(PanelFixture, ANewSelectionFarDownIsCentredInTheList)
{
    QList<BranchNodeVM> nodes { node("main", 0, {}, true) };
    // Two-digit names b00 to b59 follow the trunk, which makes 61 rows, and nodes[50] is b49.
    for (int i = 0; i < 60; ++i)
        nodes.append(node(QString("b%1").arg(i, 2, 10, QChar('0')), 1, "main"));
    load(nodes);
    store.setSelectedID(nodes[50].id());
    // The scroll may take several turns of the event loop. One pixel of slack covers the rounding
    // of the halved heights.
    ASSERT_TRUE(Testing::processEventsUntil([&] {
        return std::abs(rowRect(50).center().y() - view->list()->viewport()->height() / 2) <= 1;
    }, 3000));
}

} // namespace
