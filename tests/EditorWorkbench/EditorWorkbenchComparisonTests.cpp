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

// Drives a workbench store through gtest cases and checks what its tabs, navigation records and
// group views show afterwards. Two builders supply the input: a one-line change, and a 60-line
// file long enough to fold. The identity of a comparison or bundle rests on its id, which gives
// the URL that tabs, lookups, view state and reopening share. Cases that show a view build it on
// the same store and one group id, then change the store and read the result back through the
// view's children. Where a model builds its content later, the case pumps events until the build
// count or selection arrives before reading on.
EditorComparisonDocument comparison(const QString& id, const QString& title = QStringLiteral("a.txt"))
{
    EditorComparisonDocument document;
    document.id = id;
    document.title = title;
    document.left.title = QStringLiteral("HEAD");
    document.left.text = QStringLiteral("a\n");
    document.right.title = QStringLiteral("Working Tree");
    document.right.text = QStringLiteral("b\n");
    // The path follows the title, so "c.txt" gives "/repo/c.txt". The reveal and path label checks
    // further down rely on that form.
    document.right.documentID = EditorDomain::EditorDocumentID(QStringLiteral("/repo/") + title);
    EditorDomain::EditorComparisonHunk hunk;
    hunk.id = QStringLiteral("h1");
    hunk.header = QStringLiteral("@@ -1 +1 @@");
    hunk.oldRange = { 1, 1 };
    hunk.newRange = { 1, 1 };
    // A deletion has only an old line number and an insertion only a new one; nullopt stands for
    // the side where the line does not exist.
    hunk.lines = { EditorComparisonLine { QStringLiteral("l1"), Kind::deletion, 1, std::nullopt, QStringLiteral("a") },
        EditorComparisonLine { QStringLiteral("l2"), Kind::insertion, std::nullopt, 1, QStringLiteral("b") } };
    document.hunks = { hunk };
    return document;
}

// Captures what the store reports to its navigation handler, so a case can check both how many
// places were recorded and what the last one says.
class ComparisonTest : public WorkbenchFixture {
protected:
    void SetUp() override
    {
        // gtest calls only the most derived SetUp, so the base set-up has to be called by hand,
        // and before the store is used below.
        WorkbenchFixture::SetUp();
        store->navigationHandler = [this](const NavigationLocation& location) { recorded.append(location); };
    }
    // Counts over all groups, so 2 after a split stands for one tab on each side, while 2 with a
    // single group would mean a duplicate.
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
    // The slash in the id stays a path separator and only the spaces are escaped, so "work/a
    // b.txt" ends as "work/a%20b.txt".
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QStringLiteral("editor-workbench-diff://comparison/HEAD%20vs%20work/a%20b.txt"));
    // The second document is built afresh, so the URLs are equal because the ids are, not because
    // the object is the same.
    EXPECT_EQ(url, EditorWorkbenchStore::comparisonURL(comparison(QStringLiteral("HEAD vs work/a b.txt"))));
    EditorComparisonBundle bundle { QStringLiteral("review 1"), QStringLiteral("Review"), {} };
    // Bundles use another host than comparisons, "all-changes" against "comparison", so a bundle
    // and a comparison with equal ids still get different URLs.
    EXPECT_EQ(EditorWorkbenchStore::bundleURL(bundle).toString(QUrl::FullyEncoded), QStringLiteral("editor-workbench-diff://all-changes/review%201"));
}

