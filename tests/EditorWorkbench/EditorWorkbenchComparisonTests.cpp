// Comparisons and bundles as tabs: their virtual URLs, one tab per group for one comparison,
// bundles renaming their tabs, reopening by URL, release with the last tab, the plain text of a
// comparison, and the group view showing each in its own view and mode.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorWorkbenchComparisonTextRenderer.h"
#include "EditorWorkbench/Views/EditorDiffModeToggle.h"
#include "EditorWorkbench/Views/EditorWorkbenchGroupView.h"

#include "EditorUI/Diff/EditorDiffPaneView.h"
#include "EditorUI/Diff/MultibufferAllChangesView.h"
#include "EditorUI/Diff/UnifiedDiffEditorView.h"
#include "EditorUI/Model/DiffViewStateStore.h"

#include <QLabel>
#include <QToolButton>

namespace EditorWorkbench::Testing {
namespace {

using EditorDomain::EditorComparisonBundle;
using EditorDomain::EditorComparisonDocument;
using EditorDomain::EditorComparisonLine;
using Kind = EditorDomain::EditorComparisonLineKind;
using NavigationHistoryDomain::NavigationLocation;

EditorComparisonDocument comparison(const QString& id, const QString& title = QStringLiteral("a.txt"))
{
    EditorComparisonDocument document;
    document.id = id;
    document.title = title;
    document.left.title = QStringLiteral("HEAD");
    document.left.text = QStringLiteral("a\n");
    document.right.title = QStringLiteral("Working Tree");
    document.right.text = QStringLiteral("b\n");
    document.right.documentID = EditorDomain::EditorDocumentID(QStringLiteral("/repo/") + title);
    EditorDomain::EditorComparisonHunk hunk;
    hunk.id = QStringLiteral("h1");
    hunk.header = QStringLiteral("@@ -1 +1 @@");
    hunk.oldRange = { 1, 1 };
    hunk.newRange = { 1, 1 };
    hunk.lines = { EditorComparisonLine { QStringLiteral("l1"), Kind::deletion, 1, std::nullopt, QStringLiteral("a") },
        EditorComparisonLine { QStringLiteral("l2"), Kind::insertion, std::nullopt, 1, QStringLiteral("b") } };
    document.hunks = { hunk };
    return document;
}

class ComparisonTest : public WorkbenchFixture {
protected:
    void SetUp() override
    {
        WorkbenchFixture::SetUp();
        store->navigationHandler = [this](const NavigationLocation& location) { recorded.append(location); };
    }
    int tabCount(const QUrl& url) const
    {
        int count = 0;
        for (const auto& group : store->windowState().groups)
            count += int(std::count_if(group.tabs.cbegin(), group.tabs.cend(), [&url](const auto& tab) { return tab.bufferID == url; }));
        return count;
    }
    QList<NavigationLocation> recorded;
};

TEST_F(ComparisonTest, AComparisonIdGivesOneStableURLWithItsSpacesEncoded)
{
    const QUrl url = EditorWorkbenchStore::comparisonURL(comparison(QStringLiteral("HEAD vs work/a b.txt")));
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("editor-workbench-diff://comparison/HEAD%20vs%20work/a%20b.txt"));
    EXPECT_EQ(url, EditorWorkbenchStore::comparisonURL(comparison(QStringLiteral("HEAD vs work/a b.txt"))));
    EditorComparisonBundle bundle { QStringLiteral("review 1"), QStringLiteral("Review"), {} };
    EXPECT_EQ(EditorWorkbenchStore::bundleURL(bundle).toString(QUrl::FullyEncoded), QStringLiteral("editor-workbench-diff://all-changes/review%201"));
}

// Opened again in the focused group it is one tab showing the newer document; opened in another
// group it gets a tab there too. Each user open records the comparison's place once.
TEST_F(ComparisonTest, AComparisonHasOneTabPerGroupAndKeepsTheNewestDocument)
{
    EditorComparisonDocument first = comparison(QStringLiteral("c1"));
    store->openComparison(first, true);
    const QUrl url = EditorWorkbenchStore::comparisonURL(first);
    EditorComparisonDocument second = comparison(QStringLiteral("c1"), QStringLiteral("renamed.txt"));
    store->openComparison(second, true);
    EXPECT_EQ(tabCount(url), 1);
    EXPECT_EQ(store->activeTab()->title, QStringLiteral("a.txt"));
    EXPECT_EQ(store->comparisonDocument(*store->activeTab()), second);
    EXPECT_TRUE(store->activeTab()->isPreview);
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded.front().id.rawValue, QStringLiteral("diff:c1"));
    EXPECT_EQ(recorded.front().kind, NavigationHistoryDomain::NavigationLocationKind::gitDiff);
    EXPECT_EQ(recorded.back().title, QStringLiteral("renamed.txt"));

    store->splitRight();
    store->openComparison(second, false);
    EXPECT_EQ(tabCount(url), 2);
    EXPECT_EQ(recorded.size(), 2);
    // The comparison's editor text is its plain rendering.
    EXPECT_EQ(store->coordinator(*store->activeTab())->text(), QStringLiteral("@@ -1 +1 @@\n-a\n+b"));
}

