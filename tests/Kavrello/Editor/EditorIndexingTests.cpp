// Which folders the window's editor store indexes, and the runs it makes of them: nested and too
// broad roots dropped, one run per set of roots, finished states kept by set with the least
// recently used dropped, what the palette and the progress read of a real run, and a window's
// roots indexed once a change of them settles.
#include "Kavrello/Editor/KavrelloEditorIndexing.h"
#include "Kavrello/Editor/KavrelloEditorStore.h"

#include "Settings/SettingsStore.h"
#include "WindowTestSupport.h"

#include "EventLoopTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Kavrello {
namespace {

using Testing::processEventsUntil;
using Kind = KavrelloIndexingIntent::Kind;

TEST(EditorIndexing, ConcurrentSymbolScansAreTheProcessorsLessTwoBetweenFourAndEight)
{
    const std::vector<std::pair<int, qint64>> cases { { 2, 4 }, { 6, 4 }, { 9, 7 }, { 10, 8 }, { 64, 8 } };
    for (const auto& [processors, scans] : cases)
        EXPECT_EQ(KavrelloEditorIndexing::configuration(processors).maximumConcurrentSymbolScans, scans) << processors;
    EXPECT_EQ(KavrelloEditorIndexing::configuration(8).maximumIndexedFiles, 4000);
}

TEST(EditorIndexing, AnIntentsRootsLeaveOutNestedAndTooBroadFolders)
{
    QTemporaryDir home;
    const QString h = home.path();
    QDir(h).mkpath(QStringLiteral("work/app/src"));
    QDir(h).mkpath(QStringLiteral("work/srcgen"));
    QDir(h).mkpath(QStringLiteral("work/src"));
    QFile file(h + QStringLiteral("/work/app/main.c"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const auto url = [&](const QString& relative) { return QUrl::fromLocalFile(h + u'/' + relative); };
    struct Case {
        const char* what;
        KavrelloIndexingIntent intent;
        QList<QUrl> roots;
    };
    const std::vector<Case> cases {
        { "a file's folder", { Kind::fileContext, url(QStringLiteral("work/app/main.c")), {} }, { url(QStringLiteral("work/app")) } },
        { "a missing file's folder", { Kind::fileContext, url(QStringLiteral("work/app/gone.c")), {} }, { url(QStringLiteral("work/app")) } },
        { "a folder as context", { Kind::fileContext, url(QStringLiteral("work/app/src")), {} }, { url(QStringLiteral("work/app/src")) } },
        { "a folder and its subfolder", { Kind::search, {}, { url(QStringLiteral("work/app/src")), url(QStringLiteral("work/app")) } },
            { url(QStringLiteral("work/app")) } },
        { "siblings sharing a prefix", { Kind::search, {}, { url(QStringLiteral("work/src")), url(QStringLiteral("work/srcgen")) } },
            { url(QStringLiteral("work/src")), url(QStringLiteral("work/srcgen")) } },
        { "the home folder", { Kind::folder, QUrl::fromLocalFile(h), {} }, {} },
        { "the root", { Kind::folder, QUrl::fromLocalFile(QStringLiteral("/")), {} }, {} },
        { "/Users", { Kind::folder, QUrl::fromLocalFile(QStringLiteral("/Users")), {} }, {} },
        { "/home", { Kind::folder, QUrl::fromLocalFile(QStringLiteral("/home/")), {} }, {} },
        { "a home in /home", { Kind::folder, QUrl::fromLocalFile(QStringLiteral("/home/someone")), {} }, { QUrl::fromLocalFile(QStringLiteral("/home/someone")) } },
        { "the projects folder", { Kind::folder, url(QStringLiteral("Projects")), {} }, {} },
        { "a projects folder deeper", { Kind::folder, url(QStringLiteral("work/Projects")), {} }, { url(QStringLiteral("work/Projects")) } },
        { "dot segments", { Kind::folder, url(QStringLiteral("work/app/../src/")), {} }, { url(QStringLiteral("work/src")) } },
    };
    for (const Case& each : cases)
        EXPECT_EQ(KavrelloEditorIndexing::roots(each.intent, h), each.roots) << each.what;
}

class EditorIndexingRunTest : public ::testing::Test {
protected:
    static void write(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("int main() { return 0; }\n");
    }
    QTemporaryDir root;
    QString folder(const QString& name) const
    {
        const QString path = root.path() + u'/' + name;
        write(path + QStringLiteral("/a.c"));
        write(path + QStringLiteral("/lib/b.c"));
        return path;
    }
    static KavrelloIndexingIntent intent(const QString& path) { return { Kind::folder, QUrl::fromLocalFile(path), {} }; }
};

// A real run over a folder reaches the progress and the palette's index; the same roots again
// start nothing; cancelling empties the state and a late state of the old run is dropped.
TEST_F(EditorIndexingRunTest, ARunsStateReachesTheProgressAndThePaletteUntilItIsCancelled)
{
    Settings::SettingsStore settings(root.filePath(QStringLiteral("settings.json")));
    KavrelloEditorStore::Options options;
    options.settings = &settings;
    KavrelloEditorStore store(options);
    const QString one = folder(QStringLiteral("one"));
    store.updateIndexing(intent(one), false);
    ASSERT_TRUE(processEventsUntil([&] { return store.indexingProgress().rootCount == 1 && !store.indexingProgress().isIndexing; }));
    EXPECT_EQ(store.indexingProgress().fileCount, 2);
    ASSERT_TRUE(store.indexSnapshot().has_value());
    EXPECT_EQ(store.indexSnapshot()->totalFileCount(), 2);

    int changes = 0;
    QObject::connect(&store.indexing(), &KavrelloEditorIndexing::stateChanged, [&] { ++changes; });
    store.updateIndexing(intent(one + QStringLiteral("/")), false);
    EXPECT_EQ(changes, 0);

    store.cancelIndexing(QStringLiteral("test"));
    EXPECT_EQ(store.indexingProgress().rootCount, 0);
    EXPECT_FALSE(store.indexSnapshot().has_value());
    EXPECT_TRUE(store.indexing().rootsSignature().isEmpty());
}

// Finished states are kept by set of roots and shown at once when the set comes back, within the
// limit; past it the least recently used one is gone.
TEST_F(EditorIndexingRunTest, FinishedStatesAreKeptBySetOfRootsWithinTheLimit)
{
    const QString one = folder(QStringLiteral("one"));
    const QString two = folder(QStringLiteral("two"));
    for (const int limit : { 1, 2 }) {
        KavrelloEditorIndexing indexing(nullptr, limit);
        const auto shows = [&](const QString& path) { return indexing.state().snapshot.snapshots.contains(WorkspaceIndexingDomain::WorkspaceID(path)); };
        const auto finishedFor = [&](const QString& path) {
            return processEventsUntil([&] { return !indexing.state().isIndexing() && shows(path); });
        };
        indexing.update(intent(one), false);
        ASSERT_TRUE(finishedFor(one));
        indexing.update(intent(two), false);
        ASSERT_TRUE(finishedFor(two));
        // With room for both, the first set's finished state is shown at once; with room for
        // one, it was dropped for the second.
        indexing.update(intent(one), false);
        EXPECT_EQ(shows(one), limit == 2) << limit;
        ASSERT_TRUE(finishedFor(one));
    }
}

// In a window, once the user has opened a file, a pane moving to another folder has that folder
// indexed when the move settles: the run waits out the debounce on the window's clock.
class EditorIndexingWindowTest : public WindowTesting::MainWindowFixture { };

TEST_F(EditorIndexingWindowTest, APaneMovingToAnotherFolderHasItIndexedOnceTheMoveSettles)
{
    const QString home = QDir::cleanPath(folders.home.path());
    for (const char* name : { "a/x.c", "b/y.c", "b/lib/z.c" }) {
        const QString path = home + u'/' + QString::fromLatin1(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("int f(void) { return 0; }\n");
    }
    KavrelloMainWindow* window = open();
    KavrelloStore& store = MainWindowFixture::store(window);
    auto& editors = static_cast<KavrelloEditorStore&>(store.editorStore());
    store.perform(KavrelloCommand::OpenWorkspacePath { QUrl::fromLocalFile(home + QStringLiteral("/a/x.c")) });
    folders.timers->advance(10);
    ASSERT_TRUE(processEventsUntil([&] { return editors.indexing().rootsSignature() == home + QStringLiteral("/a"); }));

    const QString moved = home + QStringLiteral("/b");
    store.perform(KavrelloCommand::TerminalWorkingDirectoryChanged { focusedPane(window), QUrl::fromLocalFile(moved) });
    ASSERT_TRUE(processEventsUntil([&] { return editors.indexing().rootsSignature() == moved; }));
    const auto indexed = [&] {
        return !editors.indexing().state().isIndexing() && editors.indexing().state().snapshot.snapshots.contains(WorkspaceIndexingDomain::WorkspaceID(moved));
    };
    EXPECT_FALSE(indexed());
    folders.timers->advance(KavrelloEditorIndexing::debounceMilliseconds);
    ASSERT_TRUE(processEventsUntil(indexed));
    EXPECT_EQ(editors.indexingProgress().fileCount, 2);
}

} // namespace
} // namespace Kavrello