// Opened again in the focused group it is one tab showing the newer document; opened in another
// group it gets a tab there too. Each user open records the comparison's place once.
TEST_F(ComparisonTest, AComparisonHasOneTabPerGroupAndKeepsTheNewestDocument)
{
    EditorComparisonDocument first = comparison(QStringLiteral("c1"));
    store->openComparison(first, true);
    const QUrl url = EditorWorkbenchStore::comparisonURL(first);
    // Same id, other title: the URL stays the same while the document differs, which is what lets
    // the checks tell a reused tab from a replaced document.
    EditorComparisonDocument second = comparison(QStringLiteral("c1"), QStringLiteral("renamed.txt"));
    store->openComparison(second, true);
    EXPECT_EQ(tabCount(url), 1);
    // The tab keeps the title it was opened with even though its document is now the renamed one.
    // A bundle behaves differently and renames its tabs.
    EXPECT_EQ(store->activeTab()->title, QStringLiteral("a.txt"));
    EXPECT_EQ(store->comparisonDocument(*store->activeTab()), second);
    EXPECT_TRUE(store->activeTab()->isPreview);
    // Two opens give two records although they share one tab; the second record carries the new
    // title.
    ASSERT_EQ(recorded.size(), 2);
    EXPECT_EQ(recorded.front().id.rawValue, QStringLiteral("diff:c1"));
    EXPECT_EQ(recorded.front().kind, NavigationHistoryDomain::NavigationLocationKind::gitDiff);
    EXPECT_EQ(recorded.back().title, QStringLiteral("renamed.txt"));

    store->splitRight();
    store->openComparison(second, false);
    EXPECT_EQ(tabCount(url), 2);
    // The open with false shows the comparison in the new group but adds no record, so the count
    // stays at the 2 from before the split.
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
    // Only the title and documents change. The id stays "review", so the next open addresses the
    // same URL and has to update the existing tabs.
    bundle.title = QStringLiteral("main (1)");
    bundle.documents = { comparison(QStringLiteral("c1")) };
    store->openComparisonBundle(bundle, true);
    const QUrl url = EditorWorkbenchStore::bundleURL(bundle);
    EXPECT_EQ(tabCount(url), 2);
    // The last open happened with the right group focused, so finding the new title in the left
    // group too shows that the rename is not limited to the focused one.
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
    // View state is stored under the URL string. It is put there by hand so that its removal can
    // be seen once the last tab closes.
    store->diffViewStateStore()->setState(EditorDomain::EditorViewState {}, url.toString());
    const QString path = write(QStringLiteral("f.txt"), "f");
    open(path);
    // The file must really have taken the focus, otherwise the reopen below would pass without
    // switching tabs.
    ASSERT_NE(store->activeTab()->bufferID, url);

    EXPECT_TRUE(store->open(url.toString(), false));
    EXPECT_EQ(store->activeTab()->bufferID, url);
    EXPECT_EQ(tabCount(url), 1);
    // A malformed URL and an empty string are both refused with false.
    EXPECT_FALSE(store->open(QStringLiteral("http://[bad"), true));
    EXPECT_FALSE(store->open(QString(), true));

    // The comparison is the active tab here and its only one, so this close is the one that
    // releases the document and its view state.
    store->closeActiveTab();
    // The real tab is gone, so a tab value with a null id is made by hand to carry the URL into
    // the lookup.
    EXPECT_FALSE(store->comparisonDocument(EditorDomain::EditorTab { QUuid(), url, {}, false, true, false }).has_value());
    EXPECT_FALSE(store->diffViewStateStore()->state(url.toString()).has_value());
    EXPECT_FALSE(store->open(url.toString(), true));
    EXPECT_EQ(tabCount(url), 0);
}

// A comparison of a 60-line file changed at line 30: its unchanged stretches fold.
EditorComparisonDocument longComparison(const QString& id, const QString& name)
{
    EditorComparisonDocument document = comparison(id, name);
    EditorDomain::EditorComparisonHunk& hunk = document.hunks.front();
    hunk.lines.clear();
    QStringList left;
    QStringList right;
    for (qint64 line = 1; line <= 60; ++line) {
        if (line == 30) {
            hunk.lines.push_back({ QStringLiteral("d"), Kind::deletion, line, std::nullopt, QStringLiteral("old") });
            hunk.lines.push_back({ QStringLiteral("i"), Kind::insertion, std::nullopt, line, QStringLiteral("new") });
            left << QStringLiteral("old");
            right << QStringLiteral("new");
            continue;
        }
        hunk.lines.push_back({ QStringLiteral("c%1").arg(line), Kind::context, line, line, QStringLiteral("line %1").arg(line) });
        left << QStringLiteral("line %1").arg(line);
        right << QStringLiteral("line %1").arg(line);
    }
    document.left.text = left.join(u'\n');
    document.right.text = right.join(u'\n');
    return document;
}

