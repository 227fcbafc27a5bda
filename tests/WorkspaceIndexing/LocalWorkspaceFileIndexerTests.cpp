/*
 * Runs the real indexer over temporary folders on disk and checks which files it keeps, how it
 * orders them, which symbols it finds, and how limits, caching and cancelling act. Small helpers
 * build the root, the settings and the list of paths to compare. Tests that count or hold scans
 * pass in their own scanner with a new scan cache; the others use the indexer's defaults. indexNow
 * hands back the result directly, while index gives a future, used where scans run in parallel or
 * a run is cancelled midway.
 */
#include "IndexingTestSupport.h"
#include "WorkspaceIndexing/LocalWorkspaceFileIndexer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

#include <atomic>

using namespace WorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using namespace IndexingTesting;
using EditorDomain::EditorLanguageIdentifier;

namespace {

// The file limit comes first here, while the domain's constructor takes the byte limit first. Both
// are plain numbers, so a swap would go unnoticed: configuration(4000, 100) means up to 4000 files
// of at most 100 bytes.
WorkspaceIndexingConfiguration configuration(qint64 maximumFiles = 4000, qint64 maximumBytes = 512000, qint64 scans = 4)
{
    return WorkspaceIndexingConfiguration(WorkspaceIndexingConfiguration::defaultExcludedDirectoryNames(), maximumBytes, maximumFiles, scans);
}

// The tree's path serves as the id, so two calls for one tree give equal descriptors, as the
// comparison of result->workspace needs.
WorkspaceDescriptor rootOf(const TempTree& tree)
{
    return { { tree.path() }, QDir(tree.path()).dirName(), tree.path() };
}

// Keeps the snapshot's own order, so comparing the list checks the sorting as well as the
// selection.
QStringList paths(const WorkspaceIndexSnapshot& snapshot)
{
    QStringList list;
    for (const WorkspaceIndexedFile& file : snapshot.files)
        list.append(file.relativePath);
    return list;
}

// A scanner that counts its calls and the most calls under way at once. The first `gathering`
// calls wait until that many run together, so a bound that holds is also seen to be reached.
struct CountingScanner {
    // With 0 no call waits, because calls are numbered from 1.
    explicit CountingScanner(int gathering = 0)
        : gathering(gathering)
    {
    }

    const int gathering;
    // Atomic because the scanner may be entered by several threads at once.
    std::atomic<int> calls = 0;
    std::atomic<int> running = 0;
    std::atomic<int> mostAtOnce = 0;
    std::mutex mutex;
    std::condition_variable changed;

    // The returned function holds a bare pointer to this object, which must therefore outlive the
    // scans. It yields one symbol per file, named after the relative path, so the order of symbols
    // shows the order of files.
    LocalWorkspaceFileIndexer::SymbolScanner scanner()
    {
        return [this](const WorkspaceIndexedFile& file) {
            const int call = ++calls;
            const int now = ++running;
            // Raises the maximum without a lock. A failed exchange loads the current value into
            // seen: with now at 3 and seen at 1, if another thread stores 4 first, seen becomes 4
            // and the loop ends with 4 kept. A spurious failure just tries again.
            for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) { }
            if (call <= gathering) {
                // The lock is taken after mostAtOnce was raised. A waiting call has then either
                // seen the new value or is already asleep and gets this notification, so no
                // wake-up is lost.
                std::unique_lock lock(mutex);
                changed.notify_all();
                // With gathering at 8, seven calls sleep until the eighth arrives. If fewer could
                // run together, the wait would time out and the test would fail on the maximum
                // instead of hanging.
                changed.wait_for(lock, 10s, [&] { return mostAtOnce.load() >= gathering; });
            }
            --running;
            return QList<WorkspaceIndexedSymbol> { WorkspaceIndexedSymbol(std::nullopt, file.relativePath, WorkspaceSymbolKind::function,
                file.language, WorkspaceSymbolLocation(file.absolutePath, file.relativePath, 1, 1)) };
        };
    }
};

} // namespace

