#include "WorkspacePanel/Adapters/WorkspacePanelMultiRootFileSystemAdapter.h"

#include "GitInfrastructure/LocalGitWorkspaceService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace WorkspacePanel;
using FileSystemDomain::FileSystemError;
using FileSystemDomain::FileSystemFailure;
using WorkspacePanelDomain::WorkspacePanelFolderLoadState;

namespace {

// A temporary folder filled by relative paths.
class TempTree {
public:
    QString path() const { return QDir::cleanPath(dir_.path()); }
    QString path(const QString& relative) const { return path() + u'/' + relative; }
    void write(const QString& relative, const QByteArray& bytes = {}) const
    {
        const QString full = path(relative);
        QDir().mkpath(full.left(full.lastIndexOf(u'/')));
        QFile file(full);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(path(relative)); }

private:
    QTemporaryDir dir_;
};

WorkspacePanelItemID itemID(const QString& raw) { return WorkspacePanelItemID { raw }; }

FileSystemError serviceError(const FileSystemFailure& failure)
{
    EXPECT_TRUE(std::holds_alternative<FileSystemError>(failure));
    return std::holds_alternative<FileSystemError>(failure) ? std::get<FileSystemError>(failure) : FileSystemError {};
}

QStringList itemNames(const QList<WorkspacePanelItem>& items)
{
    QStringList list;
    for (const WorkspacePanelItem& item : items)
        list << item.name;
    return list;
}

// A workspace of two roots, the second inside the first: outer/ and outer/inner/.
struct TwoRoots {
    TempTree tree;
    WorkspacePanelMultiRootFileSystemAdapter adapter { {} };
    WorkspacePanelItemID outer;
    WorkspacePanelItemID inner;

    TwoRoots()
    {
        tree.write("outer/a.txt", "needle in outer\n");
        tree.write("outer/docs/deep/note.md", "nothing\n");
        tree.write("outer/inner/b.txt", "first\n  needle in inner  \n");
        tree.write("outer/inner/sub/c.txt");
        adapter = WorkspacePanelMultiRootFileSystemAdapter::local(
            { QUrl::fromLocalFile(tree.path("outer")), QUrl::fromLocalFile(tree.path("outer/inner")) });
        outer = adapter.rootIDs().value(0);
        inner = adapter.rootIDs().value(1);
    }
    WorkspacePanelItemID in(const WorkspacePanelItemID& root, const QString& relative) const { return itemID(root.rawValue + u'/' + relative); }
};

} // namespace

TEST(WorkspacePanelAdapters, RootIdsAreTheFnv1aOfTheStandardizedPath)
{
    // Published FNV-1a 64 test vectors, then a path with a two-byte character hashed by an
    // independent implementation, written three ways.
    using GitInfrastructure::LocalGitWorkspaceService;
    EXPECT_EQ(LocalGitWorkspaceService::repositoryID("a").rawValue, QStringLiteral("af63dc4c8601ec8c"));
    EXPECT_EQ(LocalGitWorkspaceService::repositoryID("foobar").rawValue, QStringLiteral("85944171f73967e8"));
    const auto hashOf = [](const QString& path) {
        return WorkspacePanelMultiRootFileSystemAdapter::rootDescriptors({ QUrl::fromLocalFile(path) }).value(0).id.rawValue;
    };
    EXPECT_EQ(hashOf(QStringLiteral("/tmp/\u00e9")), QStringLiteral("root-3ead0422fa0d6d0c"));
    EXPECT_EQ(hashOf(QStringLiteral("/tmp/\u00e9/")), hashOf(QStringLiteral("/tmp/./x/../\u00e9")));

    const QList<WorkspacePanelRootDescriptor> descriptors = WorkspacePanelMultiRootFileSystemAdapter::rootDescriptors(
        { QUrl::fromLocalFile("/work/app/"), QUrl::fromLocalFile("/work/./app"), QUrl::fromLocalFile("/work//lib") });
    ASSERT_EQ(descriptors.size(), 2) << "the same folder twice is one root, the first";
    EXPECT_EQ(descriptors[0].url, QUrl::fromLocalFile("/work/app"));
    EXPECT_EQ(descriptors[0].displayName, QStringLiteral("app"));
    // cleanPath also folds a doubled "/".
    EXPECT_EQ(descriptors[1].url, QUrl::fromLocalFile("/work/lib"));
    EXPECT_TRUE(WorkspacePanelMultiRootFileSystemAdapter::rootDescriptors({}).isEmpty());
}