// Going to another tab and back finds a diff as it was left, and an open diff takes a new theme
// at once.
TEST_F(ComparisonTest, ADiffKeepsItsExpandedStretchesAcrossTabsAndFollowsTheTheme)
{
    const EditorComparisonBundle bundle { QStringLiteral("review"), QStringLiteral("Review (1)"), { longComparison(QStringLiteral("c1"), QStringLiteral("a.txt")) } };
    store->openComparisonBundle(bundle, true);
    const auto group = *store->windowState().focusedGroupID;
    EditorWorkbenchGroupView view(*store, group);
    view.resize(900, 600);
    view.show();
    // Looks the review up anew on each call, because the comparison view is null while a file tab
    // is active and the review may only be reached through it.
    const auto review = [&] { return view.comparisonView() ? view.comparisonView()->findChild<EditorUI::MultibufferAllChangesView*>() : nullptr; };
    ASSERT_TRUE(review());
    // The review builds its buffer as events run, so folds can be counted only after the first
    // build is in.
    ASSERT_TRUE(processEventsUntil([&] { return review()->model().buildCount() == 1; }));
    const qint64 folded = review()->model().collapsedCount();
    ASSERT_EQ(folded, 2);
    review()->model().expandFold(0);
    EXPECT_EQ(review()->model().collapsedCount(), 1);

    open(write(QStringLiteral("f.txt"), "f"));
    EXPECT_EQ(view.comparisonView(), nullptr);
    ASSERT_TRUE(store->open(EditorWorkbenchStore::bundleURL(bundle).toString(), false));
    ASSERT_TRUE(review());
    EXPECT_EQ(review()->model().collapsedCount(), 1) << "the stretch expanded before stays expanded";

    // A single comparison's view too, in either mode.
    const EditorComparisonDocument single = longComparison(QStringLiteral("c2"), QStringLiteral("b.txt"));
    store->openComparison(single, true);
    auto* unified = view.comparisonView()->findChild<EditorUI::UnifiedDiffEditorView*>();
    ASSERT_TRUE(unified);
    // Read straight after the open without pumping events: the single comparison's folds are
    // expected at once, unlike the review's.
    ASSERT_EQ(unified->model().collapsedCount(), 2);
    unified->model().expandGap(unified->model().collapsedFolds().front());
    ASSERT_TRUE(store->open(EditorWorkbenchStore::bundleURL(bundle).toString(), false));
    ASSERT_TRUE(store->open(EditorWorkbenchStore::comparisonURL(single).toString(), false));
    // The same view object must come back after the trip to the bundle; the expansion is then
    // checked on the model it still holds.
    ASSERT_EQ(view.comparisonView()->findChild<EditorUI::UnifiedDiffEditorView*>(), unified);
    EXPECT_EQ(unified->model().collapsedCount(), 1);

    // The theme: the review's two editors, and the comparison's.
    ASSERT_NE(store->editorThemeSelectionRaw(), QStringLiteral("tokyoNight"));
    // The check above makes sure the theme is really a change. The single comparison is the active
    // tab at this point and the review is not, so the review is checked after going back to it.
    store->setEditorThemeSelection(QStringLiteral("tokyoNight"));
    EXPECT_EQ(unified->model().coordinator().themeSelectionRaw(), QStringLiteral("tokyoNight"));
    ASSERT_TRUE(store->open(EditorWorkbenchStore::bundleURL(bundle).toString(), false));
    EXPECT_EQ(review()->model().coordinator().themeSelectionRaw(), QStringLiteral("tokyoNight"));
    EXPECT_EQ(review()->baseModel().coordinator().themeSelectionRaw(), QStringLiteral("tokyoNight"));
}

