// Unsaved text against what other programs do to its file: no save, automatic or at a close,
// writes over a change or a deletion the user has not answered; a close whose write fails keeps
// its tab and text; what a closing workbench cannot write is kept in a file of its own, offered
// when the file opens again until the user answers.
#include "EditorWorkbenchTestSupport.h"

#include "EditorWorkbench/EditorKeptAsideCopies.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>

#include <sched.h>

namespace EditorWorkbench::Testing {
namespace {

using UnsavedEditsTest = WorkbenchFixture;
using Reason = EditorUnsavedFile::Reason;

// Another program's text lands while an automatic save waits: the watcher's report stops it, a
// key typed under the banner arms none, and Keep Mine lets the held-back save write the user's
// text over the change that was shown.
TEST_F(UnsavedEditsTest, AnAutosaveWaitsForTheAnswerToAChangeOnDisk)
{
    autosave = true;
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("A"));
    write(QStringLiteral("f.txt"), "theirs\n");
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
    timers->advance(1000);
    type(*editor, QStringLiteral("B"));
    timers->advance(1000);
    EXPECT_TRUE(saver.calls.isEmpty());
    EXPECT_EQ(read(path), QByteArray("theirs\n"));
    EXPECT_TRUE(store->externalChangedURLs().contains(url));
    EXPECT_TRUE(isDirty(path));

    store->keepMine(url);
    EXPECT_FALSE(store->externalChangedURLs().contains(url));
    timers->advance(300);
    ASSERT_EQ(saver.calls.size(), 1);
    EXPECT_EQ(saver.calls.front().expected, QStringLiteral("theirs\n"));
    ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
    EXPECT_EQ(read(path), QByteArray("one\nAB"));
}

// A save handed on before the watcher told of a change expects what was last read: the writer
// leaves the other program's text alone, and the file is marked as changed.
TEST_F(UnsavedEditsTest, ASaveExpectsTheTextLastKnownOnDisk)
{
    autosave = true;
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("A"));
    // No event is handled between the other write and the automatic save.
    write(QStringLiteral("f.txt"), "theirs\n");
    timers->advance(300);
    ASSERT_EQ(saver.calls.size(), 1);
    EXPECT_EQ(saver.calls.front().expected, QStringLiteral("one\n"));
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
    EXPECT_EQ(read(path), QByteArray("theirs\n"));
    EXPECT_TRUE(isDirty(path));
    EXPECT_TRUE(store->hasPendingText(url));
    EXPECT_TRUE(store->saveError(url).isEmpty());
}

// Closing the last tab of a file changed on disk asks; Cancel keeps it, Reload closes it with
// the other program's text, Keep Mine writes the user's and then closes. Closing others asks
// once about every file it would release.
TEST_F(UnsavedEditsTest, ClosingAFileChangedOnDiskAsksFirst)
{
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    QSignalSpy asked(store.get(), &EditorWorkbenchStore::closeQuestionChanged);
    for (const EditorCloseAnswer answer : { EditorCloseAnswer::dropMine, EditorCloseAnswer::keepMine }) {
        SCOPED_TRACE(int(answer));
        write(QStringLiteral("f.txt"), "one\n");
        type(*open(path), QStringLiteral("mine"));
        write(QStringLiteral("f.txt"), "theirs\n");
        ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
        store->closeActiveTab();
        ASSERT_TRUE(store->closeQuestion().has_value());
        EXPECT_EQ(*store->closeQuestion(), (QList<EditorUnsavedFile> { { url, QStringLiteral("f.txt"), Reason::changedOnDisk } }));
        store->answerCloseQuestion(EditorCloseAnswer::cancel);
        EXPECT_FALSE(store->closeQuestion().has_value());
        EXPECT_TRUE(store->hasOpenTabs());
        EXPECT_TRUE(saver.calls.isEmpty());

        store->closeActiveTab();
        store->answerCloseQuestion(answer);
        ASSERT_TRUE(processEventsUntil([&] { return !store->hasOpenTabs(); }));
        EXPECT_EQ(read(path), answer == EditorCloseAnswer::keepMine ? QByteArray("one\nmine") : QByteArray("theirs\n"));
        saver.calls.clear();
    }
    EXPECT_EQ(asked.count(), 8);

    // Two changed files and a clean one closed as others of a fourth: one question names both.
    const QString a = write(QStringLiteral("a.txt"), "a");
    const QString b = write(QStringLiteral("b.txt"), "b");
    type(*open(a), QStringLiteral("1"));
    type(*open(b), QStringLiteral("2"));
    open(write(QStringLiteral("c.txt"), "c"));
    open(write(QStringLiteral("d.txt"), "d"));
    write(QStringLiteral("a.txt"), "A");
    write(QStringLiteral("b.txt"), "B");
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().size() == 2; }));
    const EditorDomain::EditorGroupID group = *store->windowState().focusedGroupID;
    store->closeOtherTabs(store->activeTab()->id, group);
    ASSERT_TRUE(store->closeQuestion().has_value());
    EXPECT_EQ(store->closeQuestion()->size(), 2);
    EXPECT_EQ(store->windowState().groups.value(group).tabs.size(), 4u);
    store->answerCloseQuestion(EditorCloseAnswer::dropMine);
    EXPECT_EQ(store->windowState().groups.value(group).tabs.size(), 1u);
    EXPECT_EQ(read(a), QByteArray("A"));
    EXPECT_EQ(read(b), QByteArray("B"));
}