TEST(WorkspacePanelAdapters, IdsRouteToTheRootTheyBeginWith)
{
    TwoRoots w;
    ASSERT_EQ(w.adapter.rootItems().size(), 2);
    EXPECT_EQ(itemNames(w.adapter.rootItems()), QStringList({ "outer", "inner" }));
    EXPECT_EQ(w.adapter.rootItems()[0].folderLoadState, WorkspacePanelFolderLoadState::notLoaded);

    // The same folder on disk answers through either root, under that root's ids.
    EXPECT_EQ(w.adapter.url(w.in(w.inner, "b.txt")), QUrl::fromLocalFile(w.tree.path("outer/inner/b.txt")));
    EXPECT_EQ(w.adapter.url(w.in(w.outer, "inner/b.txt")), QUrl::fromLocalFile(w.tree.path("outer/inner/b.txt")));
    EXPECT_EQ(w.adapter.children(w.inner).value(0).id, w.in(w.inner, "sub"));
    EXPECT_EQ(w.adapter.children(w.in(w.outer, "inner")).value(0).id, w.in(w.outer, "inner/sub"));
    // A root id followed by more letters is no id of that root.
    EXPECT_EQ(w.adapter.url(itemID(w.outer.rawValue + "x/a.txt")), std::nullopt);
    EXPECT_TRUE(w.adapter.children(itemID("root-0")).isEmpty());

    const WorkspacePanelMultiRootFileSystemAdapter none({});
    EXPECT_TRUE(none.rootItems().isEmpty());
    EXPECT_TRUE(none.loadTree({ itemID("r") }).isEmpty());
    EXPECT_EQ(none.search({ "needle", false }), WorkspacePanelSearchOutcome {});
    EXPECT_EQ(serviceError(none.createFile(itemID("r"), "x").error()), FileSystemError::parentNotFound({ "r" }));
    EXPECT_EQ(serviceError(none.rename(itemID("r/x"), "y").error()), FileSystemError::itemNotFound({ "r/x" }));
    EXPECT_EQ(serviceError(none.move({ itemID("r/x") }, itemID("r")).error()), FileSystemError::parentNotFound({ "r" }));
    EXPECT_TRUE(none.deleteItems({ itemID("r/x") }).has_value());
}

TEST(WorkspacePanelAdapters, LoadsTreesWithTheirOpenFoldersOnly)
{
    TwoRoots w;
    // docs/deep is open but docs is not: it stays unloaded. inner/sub is open under open parents.
    const QList<WorkspacePanelItem> roots
        = w.adapter.loadTree({ w.outer, w.in(w.outer, "docs/deep"), w.in(w.outer, "inner"), w.in(w.outer, "inner/sub") });
    ASSERT_EQ(roots.size(), 2);
    const WorkspacePanelItem& outer = roots[0];
    EXPECT_EQ(outer.folderLoadState, WorkspacePanelFolderLoadState::loaded);
    EXPECT_EQ(itemNames(outer.children), QStringList({ "docs", "inner", "a.txt" }));
    EXPECT_EQ(outer.children[0].folderLoadState, WorkspacePanelFolderLoadState::notLoaded);
    EXPECT_TRUE(outer.children[0].children.isEmpty());
    const WorkspacePanelItem& sub = outer.children[1].children.value(0);
    EXPECT_EQ(sub.id, w.in(w.outer, "inner/sub"));
    EXPECT_EQ(sub.folderLoadState, WorkspacePanelFolderLoadState::loaded);
    EXPECT_EQ(itemNames(sub.children), QStringList({ "c.txt" }));
    // The second root was not opened.
    EXPECT_EQ(roots[1].folderLoadState, WorkspacePanelFolderLoadState::notLoaded);

    // One folder's children with their open folders.
    const QList<WorkspacePanelItem> docs = w.adapter.children(w.outer, { w.in(w.outer, "docs"), w.in(w.outer, "docs/deep") });
    EXPECT_EQ(itemNames(docs.value(0).children), QStringList({ "deep" }));
    EXPECT_EQ(itemNames(docs.value(0).children.value(0).children), QStringList({ "note.md" }));

    // An open root whose folder has gone from disk comes back loaded and empty.
    ASSERT_TRUE(QDir(w.tree.path("outer/inner")).removeRecursively());
    const WorkspacePanelItem gone = w.adapter.loadTree({ w.inner }).value(1);
    EXPECT_EQ(gone.folderLoadState, WorkspacePanelFolderLoadState::loaded);
    EXPECT_TRUE(gone.children.isEmpty());
}