TEST(LocalWorkspaceFileIndexer, KeepsFilesWorthIndexing)
{
    TempTree tree;
    tree.write("src/main.py", "class App:\n    def run(self): pass\n");
    tree.write("src/data.json", "{}");
    tree.write("README.md", "# x");
    tree.write("notes.txt", "plain text");
    tree.write("LICENSE", "");
    tree.write(".hidden/tool.sh", "echo");
    tree.write("node_modules/dep/index.js", "function f() {}");
    tree.write("node_modules/build/deeper.js", "");
    tree.write("pkg/build/gen.c", "");
    tree.write("pkg/Build/kept.c", "struct s {};");
    // One file at the limit of 100 bytes and one just over it, which shows that the limit itself
    // is allowed.
    tree.write("exact.c", QByteArray(100, 'x'));
    tree.write("over.c", QByteArray(101, 'x'));
    ASSERT_EQ(::symlink("exact.c", tree.path("link.c").toUtf8().constData()), 0);

    const auto result = LocalWorkspaceFileIndexer().indexNow(rootOf(tree), configuration(4000, 100));
    // The expected paths are sorted without regard to case: README.md stands between pkg/ and
    // src/, where a byte order would put it before exact.c.
    ASSERT_TRUE(result);
    // Plain text and unknown names are left out, and so are links; excluded folders are counted
    // once (not the one inside another) and a name differing in case is walked.
    EXPECT_EQ(paths(*result), (QStringList { ".hidden/tool.sh", "exact.c", "pkg/Build/kept.c", "README.md", "src/data.json", "src/main.py" }));
    // The two are node_modules and pkg/build; the build folder inside node_modules is not reached.
    EXPECT_EQ(result->excludedDirectoryCount, 2);
    EXPECT_EQ(result->workspace, rootOf(tree));
    const WorkspaceIndexedFile& python = result->files.last();
    EXPECT_EQ(python.absolutePath, tree.path("src/main.py"));
    EXPECT_EQ(python.language, EditorLanguageIdentifier::python);
    // The first line has 11 bytes and the second 24, newlines included.
    EXPECT_EQ(python.byteCount, 35);
    QStringList symbols;
    for (const auto& symbol : result->symbols)
        symbols.append(symbol.id);
    // An id is path, line, column and name, counted from 1 and pointing at the name: "class App"
    // puts App at column 7, and the indented "def run" puts run at column 9.
    EXPECT_EQ(symbols, (QStringList { "src/main.py:1:7:App", "src/main.py:2:9:run", "pkg/Build/kept.c:1:8:s" }));
}

// A worktree made inside the root (a folder whose ".git" file names a worktree of a repository)
// is indexed as its own workspace, not as files of this one; a submodule stays part of it.
TEST(LocalWorkspaceFileIndexer, LeavesNestedWorktreesToThemselves)
{
    TempTree tree;
    tree.write("src/main.c", "");
    // Both .git entries in this tree are files starting with "gitdir:", so finding such a file
    // does not decide the matter. What differs is the target, under worktrees/ here and under
    // modules/ for the submodule.
    tree.write(".worktrees/fix/.git", "gitdir: /repo/.git/worktrees/fix\n");
    tree.write(".worktrees/fix/src/main.c", "");
    tree.write("lib/sub/.git", "gitdir: ../../.git/modules/sub\n");
    tree.write("lib/sub/sub.c", "");
    const auto result = LocalWorkspaceFileIndexer().indexNow(rootOf(tree), configuration());
    ASSERT_TRUE(result);
    EXPECT_EQ(paths(*result), (QStringList { "lib/sub/sub.c", "src/main.c" }));
}

