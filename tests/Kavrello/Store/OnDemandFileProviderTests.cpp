/*
 * Exercises a file provider for the command palette against real folders made on disk. Each test
 * writes a small tree, hands the provider a callable that returns the root folders, asks for a
 * text in a mode and compares the items that come back. The walk counter, or a list of held-back
 * jobs, shows whether a query read the disk or was answered from the previous walk. The tests also
 * call the walk and the ignore file parser directly, without a provider.
 */
#include "Kavrello/Store/KavrelloOnDemandFileCommandPaletteProvider.h"

#include "../../EventLoopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using CommandPalette::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteMode;
using Provider = KavrelloOnDemandFileCommandPaletteProvider;

// The folder is removed with the struct, so a tree is declared before the provider whose lambda
// captures it by reference and outlives it.
struct Tree {
    QTemporaryDir dir;
    QString path(const QString& relative) const { return dir.filePath(relative); }
    // Parent folders are made first because QFile::open does not create them. The content matters
    // for ignore files and git links; elsewhere one byte is enough.
    void write(const QString& relative, const QByteArray& content = "x")
    {
        QDir().mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        file.open(QIODevice::WriteOnly);
        file.write(content);
    }
};

// Runs the event loop until the future finishes. A future that finished without a result gives an
// empty list, since result() needs one to read.
QList<CommandPaletteItem> ask(Provider& provider, const QString& text, CommandPaletteMode mode = CommandPaletteMode::files)
{
    QFuture<QList<CommandPaletteItem>> future = provider.items({ text, mode });
    EXPECT_TRUE(Testing::processEventsUntil([&] { return future.isFinished(); }));
    return future.isValid() && future.resultCount() > 0 ? future.result() : QList<CommandPaletteItem> {};
}

// Sorted, so expectations do not depend on the order in which the walk meets the files. An item
// without a subtitle still shows up, as an empty string.
QStringList subtitles(const QList<CommandPaletteItem>& items)
{
    QStringList list;
    for (const CommandPaletteItem& item : items)
        list.append(item.subtitle.value_or(QString()));
    list.sort();
    return list;
}

TEST(KavrelloOnDemandFileProvider, WalksPrunesAndBuildsItems)
{
    Tree tree;
    tree.write("src/App.swift");
    tree.write("src/view.tsx");
    tree.write("config.yaml");
    tree.write(".hidden/secret.yaml");
    tree.write("build"); // a file named like a pruned folder is still listed
    tree.write("node_modules/pkg/index.yaml");
    tree.write("generated/out.yaml");
    tree.write("deep/generated/more.yaml");
    tree.write("keep.tmp");
    tree.write(".DS_Store");
    // Of these patterns only generated/ prunes here, at the root and below deep alike.
    tree.write(".gitignore", "# comment\n!keep\ngenerated/\n*.tmp\nsrc/*.md\n");
    QDir().mkpath(tree.path("elsewhere"));
    Tree outside;
    outside.write("linked.yaml");
    // Both links would add a match for "yaml" if they counted: linked.yaml through the folder link
    // and alias.yaml through the file link.
    QFile::link(outside.dir.path(), tree.path("link"));
    QFile::link(tree.path("config.yaml"), tree.path("alias.yaml"));

    Provider provider([&] { return QList<QUrl> { QUrl::fromLocalFile(tree.dir.path()) }; });
    EXPECT_EQ(subtitles(ask(provider, "yaml")), (QStringList { ".hidden/secret.yaml", "config.yaml" }))
        << "hidden files listed; ignored and fixed folders pruned; links neither followed nor listed";
    // An upper-case needle finds the lower-case name.
    EXPECT_EQ(subtitles(ask(provider, "BUILD")), (QStringList { "build" }));
    EXPECT_EQ(subtitles(ask(provider, "tmp")), (QStringList { "keep.tmp" })) << "ignore patterns never drop files";

    const QList<CommandPaletteItem> swift = ask(provider, "app.sw");
    ASSERT_EQ(swift.size(), 1);
    const QString file = QDir(tree.dir.path()).filePath("src/App.swift");
    EXPECT_EQ(swift[0].id.rawValue, "ondemand-file:" + file);
    EXPECT_EQ(swift[0].title, "App.swift");
    EXPECT_EQ(swift[0].detail, QFileInfo(tree.dir.path()).fileName());
    EXPECT_EQ(swift[0].systemImage, "swift");
    EXPECT_EQ(swift[0].action, CommandPaletteDomain::CommandPaletteAction::openFile(file));
    EXPECT_EQ(swift[0].keywords, (QStringList { "src/App.swift", file, "swift" }));
    // value(0) gives a default item for an empty list, so a missing file fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(ask(provider, "view.tsx").value(0).systemImage, "curlybraces");
    EXPECT_EQ(ask(provider, "config.yaml").value(0).systemImage, "doc.text");
}

