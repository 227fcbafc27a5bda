// Opening, loading and saving documents: the editor is read-only until the file's text is in,
// a file that cannot be taken stays read-only and is never written, saves keep the text's bytes
// and only a write that succeeded makes a tab clean.
#include "EditorWorkbenchTestSupport.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace EditorWorkbench::Testing {
namespace {

using DocumentTest = WorkbenchFixture;

TEST_F(DocumentTest, AFileOpensReadOnlyThenTakesItsTextAndTheLatestSelection)
{
    const QString path = write(QStringLiteral("a.txt"), "one\ntwo\nthree\n");
    const QUrl url = QUrl::fromLocalFile(path);
    store->openFile(url, EditorDomain::EditorRange(1, 1, 1, 1), true);
    // Opened again before the text arrived: one load, one tab, the later place wins.
    store->openFile(url, EditorDomain::EditorRange(3, 2, 3, 4), true);
    EditorUI::EditorCoordinator* editor = store->existingCoordinator(url);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isEditable());
    EXPECT_EQ(editor->buffer().utf16Length(), 0);
    EXPECT_TRUE(store->isLoading(url));
    ASSERT_TRUE(processEventsUntil([&] { return store->isLoaded(url); }));
    EXPECT_TRUE(editor->isEditable());
    EXPECT_EQ(editor->text(), QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_EQ(editor->selectionRange(), EditorDomain::EditorRange(3, 2, 3, 4));
    EXPECT_EQ(store->windowState().focusedGroup()->tabs.size(), 1u);

    // Already loaded: a new place applies at once.
    store->openFile(url, EditorDomain::EditorRange(2, 1, 2, 1), true);
    EXPECT_EQ(editor->selectionRange(), EditorDomain::EditorRange(2, 1, 2, 1));
}

// A file's reads run on workers whose wake-ups never take the CPU from the UI thread: a large
// file's decode otherwise took turns with the first frames of its own editor. The UI thread keeps
// the ordinary policy.
TEST_F(DocumentTest, ReadsRunOffTheUIThreadAsBatchWork)
{
    std::atomic<int> reads = 0;
    std::atomic<int> batchReads = 0;
    std::atomic<bool> onUIThread = false;
    loader = [&](const QUrl& file) {
        ++reads;
        batchReads += ::sched_getscheduler(0) == SCHED_BATCH ? 1 : 0;
        onUIThread = onUIThread || QThread::currentThread() == qApp->thread();
        return EditorWorkbenchServices::loadUtf8Text(file);
    };
    makeStore();
    const QString path = write(QStringLiteral("a.txt"), "one\n");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    write(QStringLiteral("a.txt"), "two\n");
    store->reloadFromDisk(QUrl::fromLocalFile(path));
    ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("two\n"); }));
    // (The watcher may have read the rewrite too.)
    EXPECT_GE(reads.load(), 2);
    EXPECT_EQ(batchReads.load(), reads.load());
    EXPECT_FALSE(onUIThread.load());
    EXPECT_EQ(::sched_getscheduler(0), SCHED_OTHER);
}