TEST(WorkspacePanelAdapters, SearchesEveryRootAndResolvesResultIds)
{
    TwoRoots w;
    w.tree.write("outer/a:b.txt", "\n\nneedle with a colon\n");
    const WorkspacePanelSearchOutcome outcome = w.adapter.search({ "needle", false });
    const QList<WorkspacePanelSearchResult>& results = outcome.results;
    // What each root's search read, added up: the shared folder counts once per root.
    ASSERT_TRUE(outcome.coverage);
    EXPECT_EQ(outcome.coverage->searchedFiles, 5 + 2);
    QStringList ids;
    for (const WorkspacePanelSearchResult& result : results)
        ids << result.id;
    ASSERT_EQ(ids.size(), 4);
    // The outer root's results first (in its walk's order); the shared folder answers once per root.
    EXPECT_EQ(ids.takeLast(), w.inner.rawValue + "::b.txt:2");
    ids.sort();
    EXPECT_EQ(ids, QStringList({ w.outer.rawValue + "::a.txt:1", w.outer.rawValue + "::a:b.txt:3", w.outer.rawValue + "::inner/b.txt:2" }));
    const auto result = [&](const QString& path) {
        const auto found = std::find_if(results.cbegin(), results.cend(), [&](const WorkspacePanelSearchResult& r) { return r.path == path; });
        return found == results.cend() ? WorkspacePanelSearchResult {} : *found;
    };
    EXPECT_EQ(result("outer/inner/b.txt").line, 2);
    EXPECT_EQ(result("inner/b.txt").preview, QStringLiteral("needle in inner"));

    // The limit counts over every root, and each result reaches the sink as it is found, in the
    // outcome's order; what a root left out is named under the root.
    w.tree.write("outer/big.log", QByteArray(600'000, 'x'));
    QStringList handed;
    WorkspacePanelDomain::WorkspacePanelSearchSink sink;
    sink.onResult = [&](const WorkspacePanelSearchResult& found) { handed << found.id; };
    sink.resultLimit = 2;
    const WorkspacePanelSearchOutcome limited = w.adapter.search({ "needle", false }, sink);
    ASSERT_EQ(limited.results.size(), 2);
    EXPECT_EQ(handed, (QStringList { limited.results[0].id, limited.results[1].id }));
    EXPECT_TRUE(limited.results[1].id.startsWith(w.outer.rawValue + "::"));
    ASSERT_TRUE(limited.coverage);
    EXPECT_TRUE(limited.coverage->resultLimitReached);
    sink.resultLimit.reset();
    EXPECT_EQ(w.adapter.search({ "needle", false }, sink).coverage->largeFilePaths, QStringList { "outer/big.log" });

    // A colon in a file name belongs to the name: the line follows the last one.
    EXPECT_EQ(w.adapter.searchResultURL(result("outer/a:b.txt").id), QUrl::fromLocalFile(w.tree.path("outer/a:b.txt")));
    EXPECT_EQ(w.adapter.searchResultURL(result("inner/b.txt").id), QUrl::fromLocalFile(w.tree.path("outer/inner/b.txt")));
    EXPECT_EQ(w.adapter.searchResultURL(w.inner.rawValue + "::"), QUrl::fromLocalFile(w.tree.path("outer/inner")));
    EXPECT_EQ(w.adapter.searchResultURL("a.txt:1"), std::nullopt);
    EXPECT_EQ(w.adapter.searchResultURL(w.outer.rawValue + "x::a.txt:1"), std::nullopt);
}

TEST(WorkspacePanelAdapters, ChangesStayWithinTheirRoot)
{
    TwoRoots w;
    // Moves: across roots, or from two roots at once, are refused and move nothing.
    EXPECT_EQ(serviceError(w.adapter.move({ w.in(w.outer, "a.txt") }, w.in(w.inner, "sub")).error()), FileSystemError::cannotMoveIntoSelf());
    EXPECT_EQ(serviceError(w.adapter.move({ w.in(w.outer, "a.txt"), w.in(w.inner, "b.txt") }, w.in(w.outer, "docs")).error()),
        FileSystemError::cannotMoveIntoSelf());
    EXPECT_EQ(serviceError(w.adapter.move({ w.in(w.outer, "a.txt") }, itemID("elsewhere")).error()), FileSystemError::parentNotFound({ "elsewhere" }));
    EXPECT_TRUE(w.tree.exists("outer/a.txt"));
    EXPECT_TRUE(w.tree.exists("outer/inner/b.txt"));
    const auto moved = w.adapter.move({ w.in(w.inner, "b.txt") }, w.in(w.inner, "sub"));
    ASSERT_TRUE(moved.has_value());
    EXPECT_EQ(*moved, QList<WorkspacePanelItemID>({ w.in(w.inner, "sub/b.txt") }));
    EXPECT_TRUE(w.tree.exists("outer/inner/sub/b.txt"));

    // Create and rename go to the owning root.
    ASSERT_TRUE(w.adapter.createFile(w.inner, "new.txt").has_value());
    EXPECT_TRUE(w.tree.exists("outer/inner/new.txt"));
    EXPECT_EQ(w.adapter.rename(w.in(w.outer, "inner/new.txt"), "renamed.txt"), w.in(w.outer, "inner/renamed.txt"));
    EXPECT_EQ(serviceError(w.adapter.createFolder(w.inner, " ").error()), FileSystemError::invalidName(" "));

    // A delete failing in the second root leaves the first root's deletion done.
    const auto deleted = w.adapter.deleteItems({ w.in(w.outer, "a.txt"), w.in(w.inner, "missing.txt"), itemID("nobody/x") });
    EXPECT_FALSE(deleted.has_value()) << "the missing file's failure is reported";
    EXPECT_FALSE(w.tree.exists("outer/a.txt"));
}