TEST(KavrelloOnDemandFileProvider, QueriesThatAskNothing)
{
    Tree tree;
    tree.write("ab.txt");
    Provider provider([&] { return QList<QUrl> { QUrl::fromLocalFile(tree.dir.path()) }; });
    EXPECT_TRUE(ask(provider, "ab", CommandPaletteMode::all).isEmpty());
    EXPECT_TRUE(ask(provider, "a").isEmpty());
    // Four characters, but one after trimming, which is as short as "a" above. The walk count
    // below shows that such queries are turned away before the disk is read.
    EXPECT_TRUE(ask(provider, "  b ").isEmpty());
    EXPECT_EQ(provider.walkCount(), 0);
    Provider rootless([] { return QList<QUrl> {}; });
    EXPECT_TRUE(ask(rootless, "ab").isEmpty());
}

TEST(KavrelloOnDemandFileProvider, ReusesAnExhaustiveWalkForLongerQueries)
{
    Tree tree;
    // The names run from re000.txt to re129.txt. With read.md, 131 files match "re", 11 more than
    // the limit lets through.
    for (int i = 0; i < 130; ++i)
        tree.write(QStringLiteral("re%1.txt").arg(i, 3, 10, QChar('0')));
    tree.write("read.md");
    QList<QUrl> roots { QUrl::fromLocalFile(tree.dir.path()) };
    Provider provider([&] { return roots; });

    EXPECT_EQ(ask(provider, "re").size(), 120) << "the limit";
    // "rea" extends "re", but the 120 files kept from that walk could lack read.md, so the disk is
    // read again.
    EXPECT_EQ(ask(provider, "rea").size(), 1);
    EXPECT_EQ(provider.walkCount(), 2) << "a walk that hit the limit is not reused";
    EXPECT_EQ(ask(provider, "read").size(), 1);
    EXPECT_EQ(provider.walkCount(), 2) << "a longer query filters the exhaustive walk";
    // This file matches "read" too, so a fresh walk would return two items.
    tree.write("ready.txt");
    EXPECT_EQ(ask(provider, "read").size(), 1) << "reused: the disk is not read";
    EXPECT_EQ(ask(provider, "xyz").size(), 0);
    EXPECT_EQ(provider.walkCount(), 3) << "a needle that does not extend the old one walks";
    // "xyz1" extends "xyz", whose walk was complete, so the changed root list alone forces the new
    // walk.
    roots.append(QUrl::fromLocalFile(tree.path("elsewhere")));
    ask(provider, "xyz1");
    EXPECT_EQ(provider.walkCount(), 4) << "other roots walk";
}

TEST(KavrelloOnDemandFileProvider, NestedRootsListEachFileOnce)
{
    Tree tree;
    tree.write("inner/a.log");
    Provider provider([&] { return QList<QUrl> { QUrl::fromLocalFile(tree.dir.path()), QUrl::fromLocalFile(tree.path("inner")) }; });
    const auto items = ask(provider, "a.log");
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].subtitle, "inner/a.log") << "relative to the first root that reached it";
}