// Every file the editor cannot take opens read-only with a reason; a save then writes nothing.
// A text in another encoding shows as it reads; a binary file shows nothing and says it is binary.
TEST_F(DocumentTest, FilesThatCannotBeTakenStayReadOnlyAndAreNeverWritten)
{
    struct Case {
        const char* name;
        std::function<QString()> make;
        const char* reasonPart;
        QString shown = {};
        bool binary = false;
    };
    const QString fifo = folder.filePath(QStringLiteral("pipe"));
    const QString big = folder.filePath(QStringLiteral("big.log"));
    const QString locked = folder.filePath(QStringLiteral("locked.txt"));
    const std::vector<Case> cases {
        { "latin-1", [&] { return write(QStringLiteral("latin1.txt"), "caf\xE9 \x80 \x81\r\n"); }, "UTF-8", QStringLiteral("caf\u00e9 \u20ac \uFFFD\r\n") },
        { "UTF-16, little-endian", [&] { return write(QStringLiteral("wide.txt"), QByteArray("\xFF\xFEo\0k\0\r\0\n\0", 10)); }, "UTF-16 text", QStringLiteral("ok\r\n") },
        // No NUL byte in it: it is not UTF-8 either.
        { "UTF-16, big-endian", [&] { return write(QStringLiteral("han.txt"), "\xFE\xFF\x4E\x2D\x65\x87"); }, "UTF-16 text", QStringLiteral("\u4E2D\u6587") },
        { "UTF-32", [&] { return write(QStringLiteral("wider.txt"), QByteArray("\xFF\xFE\0\0z\0\0\0", 8)); }, "UTF-32 text", QStringLiteral("z") },
        { "binary", [&] { return write(QStringLiteral("image.bin"), QByteArray("GIF89a\0\0\x01", 9)); }, "binary", {}, true },
        { "binary, not UTF-8 and without a NUL", [&] { return write(QStringLiteral("noise.bin"), "\x01\x02\x03\xff\x04\x05\x06\x07\x08\xfe"); }, "binary", {}, true },
        { "fifo", [&] { return ::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0 ? fifo : QString(); }, "regular" },
        { "over 256 MiB", [&] {
             QFile file(big);
             // Sparse: takes no room on disk.
             return file.open(QIODevice::WriteOnly) && file.resize(EditorWorkbenchServices::maximumFileBytes + 1) ? big : QString();
         }, "256 MiB" },
        { "unreadable", [&] {
             write(QStringLiteral("locked.txt"), "secret\n");
             return ::chmod(QFile::encodeName(locked).constData(), 0) == 0 && ::access(QFile::encodeName(locked).constData(), R_OK) != 0 ? locked : QString();
         }, "read" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        const QString path = each.make();
        if (path.isEmpty())
            continue; // running as root: nothing is unreadable
        const bool small = QFileInfo(path).isFile() && QFileInfo(path).size() < 1024;
        const QByteArray before = small ? read(path) : QByteArray();
        EditorUI::EditorCoordinator* editor = open(path);
        ASSERT_NE(editor, nullptr);
        const QUrl url = QUrl::fromLocalFile(path);
        EXPECT_FALSE(store->isLoaded(url));
        EXPECT_FALSE(editor->isEditable());
        EXPECT_TRUE(store->readOnlyReason(url).contains(QLatin1StringView(each.reasonPart))) << store->readOnlyReason(url).toStdString();
        EXPECT_EQ(editor->text(), each.shown);
        EXPECT_EQ(store->isBinary(url), each.binary);
        store->saveActiveDocument();
        store->closeActiveTab();
        EXPECT_TRUE(saver.calls.isEmpty());
        if (small) {
            EXPECT_EQ(read(path), before);
        }
    }
}

TEST_F(DocumentTest, ASaveKeepsTheByteOrderMarkAndLineEndingsAndCleansTheTabOnlyOnceWritten)
{
    const QByteArray original = "\xEF\xBB\xBFline one\r\nline two\r\n";
    const QString path = write(QStringLiteral("bom.txt"), original);
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    // The mark is the file's encoding, not a character of line 1.
    EXPECT_EQ(editor->text(), QStringLiteral("line one\r\nline two\r\n"));
    EXPECT_EQ(editor->buffer().lineColumn(5), EditorDomain::EditorPosition(1, 6));
    editor->applyEdit({ 0, 0 }, QStringLiteral("hello "), EditorDomain::EditorSelection(6, 0));
    type(*editor, QStringLiteral("three"));
    EXPECT_TRUE(isDirty(path));
    EXPECT_TRUE(store->hasPendingText(QUrl::fromLocalFile(path)));
    store->saveActiveDocument();
    // The write is on its way: the tab is not clean before it landed.
    EXPECT_TRUE(isDirty(path));
    ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
    EXPECT_EQ(read(path), "\xEF\xBB\xBFhello line one\r\nline two\r\nthree");
    EXPECT_FALSE(store->hasPendingText(QUrl::fromLocalFile(path)));
}

TEST_F(DocumentTest, AFailedWriteKeepsTheTextPendingAndTheTabDirtyAndSaysWhy)
{
    const QString path = write(QStringLiteral("a.txt"), "old\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    QStringList feedback;
    store->feedbackHandler = [&](const QString& text) { feedback << text; };
    type(*editor, QStringLiteral("new"));
    saver.failWith = QStringLiteral("No space left on device");
    store->saveActiveDocument();
    ASSERT_TRUE(processEventsUntil([&] { return !store->saveError(url).isEmpty(); }));
    EXPECT_TRUE(isDirty(path));
    EXPECT_TRUE(store->hasPendingText(url));
    EXPECT_EQ(read(path), QByteArray("old\n"));
    ASSERT_EQ(feedback.size(), 1);
    EXPECT_TRUE(feedback.front().contains(QStringLiteral("No space left on device")));

    // Closing the tab asks; Keep Mine tries again, and this time the write lands.
    saver.failWith.reset();
    store->closeActiveTab();
    ASSERT_TRUE(store->closeQuestion().has_value());
    store->answerCloseQuestion(EditorCloseAnswer::keepMine);
    ASSERT_TRUE(processEventsUntil([&] { return store->savesInFlight() == 0 && read(path) == "old\nnew"; }));
    ASSERT_EQ(saver.calls.size(), 2);
    EXPECT_EQ(saver.calls.back().text, QStringLiteral("old\nnew"));
}

// With autosave on, a burst of edits is written once, 300 ms after its last edit, with its text;
// with it off, nothing is written until the user saves.
TEST_F(DocumentTest, AutosaveWritesABurstOnceAfterItsLastEdit)
{
    const QString path = write(QStringLiteral("a.txt"), "");
    EditorUI::EditorCoordinator* editor = open(path);
    ASSERT_NE(editor, nullptr);
    type(*editor, QStringLiteral("x"));
    timers->advance(1000);
    EXPECT_TRUE(saver.calls.isEmpty());
    EXPECT_TRUE(isDirty(path));

    autosave = true;
    for (int edit = 0; edit < 10; ++edit) {
        type(*editor, QString::number(edit));
        timers->advance(100);
    }
    EXPECT_TRUE(saver.calls.isEmpty());
    timers->advance(199);
    EXPECT_TRUE(saver.calls.isEmpty());
    timers->advance(1);
    ASSERT_EQ(saver.calls.size(), 1);
    EXPECT_EQ(saver.calls.front().text, QStringLiteral("x0123456789"));
    ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
    EXPECT_EQ(read(path), QByteArray("x0123456789"));
}

// Undone back to what the file holds, a tab is clean and nothing is left to write, whether the
// file ends with a line break or not and after a save as well; redone, it is dirty again. While
// the disk is about to hold something else (a write on its way, a change from another program),
// the text stays pending.
TEST_F(DocumentTest, UndoingBackToTheTextOnDiskCleansTheTab)
{
    autosave = true;
    for (const QByteArray& original : { QByteArray("saved\n"), QByteArray("saved") }) {
        SCOPED_TRACE(original.toStdString());
        const QString path = write(QStringLiteral("a.txt"), original);
        const QUrl url = QUrl::fromLocalFile(path);
        EditorUI::EditorCoordinator* editor = open(path);
        ASSERT_NE(editor, nullptr);
        // Keystrokes a few seconds apart are undone one by one.
        QDateTime now = QDateTime::currentDateTimeUtc();
        editor->setClock([&now] { return now; });
        type(*editor, QStringLiteral("x"));
        EXPECT_TRUE(isDirty(path));
        editor->undo();
        EXPECT_FALSE(isDirty(path));
        EXPECT_FALSE(store->hasPendingText(url));
        timers->advance(1000);
        EXPECT_TRUE(saver.calls.isEmpty());
        editor->redo();
        EXPECT_TRUE(isDirty(path));
        EXPECT_TRUE(store->hasPendingText(url));

        // Saved with the edit, then an edit undone: back at the saved text.
        timers->advance(1000);
        ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
        ASSERT_EQ(saver.calls.size(), 1);
        now = now.addSecs(5);
        type(*editor, QStringLiteral("y"));
        editor->undo();
        EXPECT_FALSE(isDirty(path));
        store->closeWorkbench();
        EXPECT_EQ(saver.calls.size(), 1);
        saver.real.waitForIdle();
        EXPECT_EQ(read(path), original + "x");
        saver.calls.clear();
        makeStore();
    }

    // A write on its way: the text it carries is what the disk will hold.
    const QString path = write(QStringLiteral("b.txt"), "saved");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    saver.holds = true;
    type(*editor, QStringLiteral("x"));
    timers->advance(1000);
    ASSERT_EQ(saver.held.size(), 1u);
    editor->undo();
    EXPECT_TRUE(isDirty(path));
    EXPECT_TRUE(store->hasPendingText(url));

    // Changed on disk by another program: the editor's text is not what the file holds.
    saver.holds = false;
    saver.held.front()->addResult(EditorSaveResult {});
    saver.held.front()->finish();
    store->closeWorkbench();
    saver.real.waitForIdle();
    ASSERT_EQ(read(path), QByteArray("saved"));
    makeStore();
    editor = open(path);
    store->markExternalChange(url);
    type(*editor, QStringLiteral("z"));
    editor->undo();
    EXPECT_TRUE(isDirty(path));
    EXPECT_TRUE(store->hasPendingText(url));
}

TEST_F(DocumentTest, ClosingTheWorkbenchWritesEveryUnsavedTextButDestroyingItWritesNone)
{
    const QString a = write(QStringLiteral("a.txt"), "a");
    const QString b = write(QStringLiteral("b.txt"), "b");
    type(*open(a), QStringLiteral("1"));
    type(*open(b), QStringLiteral("2"));
    const EditorDomain::EditorWindowState before = store->windowState();
    store->closeWorkbench();
    EXPECT_EQ(saver.calls.size(), 2);
    EXPECT_EQ(store->windowState(), before);
    saver.real.waitForIdle();
    EXPECT_EQ(read(a), QByteArray("a1"));
    EXPECT_EQ(read(b), QByteArray("b2"));

    const QString c = write(QStringLiteral("c.txt"), "c");
    makeStore();
    type(*open(c), QStringLiteral("3"));
    store.reset();
    EXPECT_EQ(saver.calls.size(), 2);
}

// A view state the restored window state holds is where the file opens the first time.
TEST_F(DocumentTest, ARestoredViewStateIsWhereAFileFirstOpens)
{
    const QString path = write(QStringLiteral("a.txt"), "one\ntwo\nthree\n");
    EditorDomain::EditorWindowState state = EditorDomain::EditorLayoutService::makeInitialState();
    state.viewStates.insert(QUrl::fromLocalFile(path), EditorDomain::EditorViewState { EditorDomain::EditorSelection(8, 0), 0, 0 });
    makeStore(state);
    EXPECT_EQ(store->cachedViewState(QUrl::fromLocalFile(path))->selection, EditorDomain::EditorSelection(8, 0));
    EditorUI::EditorCoordinator* editor = open(path);
    EXPECT_EQ(editor->text(), QStringLiteral("one\ntwo\nthree\n"));
    EXPECT_EQ(editor->selectionRange().start, EditorDomain::EditorPosition(3, 1));
}

} // namespace
} // namespace EditorWorkbench::Testing