// A root whose path holds characters of more than one byte: relative paths are cut from the byte
// path, so neither the prefix nor the symbols' ids lose their first letters.
TEST(LocalWorkspaceFileIndexer, RelativePathsUnderANonAsciiRoot)
{
    TempTree tree;
    tree.write(QStringLiteral(u"jürgen/p/src/main.py"), "def run(): pass\n");
    tree.write(QStringLiteral(u"jürgen/p/ñandú.c"), "struct s {};");
    // "jürgen/p" has 8 characters but 9 bytes in UTF-8, so a cut that mixed the two counts would
    // land one byte off.
    const QString root = tree.path(QStringLiteral(u"jürgen/p"));
    const WorkspaceDescriptor workspace { { root }, "p", root };

    const auto result = LocalWorkspaceFileIndexer().indexNow(workspace, configuration());
    ASSERT_TRUE(result);
    // The file list puts ñ ahead of s, which an order by code point would reverse.
    EXPECT_EQ(paths(*result), (QStringList { QStringLiteral(u"ñandú.c"), "src/main.py" }));
    EXPECT_EQ(result->files.last().absolutePath, root + "/src/main.py");
    QStringList symbols;
    for (const auto& symbol : result->symbols)
        symbols.append(symbol.id);
    symbols.sort(); // symbols keep the walk's order, which the file system chooses
    // QStringList::sort compares code units here, so src comes before ñ, the opposite of the file
    // list above.
    EXPECT_EQ(symbols, (QStringList { "src/main.py:1:5:run", QStringLiteral(u"ñandú.c:1:8:s") }));
}

TEST(LocalWorkspaceFileIndexer, StopsAtTheFileLimitAndReportsUnwalkableRoots)
{
    TempTree tree;
    for (int i = 0; i < 5; ++i)
        tree.write(QStringLiteral("f%1.c").arg(i));
    const LocalWorkspaceFileIndexer indexer;
    // A limit of 0 means no files, not unlimited, and still gives a result instead of a failure.
    EXPECT_EQ(indexer.indexNow(rootOf(tree), configuration(0))->fileCount(), 0);
    EXPECT_EQ(indexer.indexNow(rootOf(tree), configuration(3))->fileCount(), 3);

    TempTree empty;
    const auto nothing = indexer.indexNow(rootOf(empty), configuration());
    ASSERT_TRUE(nothing);
    EXPECT_TRUE(nothing->files.isEmpty() && nothing->symbols.isEmpty());
    EXPECT_EQ(nothing->excludedDirectoryCount, 0);

    // The quotes in the folder name must come back escaped, since the failure's text puts the path
    // in quotes of its own.
    const WorkspaceDescriptor missing { { "m" }, "m", tree.path() + "/no \"such\"" };
    EXPECT_EQ(indexer.indexNow(missing, configuration()).error(),
        WorkspaceIndexingFailure::error(QStringLiteral("cannotEnumerateWorkspace(\"%1/no \\\"such\\\"\")").arg(tree.path())));
    // A root that is itself a file is a failure too, not a workspace of one file.
    const WorkspaceDescriptor file { { "f" }, "f", tree.path("f0.c") };
    EXPECT_FALSE(indexer.indexNow(file, configuration()));
}

TEST(LocalWorkspaceFileIndexer, BoundsParallelScansAndKeepsWalkOrder)
{
    TempTree tree;
    for (int i = 0; i < 100; ++i)
        tree.write(QStringLiteral("d%1/f%2.c").arg(i % 7).arg(i));
    CountingScanner sequential;
    CountingScanner parallel(8);
    // Either indexer gets a cache of its own. With a shared one the second would find the files
    // already scanned and its scanner would have nothing to count.
    const auto one = LocalWorkspaceFileIndexer(sequential.scanner(), std::make_shared<WorkspaceSymbolScanCache>())
                         .indexNow(rootOf(tree), configuration(4000, 512000, 1));
    const auto eight = LocalWorkspaceFileIndexer(parallel.scanner(), std::make_shared<WorkspaceSymbolScanCache>())
                           .index(rootOf(tree), configuration(4000, 512000, 8));
    EXPECT_EQ(sequential.mostAtOnce, 1);
    ASSERT_TRUE(one);
    // The future must end before the parallel counters are read, as scans may still be changing
    // them until then.
    const auto result = resultOf(eight);
    ASSERT_TRUE(result);
    // Equal snapshots mean that neither the files nor the symbols depend on which of the parallel
    // scans ends first.
    EXPECT_EQ(*result, *one);
    EXPECT_EQ(parallel.mostAtOnce, 8);
    EXPECT_EQ(parallel.calls, 100);
}