TEST(KavrelloOnDemandFileProvider, ACancelledWalkReturnsItsPartAndIsNotCached)
{
    Tree tree;
    for (int i = 0; i < 50; ++i)
        tree.write(QStringLiteral("d%1/match.txt").arg(i));
    int seen = 0;
    // The callback is the stop signal, true from its 21st call on, and the matches gathered by
    // then are returned.
    const auto partial = Provider::walk({ tree.dir.path() }, "match", [&] { return ++seen > 20; });
    EXPECT_LT(partial.size(), 50);

    // Walks held back until the test runs them: a newer query stops the older walk.
    std::vector<std::function<void()>> jobs;
    Provider provider([&] { return QList<QUrl> { QUrl::fromLocalFile(tree.dir.path()) }; },
        [&](std::function<void()> job) { jobs.push_back(std::move(job)); });
    QFuture<QList<CommandPaletteItem>> older = provider.items({ "match", CommandPaletteMode::files });
    // The needle is matched against the relative path, and the slash keeps d10 to d19 out, leaving
    // d1/match.txt.
    QFuture<QList<CommandPaletteItem>> newer = provider.items({ "d1/", CommandPaletteMode::files });
    ASSERT_EQ(jobs.size(), 2u);
    jobs[0]();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return older.isFinished(); }));
    EXPECT_TRUE(older.result().isEmpty()) << "stopped before its first entry";
    jobs[1]();
    ASSERT_TRUE(Testing::processEventsUntil([&] { return newer.isFinished(); }));
    EXPECT_EQ(newer.result().size(), 1);
    // The newer walk is the cache: a longer query of it walks nothing.
    QFuture<QList<CommandPaletteItem>> longer = provider.items({ "d1/m", CommandPaletteMode::files });
    EXPECT_EQ(jobs.size(), 2u);
    // Read without running the event loop or a job: the answer was ready when items() returned.
    EXPECT_EQ(longer.result().size(), 1);
}

// A worktree's root holds git's link file, and the worktrees made inside it each hold one too:
// none of them is a file of the project, and a nested worktree is a workspace of its own. A
// submodule's link names no worktree, and its files stay listed.
TEST(KavrelloOnDemandFileProvider, LeavesOutGitLinksAndNestedWorktrees)
{
    Tree tree;
    tree.write(".git", "gitdir: /repo/.git/worktrees/feature\n");
    tree.write("src/app.c");
    tree.write(".worktrees/fix/.git", "gitdir: /repo/.git/worktrees/fix\n");
    tree.write(".worktrees/fix/src/app.c");
    tree.write("lib/sub/.git", "gitdir: ../../.git/modules/sub\n");
    tree.write("lib/sub/app.c");
    // No ignore file names .turbo, and hidden folders are otherwise walked, so it is pruned by its
    // own name.
    tree.write(".turbo/cache/app.c");
    Provider provider([&] { return QList<QUrl> { QUrl::fromLocalFile(tree.dir.path()) }; });
    EXPECT_EQ(subtitles(ask(provider, "app.c")), (QStringList { "lib/sub/app.c", "src/app.c" }));
    EXPECT_TRUE(ask(provider, ".git").isEmpty());
}

TEST(KavrelloOnDemandFileProvider, IgnoreFileNames)
{
    Tree tree;
    // A plain pattern gives its last path component: /dist gives dist and src/generated gives
    // generated. Patterns with a wildcard, comments and negations give nothing, and names from
    // .rgignore join the same set.
    tree.write(".gitignore", "build/\n/dist\nsrc/generated\n*.log\nnode_modules/**\ndocs/*.md\n# c\n!x\n");
    tree.write(".rgignore", "cache\n");
    EXPECT_EQ(Provider::ignoredFolderNames(tree.dir.path()), (QSet<QString> { "build", "dist", "generated", "cache" }));
}

} // namespace
} // namespace Kavrello
