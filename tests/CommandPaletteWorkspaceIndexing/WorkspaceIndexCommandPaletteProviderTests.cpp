/*
 * Checks how snapshots of the workspace index become palette entries. Small helpers build roots,
 * files and symbols, and the provider turns them into items through a future. The tests look at
 * which modes yield entries and in what order, at the exact fields of a file and a symbol entry,
 * and at the thread on which the index is read. The last of these needs a running
 * QCoreApplication, so the file brings its own main.
 */
#include "CommandPaletteWorkspaceIndexing/WorkspaceIndexCommandPaletteProvider.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace CommandPaletteWorkspaceIndexing;
using namespace WorkspaceIndexingDomain;
using CommandPalette::CommandPaletteItem;
using CommandPaletteDomain::CommandPaletteAction;
using CommandPaletteDomain::CommandPaletteItemKind;
using CommandPaletteDomain::CommandPaletteMode;
using EditorDomain::EditorLanguageIdentifier;

namespace {

// The path serves as both id and root path, and its last section as the name: "/b/app" is named
// "app".
WorkspaceDescriptor root(const QString& path)
{
    return { { path }, path.section(u'/', -1), path };
}

// The relative path is appended to the root to give the absolute one, so actions can be told apart
// even when two roots hold the same relative path.
WorkspaceIndexedFile file(const WorkspaceDescriptor& workspace, const QString& relative, EditorLanguageIdentifier language)
{
    return { workspace.rootPath + u'/' + relative, relative, language, 10 };
}

// Every symbol is marked as Python whatever its path ends in, so an expected language keyword is
// "python" even for a symbol in a .c file.
WorkspaceIndexedSymbol symbol(const WorkspaceDescriptor& workspace, const QString& name, WorkspaceSymbolKind kind, const QString& relative,
    qint64 line, qint64 column)
{
    return WorkspaceIndexedSymbol(std::nullopt, name, kind, EditorLanguageIdentifier::python,
        WorkspaceSymbolLocation(workspace.rootPath + u'/' + relative, relative, line, column));
}

// Two roots, the one whose path sorts first inserted last.
WorkspaceIndexCollectionSnapshot twoRoots()
{
    const WorkspaceDescriptor app = root("/b/app");
    const WorkspaceDescriptor lib = root("/a/lib");
    WorkspaceIndexCollectionSnapshot collection;
    collection.snapshots.insert(app.id,
        WorkspaceIndexSnapshot(app, { file(app, "src/main.c", EditorLanguageIdentifier::c) },
            { symbol(app, "main", WorkspaceSymbolKind::function, "src/main.c", 3, 5) }, 0));
    // Files and symbols are given out of path order on purpose, "src/main.c" before
    // "docs/guide.md" and "lib/a.py" before "b.py"; the expected lists have them sorted. Both
    // roots hold "src/main.c", so that id occurs twice.
    collection.snapshots.insert(lib.id,
        WorkspaceIndexSnapshot(lib, { file(lib, "src/main.c", EditorLanguageIdentifier::c), file(lib, "docs/guide.md", EditorLanguageIdentifier::markdown) },
            { symbol(lib, "run", WorkspaceSymbolKind::method, "lib/a.py", 40, 5), symbol(lib, "Box", WorkspaceSymbolKind::class_, "b.py", 1, 7) },
            0));
    return collection;
}

// Waits without running an event loop. That suits calls from the main thread, where the answer
// must not depend on events queued for the thread that is blocked here; the worker thread test
// processes events instead.
QList<CommandPaletteItem> itemsFor(WorkspaceIndexCommandPaletteProvider& provider, CommandPaletteMode mode, const QString& text = {})
{
    QFuture<QList<CommandPaletteItem>> future = provider.items({ text, mode });
    future.waitForFinished();
    return future.result();
}

// Puts id and subtitle into one string so that a list comparison checks both along with the order;
// a missing subtitle shows as empty.
QStringList ids(const QList<CommandPaletteItem>& items)
{
    QStringList list;
    for (const CommandPaletteItem& item : items)
        list.append(item.id.rawValue + u' ' + item.subtitle.value_or(QString()));
    return list;
}

} // namespace