// A write at a close that fails keeps the tab open with its text and says why; closing again
// asks, and Discard lets it go. Opened again, the file says nothing of the old failure.
TEST_F(UnsavedEditsTest, AFailedWriteAtACloseKeepsTheTabAndItsText)
{
    const QString path = write(QStringLiteral("a.txt"), "old\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("new"));
    saver.failWith = QStringLiteral("No space left on device");
    store->closeActiveTab();
    // Waiting for the write: still open.
    EXPECT_TRUE(store->hasOpenTabs());
    EXPECT_TRUE(store->closesAfterSave(url));
    ASSERT_TRUE(processEventsUntil([&] { return !store->saveError(url).isEmpty(); }));
    EXPECT_FALSE(store->closesAfterSave(url));
    EXPECT_TRUE(store->hasOpenTabs());
    EXPECT_EQ(store->existingCoordinator(url), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("old\nnew"));
    EXPECT_TRUE(isDirty(path));
    EXPECT_EQ(emptied, 0);

    store->closeActiveTab();
    ASSERT_TRUE(store->closeQuestion().has_value());
    EXPECT_EQ(store->closeQuestion()->front().reason, Reason::saveFailed);
    EXPECT_EQ(store->closeQuestion()->front().error, QStringLiteral("No space left on device"));
    store->answerCloseQuestion(EditorCloseAnswer::dropMine);
    EXPECT_FALSE(store->hasOpenTabs());
    EXPECT_EQ(read(path), QByteArray("old\n"));

    saver.failWith.reset();
    open(path);
    EXPECT_TRUE(store->saveError(url).isEmpty());
}

// Closing others holds back the tabs whose text is still to be written, each closing once its
// write landed; the kept tab is the active one throughout.
TEST_F(UnsavedEditsTest, ClosingOthersWaitsForTheirWrites)
{
    const QString a = write(QStringLiteral("a.txt"), "a");
    const QString b = write(QStringLiteral("b.txt"), "b");
    type(*open(a), QStringLiteral("1"));
    open(b);
    const QUuid kept = store->activeTab()->id;
    const EditorDomain::EditorGroupID group = *store->windowState().focusedGroupID;
    saver.holds = true;
    store->closeOtherTabs(kept, group);
    ASSERT_EQ(saver.held.size(), 1u);
    EXPECT_EQ(store->windowState().groups.value(group).tabs.size(), 2u);
    EXPECT_EQ(store->activeTab()->id, kept);
    saver.held.front()->addResult(EditorSaveResult {});
    saver.held.front()->finish();
    ASSERT_TRUE(processEventsUntil([&] { return store->windowState().groups.value(group).tabs.size() == 1u; }));
    EXPECT_EQ(store->activeTab()->id, kept);
    EXPECT_EQ(store->existingCoordinator(QUrl::fromLocalFile(a)), nullptr);
}

// A file deleted on disk is marked whether or not it was edited; no automatic save brings it
// back, a close with edits asks, and Keep Mine writes it back. A clean one closes unasked.
TEST_F(UnsavedEditsTest, ADeletedFileIsMarkedAndOnlyWrittenBackWhenTheUserSaysSo)
{
    autosave = true;
    const QString clean = write(QStringLiteral("clean.txt"), "c");
    open(clean);
    ASSERT_TRUE(QFile::remove(clean));
    ASSERT_TRUE(processEventsUntil([&] { return store->deletedURLs().contains(QUrl::fromLocalFile(clean)); }));
    store->closeActiveTab();
    EXPECT_FALSE(store->closeQuestion().has_value());
    EXPECT_FALSE(store->hasOpenTabs());
    EXPECT_FALSE(store->deletedURLs().contains(QUrl::fromLocalFile(clean)));

    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("A"));
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(processEventsUntil([&] { return store->deletedURLs().contains(url); }));
    timers->advance(1000);
    type(*editor, QStringLiteral("B"));
    timers->advance(1000);
    EXPECT_TRUE(saver.calls.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));

    store->closeActiveTab();
    ASSERT_TRUE(store->closeQuestion().has_value());
    EXPECT_EQ(store->closeQuestion()->front().reason, Reason::deletedOnDisk);
    store->answerCloseQuestion(EditorCloseAnswer::cancel);
    EXPECT_FALSE(QFileInfo::exists(path));
    store->closeActiveTab();
    store->answerCloseQuestion(EditorCloseAnswer::keepMine);
    ASSERT_TRUE(processEventsUntil([&] { return !store->hasOpenTabs(); }));
    EXPECT_EQ(read(path), QByteArray("one\nAB"));
    // Written back into a file that did not exist: expected to find none.
    ASSERT_EQ(saver.calls.size(), 1);
    EXPECT_EQ(saver.calls.front().expected, QString());
}