TEST_F(ComparisonTest, ABundleOpenedAgainRenamesItsTabInEveryGroup)
{
    EditorComparisonBundle bundle { QStringLiteral("review"), QStringLiteral("main \u2014 Loading\u2026"), {} };
    store->openComparisonBundle(bundle, true);
    store->splitRight();
    store->openComparisonBundle(bundle, true);
    bundle.title = QStringLiteral("main (1)");
    bundle.documents = { comparison(QStringLiteral("c1")) };
    store->openComparisonBundle(bundle, true);
    const QUrl url = EditorWorkbenchStore::bundleURL(bundle);
    EXPECT_EQ(tabCount(url), 2);
    for (const auto& group : store->windowState().groups)
        EXPECT_EQ(group.tabs.front().title, QStringLiteral("main (1)"));
    EXPECT_EQ(store->comparisonBundle(url), bundle);
    ASSERT_FALSE(recorded.isEmpty());
    EXPECT_EQ(recorded.back().id.rawValue, QStringLiteral("diff-bundle:review"));
    EXPECT_EQ(recorded.back().title, QStringLiteral("main (1)"));
}

// The history reopens a virtual document by its URL string: the open tab when there is one, the
// kept comparison otherwise; a comparison whose last tab closed is gone with its view state.
TEST_F(ComparisonTest, ReopeningByURLFindsTheTabOrTheKeptComparisonUntilItsLastTabCloses)
{
    const EditorComparisonDocument document = comparison(QStringLiteral("c1"));
    const QUrl url = EditorWorkbenchStore::comparisonURL(document);
    store->openComparison(document, true);
    store->diffViewStateStore()->setState(EditorDomain::EditorViewState {}, url.toString());
    const QString path = write(QStringLiteral("f.txt"), "f");
    open(path);
    ASSERT_NE(store->activeTab()->bufferID, url);

    EXPECT_TRUE(store->open(url.toString(), false));
    EXPECT_EQ(store->activeTab()->bufferID, url);
    EXPECT_EQ(tabCount(url), 1);
    EXPECT_FALSE(store->open(QStringLiteral("http://[bad"), true));
    EXPECT_FALSE(store->open(QString(), true));

    store->closeActiveTab();
    EXPECT_FALSE(store->comparisonDocument(EditorDomain::EditorTab { QUuid(), url, {}, false, true, false }).has_value());
    EXPECT_FALSE(store->diffViewStateStore()->state(url.toString()).has_value());
    EXPECT_FALSE(store->open(url.toString(), true));
    EXPECT_EQ(tabCount(url), 0);
}

TEST(ComparisonText, EachHunkIsItsHeaderThenItsMarkedLines)
{
    EditorComparisonDocument document = comparison(QStringLiteral("c"));
    EXPECT_EQ(EditorWorkbenchComparisonTextRenderer::text(document), QStringLiteral("@@ -1 +1 @@\n-a\n+b"));
    document.hunks.front().lines.push_back(EditorComparisonLine { QStringLiteral("l3"), Kind::context, 2, 2, QStringLiteral("c") });
    document.hunks.front().lines.push_back(EditorComparisonLine { QStringLiteral("l4"), Kind::metadata, {}, {}, QStringLiteral("\\ No newline") });
    document.hunks.push_back(document.hunks.front());
    document.hunks.back().header = QStringLiteral("@@ -9 +9 @@");
    EXPECT_EQ(EditorWorkbenchComparisonTextRenderer::text(document),
        QStringLiteral("@@ -1 +1 @@\n-a\n+b\n c\n\\ No newline\n@@ -9 +9 @@\n-a\n+b\n c\n\\ No newline"));
    document.hunks.clear();
    EXPECT_EQ(EditorWorkbenchComparisonTextRenderer::text(document), QString());
}

// A bundle's tab shows the review, a comparison's tab its path header over the unified or the
// side-by-side view; one group's toggle switches every group of the area.
TEST_F(ComparisonTest, TheGroupViewShowsEachInItsViewAndTheToggleSwitchesEveryGroup)
{
    const EditorComparisonDocument document = comparison(QStringLiteral("c1"));
    store->openComparison(document, true);
    const auto left = *store->windowState().focusedGroupID;
    store->splitRight();
    const auto right = *store->windowState().focusedGroupID;
    store->openComparisonBundle({ QStringLiteral("b"), QStringLiteral("Review"), { document } }, true);
    EditorWorkbenchGroupView leftView(*store, left);
    EditorWorkbenchGroupView rightView(*store, right);
    leftView.show();
    rightView.show();

    EXPECT_NE(leftView.comparisonView()->findChild<EditorUI::UnifiedDiffEditorView*>(), nullptr);
    EXPECT_EQ(leftView.editor(), nullptr);
    auto* path = leftView.findChild<QLabel*>(QStringLiteral("editor.diff.path"));
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->text(), QStringLiteral("/repo/a.txt"));
    auto* review = rightView.comparisonView()->findChild<EditorUI::MultibufferAllChangesView*>();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->viewMode(), EditorDomain::EditorDiffViewMode::unified);

    QToolButton* sideBySide = rightView.findChild<EditorDiffModeToggle*>()->button(EditorDomain::EditorDiffViewMode::sideBySide);
    sideBySide->click();
    ASSERT_TRUE(processEventsUntil([&] { return store->diffViewMode() == EditorDomain::EditorDiffViewMode::sideBySide; }));
    EXPECT_NE(leftView.comparisonView()->findChild<EditorUI::EditorDiffPaneView*>(), nullptr);
    EXPECT_EQ(leftView.comparisonView()->findChild<EditorUI::UnifiedDiffEditorView*>(), nullptr);
    // The review keeps its view and changes its mode.
    EXPECT_EQ(rightView.comparisonView()->findChild<EditorUI::MultibufferAllChangesView*>(), review);
    EXPECT_EQ(review->viewMode(), EditorDomain::EditorDiffViewMode::sideBySide);

    // A file tab in the group drops the comparison for the editor.
    open(write(QStringLiteral("f.txt"), "f"));
    EXPECT_EQ(rightView.comparisonView(), nullptr);
    EXPECT_NE(rightView.editor(), nullptr);
}

} // namespace
} // namespace EditorWorkbench::Testing
