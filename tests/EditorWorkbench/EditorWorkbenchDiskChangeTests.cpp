// Changes other programs make to open files, replayed with real writers on real files: a clean
// editor takes the new text, one with unsaved edits keeps them and is marked, our own save
// changes nothing, a deleted file is marked.
#include "EditorWorkbenchTestSupport.h"

#include <QProcess>
#include <QSignalSpy>

namespace EditorWorkbench::Testing {
namespace {

using DiskChangeTest = WorkbenchFixture;

bool run(const QString& folder, const QString& script)
{
    QProcess shell;
    shell.setWorkingDirectory(folder);
    shell.start(QStringLiteral("/bin/bash"), { QStringLiteral("-c"), script });
    return shell.waitForFinished(20000) && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

TEST_F(DiskChangeTest, RealWritersReloadACleanEditorAndMarkAnEditedOne)
{
    if (!QFileInfo::exists(QStringLiteral("/bin/bash")))
        GTEST_SKIP() << "needs /bin/bash";
    const bool hasGit = QFileInfo::exists(QStringLiteral("/usr/bin/git"));
    struct Case {
        const char* name;
        const char* setUp; // run before the file is opened
        const char* writer;
        bool edited;
        const char* expectedDisk;
    };
    const std::vector<Case> cases {
        { "shell redirect", "printf 'one\\n' > f.txt", "printf 'two\\n' > f.txt", false, "two\n" },
        { "sed -i", "printf 'one\\n' > f.txt", "sed -i s/one/three/ f.txt", false, "three\n" },
        { "cp over", "printf 'one\\n' > f.txt; printf 'four\\n' > g.txt", "cp g.txt f.txt", false, "four\n" },
        { "git checkout", "git init -q . && printf 'five\\n' > f.txt && git add f.txt && git -c user.email=t@t -c user.name=t commit -qm one && printf 'six\\n' > f.txt",
            "git checkout -- f.txt", false, "five\n" },
        { "shell redirect over edits", "printf 'one\\n' > f.txt", "printf 'seven\\n' > f.txt", true, "seven\n" },
        { "sed -i over edits", "printf 'one\\n' > f.txt", "sed -i s/one/eight/ f.txt", true, "eight\n" },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        if (QByteArray(each.setUp).contains("git") && !hasGit)
            continue;
        QTemporaryDir caseFolder;
        ASSERT_TRUE(run(caseFolder.path(), QString::fromUtf8(each.setUp)));
        const QString path = caseFolder.filePath(QStringLiteral("f.txt"));
        const QUrl url = QUrl::fromLocalFile(path);
        EditorUI::EditorCoordinator* editor = open(path);
        ASSERT_NE(editor, nullptr);
        const QString loaded = editor->text();
        if (each.edited)
            type(*editor, QStringLiteral("mine"));
        ASSERT_TRUE(run(caseFolder.path(), QString::fromUtf8(each.writer)));
        if (each.edited) {
            ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
            EXPECT_EQ(editor->text(), loaded + QStringLiteral("mine"));
            EXPECT_TRUE(isDirty(path));
            // Reload takes the disk's text and drops the edits.
            store->reloadFromDisk(url);
            ASSERT_TRUE(processEventsUntil([&] { return !store->externalChangedURLs().contains(url); }));
            EXPECT_FALSE(isDirty(path));
            EXPECT_FALSE(store->hasPendingText(url));
        }
        ASSERT_TRUE(processEventsUntil([&] { return editor->text() == QString::fromUtf8(each.expectedDisk); }));
        EXPECT_FALSE(store->externalChangedURLs().contains(url));
        store->closeActiveTab();
    }
    EXPECT_TRUE(saver.calls.isEmpty());
}

// Our own save and a change that leaves the text as it was change nothing; Keep Mine keeps the
// edits, which the next save writes over the change; a deleted file is marked as such.
TEST_F(DiskChangeTest, OurSaveADeletedFileAndKeepMineLeaveTheUsersText)
{
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    QSignalSpy marks(store.get(), &EditorWorkbenchStore::externalChangedURLsChanged);
    type(*editor, QStringLiteral("two"));
    store->saveActiveDocument();
    ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
    // The watcher's report of our write is ours: nothing is marked or replaced.
    QElapsedTimer waited;
    waited.start();
    processEventsUntil([&] { return waited.elapsed() > 500; }, 1000);
    EXPECT_EQ(marks.count(), 0);
    EXPECT_EQ(editor->text(), QStringLiteral("one\ntwo"));

    // Another program's text over unsaved edits: marked; Keep Mine keeps the edits, which the
    // next save writes over the change.
    type(*editor, QStringLiteral("!"));
    write(QStringLiteral("f.txt"), "theirs\n");
    ASSERT_TRUE(processEventsUntil([&] { return store->externalChangedURLs().contains(url); }));
    EXPECT_EQ(editor->text(), QStringLiteral("one\ntwo!"));
    store->keepMine(url);
    EXPECT_FALSE(store->externalChangedURLs().contains(url));
    EXPECT_TRUE(isDirty(path));
    store->saveActiveDocument();
    ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path); }));
    EXPECT_EQ(read(path), QByteArray("one\ntwo!"));

    // A deleted file keeps its text in the editor, marked as deleted, not as changed.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(processEventsUntil([&] { return store->deletedURLs().contains(url); }));
    EXPECT_FALSE(store->externalChangedURLs().contains(url));
    EXPECT_EQ(editor->text(), QStringLiteral("one\ntwo!"));
}

