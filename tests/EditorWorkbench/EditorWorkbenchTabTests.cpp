// Tabs, groups and splits: which tab is active, which group survives a close, when a document is
// released (its unsaved text on disk first), and cycling through a group's tabs.
#include "EditorWorkbenchTestSupport.h"

#include <QSignalSpy>

namespace EditorWorkbench::Testing {
namespace {

using TabTest = WorkbenchFixture;
using EditorDomain::EditorGroupID;

TEST_F(TabTest, ClosingTheLastTabLeavesOneFreshFocusedGroupAndReportsAnEmptyEditor)
{
    const QString path = write(QStringLiteral("a.txt"), "a");
    open(path);
    const EditorGroupID first = *store->windowState().focusedGroupID;
    store->closeActiveTab();
    EXPECT_FALSE(store->hasOpenTabs());
    EXPECT_EQ(emptied, 1);
    ASSERT_EQ(store->windowState().groups.size(), 1);
    EXPECT_NE(*store->windowState().focusedGroupID, first);
    EXPECT_EQ(store->existingCoordinator(QUrl::fromLocalFile(path)), nullptr);
}

// A document shown in two groups lives until its last tab closes; only then is its unsaved text
// written, with the reason of a closed tab.
TEST_F(TabTest, ADocumentInTwoGroupsIsReleasedWithItsLastTab)
{
    const QString path = write(QStringLiteral("a.txt"), "a");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    const EditorGroupID left = *store->windowState().focusedGroupID;
    store->splitRight();
    const EditorGroupID right = *store->windowState().focusedGroupID;
    ASSERT_NE(left, right);
    store->openFile(url, std::nullopt, true);
    EXPECT_EQ(store->existingCoordinator(url), editor);
    type(*editor, QStringLiteral("b"));
    // Both tabs carry the mark.
    for (const auto& group : store->windowState().groups)
        EXPECT_TRUE(group.tabs.front().isDirtySnapshot);

    store->closeActiveTab();
    EXPECT_EQ(store->windowState().groups.size(), 1);
    EXPECT_EQ(store->existingCoordinator(url), editor);
    EXPECT_TRUE(saver.calls.isEmpty());
    store->closeActiveTab();
    ASSERT_EQ(saver.calls.size(), 1);
    EXPECT_EQ(saver.calls.front().text, QStringLiteral("ab"));
    // The last tab closes once its text is on disk.
    EXPECT_EQ(store->existingCoordinator(url), editor);
    ASSERT_TRUE(processEventsUntil([&] { return store->existingCoordinator(url) == nullptr; }));
    EXPECT_EQ(read(path), QByteArray("ab"));
    EXPECT_EQ(emptied, 1);
}

TEST_F(TabTest, CyclingWrapsAroundInStripOrderAndClosingOthersOrToTheRightKeepsTheGroup)
{
    const QStringList names { QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt") };
    for (const QString& name : names)
        open(write(name, name.toUtf8()));
    const EditorGroupID group = *store->windowState().focusedGroupID;
    const auto activeTitle = [&] { return store->activeTab()->title; };
    EXPECT_EQ(activeTitle(), QStringLiteral("c.txt"));
    store->selectAdjacentTab(false);
    EXPECT_EQ(activeTitle(), QStringLiteral("a.txt"));
    store->selectAdjacentTab(true);
    EXPECT_EQ(activeTitle(), QStringLiteral("c.txt"));

    QSignalSpy changes(store.get(), &EditorWorkbenchStore::windowStateChanged);
    store->closeOtherTabs(QUuid::createUuid(), group);
    EXPECT_EQ(changes.count(), 0);

    const QUuid first = store->windowState().groups.value(group).tabs.front().id;
    store->closeTabsToRight(first, group);
    ASSERT_EQ(store->windowState().groups.value(group).tabs.size(), 1u);
    EXPECT_EQ(activeTitle(), QStringLiteral("a.txt"));
    EXPECT_EQ(emptied, 0);
    // One tab: nothing to cycle to.
    store->selectAdjacentTab(false);
    EXPECT_EQ(activeTitle(), QStringLiteral("a.txt"));
}

// Closing a tab while its file is still being read leaves nothing of the document behind.
TEST_F(TabTest, ClosingATabWhileItLoadsLeavesNoDocumentBehind)
{
    const QString path = write(QStringLiteral("a.txt"), "text");
    const QUrl url = QUrl::fromLocalFile(path);
    store->openFile(url, std::nullopt, true);
    ASSERT_TRUE(store->isLoading(url));
    store->closeActiveTab();
    ::Testing::drainPostedEvents();
    QThreadPool::globalInstance()->waitForDone();
    ::Testing::drainPostedEvents();
    EXPECT_EQ(store->existingCoordinator(url), nullptr);
    EXPECT_FALSE(store->isLoaded(url));
    EXPECT_FALSE(store->isLoading(url));
}

} // namespace
} // namespace EditorWorkbench::Testing