TEST(WorkspaceIndexCommandPaletteProvider, OffersEveryFileOrSymbolInRootOrderAndNothingInOtherModes)
{
    WorkspaceIndexCommandPaletteProvider provider(twoRoots());
    // The query's text filters nothing; roots come by path, whatever the map's order.
    EXPECT_EQ(ids(itemsFor(provider, CommandPaletteMode::files, "zzz")),
        (QStringList { "file:docs/guide.md docs/guide.md", "file:src/main.c src/main.c", "file:src/main.c src/main.c" }));
    EXPECT_EQ(ids(itemsFor(provider, CommandPaletteMode::symbols)),
        (QStringList { "symbol:b.py:1:7:Box b.py:1", "symbol:lib/a.py:40:5:run lib/a.py:40", "symbol:src/main.c:3:5:main src/main.c:3" }));
    // The two "src/main.c" entries have equal ids and subtitles, so only the action shows that the
    // one from "/a/lib" comes first.
    EXPECT_EQ(itemsFor(provider, CommandPaletteMode::files).at(1).action, CommandPaletteAction::openFile("/a/lib/src/main.c"));
    // The text "main" names an existing file and symbol, so an empty answer comes from the mode
    // and not from a lack of matches.
    for (const CommandPaletteMode mode : { CommandPaletteMode::all, CommandPaletteMode::agents, CommandPaletteMode::history, CommandPaletteMode::commands })
        EXPECT_TRUE(itemsFor(provider, mode, "main").isEmpty());

    // Two ways of having no index: a provider whose whole collection is absent, and one made from
    // a single root whose snapshot is absent. Both give empty lists instead of failing.
    WorkspaceIndexCommandPaletteProvider empty(WorkspaceIndexCommandPaletteProvider::CollectionSnapshotProvider([] { return std::nullopt; }));
    auto none = WorkspaceIndexCommandPaletteProvider::fromSnapshotProvider([] { return std::optional<WorkspaceIndexSnapshot>(); });
    for (const CommandPaletteMode mode : { CommandPaletteMode::files, CommandPaletteMode::symbols }) {
        EXPECT_TRUE(itemsFor(empty, mode).isEmpty());
        EXPECT_TRUE(itemsFor(none, mode).isEmpty());
    }
}