// A re-read is told apart as ours whether our write answers before its result or after it: the
// comparison made on the worker stands only while the texts it was made with are still the known
// ones.
TEST_F(DiskChangeTest, AReReadMeetingOurWriteOnItsWayIsOurs)
{
    const QString path = write(QStringLiteral("f.txt"), "one\n");
    const QUrl url = QUrl::fromLocalFile(path);
    EditorUI::EditorCoordinator* editor = open(path);
    QSignalSpy marks(store.get(), &EditorWorkbenchStore::externalChangedURLsChanged);
    saver.holds = true;
    for (const bool answerFirst : { true, false }) {
        SCOPED_TRACE(answerFirst ? "answered before the re-read" : "answered after the re-read");
        type(*editor, QStringLiteral("+"));
        const QString mine = editor->text();
        store->saveActiveDocument();
        ASSERT_EQ(saver.held.size(), answerFirst ? 1u : 2u);
        // The writer lands; the watcher's report is read while the answer is still to come.
        write(QStringLiteral("f.txt"), mine.toUtf8());
        store->handleFileChange(url);
        if (answerFirst) {
            saver.held.back()->addResult(EditorSaveResult {});
            saver.held.back()->finish();
        } else {
            ASSERT_TRUE(processEventsUntil([&] { return store->savesInFlight() == 1 && QFileInfo(path).size() == mine.toUtf8().size(); }));
            QElapsedTimer waited;
            waited.start();
            processEventsUntil([&] { return waited.elapsed() > 300; }, 1000);
            saver.held.back()->addResult(EditorSaveResult {});
            saver.held.back()->finish();
        }
        ASSERT_TRUE(processEventsUntil([&] { return !isDirty(path) && store->savesInFlight() == 0; }));
        QElapsedTimer settled;
        settled.start();
        processEventsUntil([&] { return settled.elapsed() > 400; }, 1000);
        EXPECT_EQ(marks.count(), 0);
        EXPECT_EQ(editor->text(), mine);
    }
    // A text of another program still replaces the clean editor's.
    write(QStringLiteral("f.txt"), "theirs\n");
    EXPECT_TRUE(processEventsUntil([&] { return editor->text() == QStringLiteral("theirs\n"); }));
    EXPECT_EQ(marks.count(), 0);
}

} // namespace
} // namespace EditorWorkbench::Testing