TEST(LocalWorkspaceFileIndexer, RescansOnlyFilesThatChanged)
{
    TempTree tree;
    tree.write("a.c", "struct a {};");
    tree.write("b.c", "struct b {};");
    CountingScanner counting;
    const LocalWorkspaceFileIndexer indexer(counting.scanner(), std::make_shared<WorkspaceSymbolScanCache>());
    const auto first = indexer.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 2);
    const auto second = indexer.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 2);
    EXPECT_EQ(*first, *second);

    // A new modification time, or a new size, rescans that file alone.
    const struct timeval later[2] = { { 2000000000, 0 }, { 2000000000, 0 } };
    ASSERT_EQ(::utimes(tree.path("a.c").toUtf8().constData(), later), 0);
    indexer.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 3);
    ASSERT_EQ(::utimes(tree.path("b.c").toUtf8().constData(), later), 0);
    indexer.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 4);
    // The same time with another size; a copy of the indexer shares its cache.
    tree.write("b.c", "struct bb {};");
    // Writing the file changed its time, so the time is put back and the size, 13 bytes instead of
    // 12, is the one difference left.
    ASSERT_EQ(::utimes(tree.path("b.c").toUtf8().constData(), later), 0);
    const LocalWorkspaceFileIndexer copy = indexer;
    copy.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 5);
    // The rescan stored its result under the new size, so a further run adds no call.
    copy.indexNow(rootOf(tree), configuration());
    EXPECT_EQ(counting.calls, 5);
}

TEST(LocalWorkspaceFileIndexer, ACancelledRunYieldsNothing)
{
    TempTree tree;
    for (int i = 0; i < 20; ++i)
        tree.write(QStringLiteral("f%1.c").arg(i));
    std::mutex mutex;
    std::condition_variable changed;
    bool scanning = false;
    bool release = false;
    const LocalWorkspaceFileIndexer indexer(
        [&](const WorkspaceIndexedFile&) {
            std::unique_lock lock(mutex);
            scanning = true;
            changed.notify_all();
            // Holds the first scan open until the test has cancelled, which puts the cancellation
            // in the middle of a run.
            changed.wait(lock, [&] { return release; });
            return QList<WorkspaceIndexedSymbol> {};
        },
        std::make_shared<WorkspaceSymbolScanCache>());
    QFuture<WorkspaceIndexingResult> run = indexer.index(rootOf(tree), configuration(4000, 512000, 1));
    ASSERT_TRUE(waitFor(mutex, changed, [&] { return scanning; }));
    // Cancelled before the scan is let go, so the run finds the cancellation when its first file
    // is done and does not start on the other 19.
    run.cancel();
    {
        // release is set under the mutex that the scanner's wait checks it with; otherwise the
        // wake-up could fall between the check and the sleep.
        std::lock_guard lock(mutex);
        release = true;
        changed.notify_all();
    }
    run.waitForFinished();
    EXPECT_TRUE(run.isCanceled());
    EXPECT_EQ(run.resultCount(), 0);
    // The file scanned before the cancellation stays cached.
    EXPECT_EQ(indexer.symbolCache()->count(), 1);

    int checks = 0;
    // The first three checks let the run go on and the fourth stops it. Unlike the future, which
    // ends empty, the direct call reports the cancellation as its error. release is still true, so
    // a scan in this run would not block.
    const auto stopped = indexer.indexNow(rootOf(tree), configuration(), [&] { return ++checks > 3; });
    EXPECT_EQ(stopped.error(), WorkspaceIndexingFailure::cancellation());
}