// What a closing workbench cannot write (the file changed, or its folder is gone) is kept in a
// file of its own in the data folder, never in the project; the other program's text stays.
TEST_F(UnsavedEditsTest, AClosingWorkbenchKeepsWhatItCannotWriteInAFileOfItsOwn)
{
    const QString changed = write(QStringLiteral("changed.txt"), "one\n");
    const QString gone = write(QStringLiteral("sub/gone.txt"), "two\n");
    type(*open(changed), QStringLiteral("mine"));
    type(*open(gone), QStringLiteral("lost?"));
    write(QStringLiteral("changed.txt"), "theirs\n");
    ASSERT_TRUE(processEventsUntil([&] { return !store->externalChangedURLs().isEmpty(); }));
    ASSERT_TRUE(QDir(folder.filePath(QStringLiteral("sub"))).removeRecursively());
    store->closeWorkbench();
    saver.real.waitForIdle();
    EXPECT_EQ(read(changed), QByteArray("theirs\n"));
    EXPECT_EQ(read(EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/changed.txt.unsaved")), QByteArray("one\nmine"));
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_EQ(read(EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/gone.txt.unsaved")), QByteArray("two\nlost?"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { QStringLiteral("changed.txt") });
}

// Text a closing workbench kept aside is offered when its file opens in a new workbench: Open
// Copy opens the copy, Dismiss offers it no more; neither deletes a copy, and only an answer
// forgets one (closing the file does not). A copy whose text the file holds goes, unoffered.
TEST_F(UnsavedEditsTest, KeptAsideTextIsOfferedWhenItsFileOpensUntilTheUserAnswers)
{
    const QString first = write(QStringLiteral("first.txt"), "one\n");
    const QString second = write(QStringLiteral("second.txt"), "two\n");
    type(*open(first), QStringLiteral("mine"));
    type(*open(second), QStringLiteral("also mine"));
    write(QStringLiteral("first.txt"), "theirs\n");
    write(QStringLiteral("second.txt"), "theirs too\n");
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().size() == 2; }));
    store->closeWorkbench();
    saver.real.waitForIdle();
    ASSERT_EQ(EditorKeptAsideCopies::all().size(), 2);

    const auto offered = [&](const QString& path) {
        open(path);
        const QUrl url = QUrl::fromLocalFile(path);
        processEventsUntil([&] { return !store->keptAsideCopy(url).isEmpty(); }, 3000);
        return store->keptAsideCopy(url);
    };
    const QString kept = EditorWorkbenchFileSaver::unsavedEditsFolder() + u'/';
    makeStore();
    EXPECT_EQ(offered(first), kept + QStringLiteral("first.txt.unsaved"));
    store->closeActiveTab();
    EXPECT_EQ(offered(first), kept + QStringLiteral("first.txt.unsaved")) << "closing the file is no answer";
    store->openKeptAside(QUrl::fromLocalFile(first));
    EXPECT_EQ(store->activeTab()->bufferID, QUrl::fromLocalFile(kept + QStringLiteral("first.txt.unsaved")));
    EXPECT_TRUE(store->keptAsideCopy(QUrl::fromLocalFile(first)).isEmpty());

    EXPECT_EQ(offered(second), kept + QStringLiteral("second.txt.unsaved"));
    store->dismissKeptAside(QUrl::fromLocalFile(second));
    EXPECT_TRUE(store->keptAsideCopy(QUrl::fromLocalFile(second)).isEmpty());

    EXPECT_TRUE(EditorKeptAsideCopies::all().isEmpty());
    makeStore();
    EXPECT_EQ(offered(second), QString());
    EXPECT_EQ(read(kept + QStringLiteral("first.txt.unsaved")), QByteArray("one\nmine"));
    EXPECT_EQ(read(kept + QStringLiteral("second.txt.unsaved")), QByteArray("two\nalso mine"));

    // The user put the kept text into the file by other means: nothing is left to offer.
    type(*open(first), QStringLiteral("x"));
    write(QStringLiteral("first.txt"), "theirs again\n");
    ASSERT_TRUE(processEventsUntil([&] { return !store->externalChangedURLs().isEmpty(); }));
    store->closeWorkbench();
    saver.real.waitForIdle();
    ASSERT_EQ(EditorKeptAsideCopies::of(first).size(), 1);
    const QString again = EditorKeptAsideCopies::of(first).front().copy;
    write(QStringLiteral("first.txt"), read(again));
    makeStore();
    EXPECT_EQ(offered(first), QString());
    EXPECT_FALSE(QFileInfo::exists(again));
    EXPECT_TRUE(EditorKeptAsideCopies::of(first).isEmpty());
}

// Unsaved text is kept in a copy once the edits rest: kept by this process, it is offered to no
// one while the process runs, is written over as the text changes, and goes once the file holds
// the text or the edits are undone. A closing workbench whose last write is refused keeps the
// text in that same copy, now offered.
TEST_F(UnsavedEditsTest, UnsavedTextIsKeptInACopyOnceTheEditsRest)
{
    const QString path = write(QStringLiteral("notes.txt"), "saved\n");
    const QUrl url = QUrl::fromLocalFile(path);
    const QString copy = EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/notes.txt.unsaved");
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("a"));
    timers->advance(EditorWorkbenchStore::unsavedCopyQuietMilliseconds - 1);
    saver.real.waitForIdle();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "not while the edits go on";
    timers->advance(1);
    ASSERT_TRUE(processEventsUntil([&] { return store->unsavedCopy(url) == copy; }));
    EXPECT_EQ(read(copy), "saved\na");
    EXPECT_TRUE(read(EditorKeptAsideCopies::recordPath()).contains("whileUnsaved")) << read(EditorKeptAsideCopies::recordPath()).toStdString();
    EXPECT_TRUE(EditorKeptAsideCopies::all().isEmpty()) << "this process's own, offered to no one";

    type(*editor, QStringLiteral("b"));
    timers->advance(EditorWorkbenchStore::unsavedCopyQuietMilliseconds);
    ASSERT_TRUE(processEventsUntil([&] { return read(copy) == "saved\nab"; })) << "the same copy, written over";

    // Undone back to the file's text: nothing is unsaved.
    editor->applyEdit({ 6, 2 }, QString(), EditorDomain::EditorSelection(6, 0));
    ASSERT_TRUE(processEventsUntil([&] { return !QFileInfo::exists(copy); }));

    // Saved: the copy goes once the file holds the text.
    type(*editor, QStringLiteral("c"));
    timers->advance(EditorWorkbenchStore::unsavedCopyQuietMilliseconds);
    ASSERT_TRUE(processEventsUntil([&] { return QFileInfo::exists(copy); }));
    store->saveActiveDocument();
    ASSERT_TRUE(processEventsUntil([&] { return read(path) == "saved\nc" && !QFileInfo::exists(copy); }));

    // A close whose last write is refused: the text stays in its copy, offered from now on.
    type(*editor, QStringLiteral("d"));
    timers->advance(EditorWorkbenchStore::unsavedCopyQuietMilliseconds);
    ASSERT_TRUE(processEventsUntil([&] { return read(copy) == "saved\ncd"; }));
    write(QStringLiteral("notes.txt"), "theirs\n");
    store->closeWorkbench();
    saver.real.waitForIdle();
    EXPECT_EQ(read(copy), "saved\ncd");
    EXPECT_EQ(read(path), "theirs\n");
    EXPECT_EQ(EditorKeptAsideCopies::all(), (QList<EditorKeptAsideCopies::Copy> { { path, copy } }));
}