TEST(WorkspaceIndexCommandPaletteProvider, BuildsFileAndSymbolEntries)
{
    const WorkspaceDescriptor lib = root("/a/lib");
    // The whole item is compared, so a field the provider fills without being listed here fails
    // the test too.
    CommandPaletteItem guide;
    guide.id = { "file:docs/guide.md" };
    guide.title = "guide.md";
    guide.subtitle = "docs/guide.md";
    guide.detail = "markdown";
    guide.systemImage = "doc.richtext";
    guide.kind = CommandPaletteItemKind::file;
    guide.action = CommandPaletteAction::openFile("/a/lib/docs/guide.md");
    guide.keywords = { "docs/guide.md", "markdown" };
    EXPECT_EQ(WorkspaceIndexCommandPaletteProvider::fileItem(file(lib, "docs/guide.md", EditorLanguageIdentifier::markdown)), guide);

    CommandPaletteItem run;
    // The id joins path, line, column and name, which keeps apart symbols of the same name in one
    // file.
    run.id = { "symbol:lib/a.py:40:5:run" };
    run.title = "run";
    run.subtitle = "lib/a.py:40";
    run.detail = "method";
    run.systemImage = "function";
    run.kind = CommandPaletteItemKind::symbol;
    // The action takes the absolute path, root "/a/lib" plus "lib/a.py", while id, subtitle and
    // keywords use the relative one.
    run.action = CommandPaletteAction::openLocation("/a/lib/lib/a.py", 40, 5);
    run.keywords = { "run", "method", "lib/a.py", "python" };
    EXPECT_EQ(WorkspaceIndexCommandPaletteProvider::symbolItem(symbol(lib, "run", WorkspaceSymbolKind::method, "lib/a.py", 40, 5)), run);

    // The title is the last path part that is not empty: "a/b/" gives "b". With no such part the
    // path itself is used, so "/" stays "/" and an empty path gives an empty title.
    const struct {
        const char* relativePath;
        const char* title;
    } titles[] = { { "README", "README" }, { "/", "/" }, { "a/b/", "b" }, { "", "" } };
    for (const auto& c : titles)
        EXPECT_EQ(WorkspaceIndexCommandPaletteProvider::fileItem(file(lib, c.relativePath, EditorLanguageIdentifier::c)).title, c.title);

    // The path is fixed at "x" with no extension, so the image can come only from the language.
    const auto fileImage = [&](EditorLanguageIdentifier language) {
        return WorkspaceIndexCommandPaletteProvider::fileItem(file(lib, "x", language)).systemImage;
    };
    EXPECT_EQ(fileImage(EditorLanguageIdentifier::typescriptReact), "curlybraces");
    EXPECT_EQ(fileImage(EditorLanguageIdentifier::python), "chevron.left.forwardslash.chevron.right");
    EXPECT_EQ(fileImage(EditorLanguageIdentifier::json), "doc.text");
    // Name, path and position stay the same from call to call, so a different image can come only
    // from the kind.
    const auto symbolImage = [&](WorkspaceSymbolKind kind) {
        return WorkspaceIndexCommandPaletteProvider::symbolItem(symbol(lib, "x", kind, "x", 1, 1)).systemImage;
    };
    EXPECT_EQ(symbolImage(WorkspaceSymbolKind::unknown), "number");
    EXPECT_EQ(symbolImage(WorkspaceSymbolKind::namespace_), "folder");
    EXPECT_EQ(symbolImage(WorkspaceSymbolKind::protocol), "puzzlepiece.extension");
    // The box of types is one image, unlike every other kind's.
    const QString box = symbolImage(WorkspaceSymbolKind::class_);
    // These are compared with the image of class_ and not with a literal, so the shared image may
    // change without touching the test as long as the four kinds change together.
    for (const WorkspaceSymbolKind kind : { WorkspaceSymbolKind::struct_, WorkspaceSymbolKind::interface, WorkspaceSymbolKind::type })
        EXPECT_EQ(symbolImage(kind), box);
    for (const WorkspaceSymbolKind kind : { WorkspaceSymbolKind::enum_, WorkspaceSymbolKind::protocol, WorkspaceSymbolKind::function,
             WorkspaceSymbolKind::variable, WorkspaceSymbolKind::namespace_ })
        EXPECT_NE(symbolImage(kind), box);
}

// Asked from a worker thread, the provider reads the index on the main thread, where it lives.
TEST(WorkspaceIndexCommandPaletteProvider, ReadsTheIndexOnTheMainThread)
{
    const WorkspaceDescriptor lib = root("/a/lib");
    const WorkspaceIndexSnapshot snapshot(lib, { file(lib, "a.c", EditorLanguageIdentifier::c) }, {}, 0);
    // Atomic because the callback may run on another thread than the one that reads the flag,
    // which is just what the test has to find out.
    std::atomic<bool> readOnMain = false;
    // The callback captures by reference, so the flag and the snapshot are declared before the
    // provider and outlive it.
    auto provider = WorkspaceIndexCommandPaletteProvider::fromSnapshotProvider([&] {
        readOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        return std::optional(snapshot);
    });
    QFuture<QList<CommandPaletteItem>> future;
    // The main thread is blocked in join until items returns. The provider must therefore hand
    // back its future without waiting for the index to be read, or both threads would wait for
    // each other.
    std::thread worker([&] { future = provider.items({ {}, CommandPaletteMode::files }); });
    worker.join();
    // The read arrives as an event for the main thread, so this thread has to process events until
    // the future is done; waitForFinished would block the very thread that has to do the work.
    while (!future.isFinished())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(readOnMain);
    EXPECT_EQ(ids(future.result()), QStringList { "file:a.c a.c" });
}

int main(int argc, char** argv)
{
    // Created before the tests run and alive until they end, because it marks this thread as the
    // main one and delivers the events queued for it.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