// A file picked in Source Control opens the review at that file, once its buffer is built, and
// the review says it is loading meanwhile rather than that there is nothing.
TEST_F(ComparisonTest, ARevealBringsTheNamedFileOfTheReviewIntoView)
{
    EditorComparisonBundle bundle { QStringLiteral("all-changes"), QStringLiteral("All Changes \u2014 Loading\u2026"), {} };
    store->openComparisonBundle(bundle, true);
    EditorWorkbenchGroupView view(*store, *store->windowState().focusedGroupID);
    view.resize(900, 600);
    view.show();
    auto* review = view.comparisonView()->findChild<EditorUI::MultibufferAllChangesView*>();
    ASSERT_TRUE(review);
    // An empty bundle counts as a build too, which is why the build with documents is awaited as
    // number 2 below.
    ASSERT_TRUE(processEventsUntil([&] { return review->model().buildCount() == 1; }));
    const auto* empty = review->findChild<QLabel*>(QStringLiteral("editor.allChanges.empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->text(), QStringLiteral("Loading changes\u2026"));

    bundle.title = QStringLiteral("All Changes (3)");
    bundle.documents = { longComparison(QStringLiteral("c1"), QStringLiteral("a.txt")), longComparison(QStringLiteral("c2"), QStringLiteral("b.txt")),
        longComparison(QStringLiteral("c3"), QStringLiteral("c.txt")) };
    store->openComparisonBundle(bundle, true);
    // Asked for right after the open, before events have run, so the request has to be kept until
    // the section it names exists.
    store->requestSectionReveal(QStringLiteral("/repo/c.txt"));
    ASSERT_TRUE(processEventsUntil([&] { return review->model().buildCount() == 2 && !review->model().isBuilding(); }));
    const auto& files = review->model().files();
    ASSERT_EQ(files.size(), 3u);
    ASSERT_TRUE(processEventsUntil([&] { return review->model().coordinator().selectionRange().start.line == files[2].lineOffset + 1; }));
    EXPECT_EQ(review->model().activeFile(), QStringLiteral("/repo/c.txt"));

    // Loading again keeps the files shown; the reveal lands once the new documents are built.
    bundle.title = QStringLiteral("All Changes \u2014 Loading\u2026");
    const auto documents = bundle.documents;
    // The documents are set aside and cleared under the same id, as a reload would look; the three
    // files must still be in the model right after this open.
    bundle.documents.clear();
    store->openComparisonBundle(bundle, true);
    EXPECT_EQ(review->model().files().size(), 3u);
    bundle.title = QStringLiteral("All Changes (3)");
    bundle.documents = documents;
    store->openComparisonBundle(bundle, true);
    store->requestSectionReveal(QStringLiteral("/repo/a.txt"));
    ASSERT_TRUE(processEventsUntil([&] { return review->model().coordinator().selectionRange().start.line == 1; }));
}

TEST(ComparisonText, EachHunkIsItsHeaderThenItsMarkedLines)
{
    EditorComparisonDocument document = comparison(QStringLiteral("c"));
    EXPECT_EQ(EditorWorkbenchComparisonTextRenderer::text(document), QStringLiteral("@@ -1 +1 @@\n-a\n+b"));
    // A context line gets a leading space and a metadata line is written as it is, so "c" becomes
    // " c" and the backslash text gains no marker.
    document.hunks.front().lines.push_back(EditorComparisonLine { QStringLiteral("l3"), Kind::context, 2, 2, QStringLiteral("c") });
    document.hunks.front().lines.push_back(EditorComparisonLine { QStringLiteral("l4"), Kind::metadata, {}, {}, QStringLiteral("\\ No newline") });
    // The copy repeats the lines under another header, which shows that hunks are joined by a
    // single newline with no blank line between them.
    document.hunks.push_back(document.hunks.front());
    document.hunks.back().header = QStringLiteral("@@ -9 +9 @@");
    EXPECT_EQ(EditorWorkbenchComparisonTextRenderer::text(document),
        QStringLiteral("@@ -1 +1 @@\n-a\n+b\n c\n\\ No newline\n@@ -9 +9 @@\n-a\n+b\n c\n\\ No newline"));
    document.hunks.clear();
    // No hunks give an empty text, without a header or a stray newline.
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
    // The split moved the focus to the new group, so the bundle lands on the right and the
    // comparison stays on the left.
    store->openComparisonBundle({ QStringLiteral("b"), QStringLiteral("Review"), { document } }, true);
    EditorWorkbenchGroupView leftView(*store, left);
    EditorWorkbenchGroupView rightView(*store, right);
    leftView.show();
    rightView.show();

    EXPECT_NE(leftView.comparisonView()->findChild<EditorUI::UnifiedDiffEditorView*>(), nullptr);
    // A group showing a comparison offers no file editor; the last checks see the reverse once a
    // file is opened.
    EXPECT_EQ(leftView.editor(), nullptr);
    auto* path = leftView.findChild<QLabel*>(QStringLiteral("editor.diff.path"));
    ASSERT_NE(path, nullptr);
    // The label shows the right side's document path, not the tab's title "a.txt".
    EXPECT_EQ(path->text(), QStringLiteral("/repo/a.txt"));
    auto* review = rightView.comparisonView()->findChild<EditorUI::MultibufferAllChangesView*>();
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->viewMode(), EditorDomain::EditorDiffViewMode::unified);

    // The toggle is clicked in the right group only, so the change seen on the left has to travel
    // through the store's shared mode.
    QToolButton* sideBySide = rightView.findChild<EditorDiffModeToggle*>()->button(EditorDomain::EditorDiffViewMode::sideBySide);
    sideBySide->click();
    ASSERT_TRUE(processEventsUntil([&] { return store->diffViewMode() == EditorDomain::EditorDiffViewMode::sideBySide; }));
    EXPECT_NE(leftView.comparisonView()->findChild<EditorUI::EditorDiffPaneView*>(), nullptr);
    // The single comparison swaps its widget for the side-by-side one, so a pointer to the unified
    // view must not be kept across a mode change.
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