// A copy kept by a process that is gone (a kill, a crash) is offered as one kept after a refused
// write, said to have waited unsaved.
TEST_F(UnsavedEditsTest, ACopyKeptByAProcessThatIsGoneIsOffered)
{
    const QString path = write(QStringLiteral("notes.txt"), "saved\n");
    const QString copy = EditorWorkbenchFileSaver::unsavedEditsFolder() + QStringLiteral("/notes.txt.unsaved");
    QDir().mkpath(EditorWorkbenchFileSaver::unsavedEditsFolder());
    write(QStringLiteral("unused"), "");
    {
        QFile file(copy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("saved\nmine");
    }
    // As a killed process left it: kept while unsaved, by a process that no longer runs.
    QFile record(EditorKeptAsideCopies::recordPath());
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write(QJsonDocument(QJsonObject { { QStringLiteral("copies"),
                                   QJsonArray { QJsonObject { { QStringLiteral("file"), path }, { QStringLiteral("copy"), copy },
                                       { QStringLiteral("kept"), QStringLiteral("whileUnsaved") }, { QStringLiteral("keptBy"), QStringLiteral("2147483646-7") } } } } })
                     .toJson());
    record.close();
    EXPECT_EQ(EditorKeptAsideCopies::all(), (QList<EditorKeptAsideCopies::Copy> { { path, copy, EditorKeptAsideCopies::Kept::whileUnsaved } }));
    const QUrl url = QUrl::fromLocalFile(path);
    open(path);
    ASSERT_TRUE(processEventsUntil([&] { return !store->keptAsideCopy(url).isEmpty(); }));
    EXPECT_TRUE(store->keptAsideWhileUnsaved(url));
}

// The record lists only copies still on disk; one that cannot be read is kept aside, not
// written over, and a new record starts.
TEST(EditorKeptAsideCopies, TheRecordListsCopiesOnDiskAndKeepsAnUnreadableOneAside)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const QString record = EditorKeptAsideCopies::recordPath();
    QDir().mkpath(QFileInfo(record).absolutePath());
    {
        QFile broken(record);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("{ not json");
    }
    const QString copy = data.filePath(QStringLiteral("a.txt.unsaved"));
    const QString gone = data.filePath(QStringLiteral("b.txt.unsaved"));
    for (const QString& path : { copy, gone }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EditorKeptAsideCopies::record(data.filePath(QStringLiteral("a.txt")), copy);
    EditorKeptAsideCopies::record(data.filePath(QStringLiteral("b.txt")), gone);
    ASSERT_TRUE(QFile::remove(gone));
    EXPECT_EQ(EditorKeptAsideCopies::all(), (QList<EditorKeptAsideCopies::Copy> { { data.filePath(QStringLiteral("a.txt")), copy } }));
    EXPECT_EQ(EditorKeptAsideCopies::of(data.filePath(QStringLiteral("./a.txt"))).size(), 1);
    EXPECT_TRUE(EditorKeptAsideCopies::of(data.filePath(QStringLiteral("b.txt"))).isEmpty());
    QFile kept(record + QStringLiteral(".bad"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));
}

// Another program writes after our write landed but before its answer came back: the answer
// does not wipe out what the disk now holds; the clean editor takes the other program's text.
TEST_F(UnsavedEditsTest, AChangeMarkedWhileOurWriteWasOnItsWayIsReadAgainAfterIt)
{
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    type(*editor, QStringLiteral("A"));
    saver.holds = true;
    store->saveActiveDocument();
    ASSERT_EQ(saver.held.size(), 1u);
    // Ours landed, then theirs.
    write(QStringLiteral("f.txt"), "theirs\n");
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
    saver.held.front()->addResult(EditorSaveResult {});
    saver.held.front()->finish();
    ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("theirs\n"); }));
    EXPECT_FALSE(isDirty(path));
    EXPECT_FALSE(store->externalChangedURLs().contains(url));
}

// Writes waited for before a close may run on the UI thread itself (a pool hands a queued task to
// the thread that waits for it): the UI thread keeps its ordinary policy all the same.
TEST_F(UnsavedEditsTest, WaitingForAWriteLeavesTheUIThreadsPolicyAlone)
{
    const QString path = write(QStringLiteral("a.txt"), "a");
    type(*open(path), QStringLiteral("1"));
    // Every thread of the file pool busy: the write waits in its queue.
    QThreadPool* pool = EditorWorkbenchServices::filePool();
    QSemaphore release;
    QSemaphore started;
    const int threads = pool->maxThreadCount();
    for (int each = 0; each < threads; ++each) {
        pool->start([&] {
            started.release();
            release.acquire();
        });
    }
    started.acquire(threads);
    store->saveAllAndWait();
    release.release(threads);
    pool->waitForDone();
    EXPECT_EQ(read(path), QByteArray("a1"));
    EXPECT_FALSE(isDirty(path));
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

} // namespace
} // namespace EditorWorkbench::Testing
