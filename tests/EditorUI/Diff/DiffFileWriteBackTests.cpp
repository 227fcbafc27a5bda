/*
 * Tests how edits made in a diff view reach the file on disk and what happens when they can't.
 * Text handed over by a change waits for a quiet period, or for the destruction of the write-back
 * object, and is then written only if the file still holds the bytes expected there. Those bytes
 * come from the first read and, after a successful write, from that write. Refusals and failures
 * appear as the object's problem while it lives and through a shared reporter once it is gone.
 * Because writing is asynchronous, the tests wait for a finished signal, a report or an idle
 * writer before they look at the file.
 */
#include "EditorUI/Diff/DiffFileWriteBack.h"

#include "DiffTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

using DiffTesting::readFile;
using EditorUI::DiffFileWriteBack;

namespace {


// The file is closed when the local object is destroyed, so the bytes are on disk by the time the
// caller goes on. A failed open ends this helper only, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Member order matters: the path is made from the folder, and on destruction the write-back goes
// first, while the folder still exists.
struct Fixture {
    QTemporaryDir folder;
    QString path = folder.filePath(QStringLiteral("notes.txt"));
    std::unique_ptr<DiffFileWriteBack> writeBack;

    Fixture()
    {
        writeFile(path, "one\ntwo\n");
        const auto read = DiffFileWriteBack::read(path);
        EXPECT_TRUE(read);
        EXPECT_EQ(read->text, QStringLiteral("one\ntwo\n"));
        // The bytes just read are what the first write will expect to find on disk.
        writeBack = std::make_unique<DiffFileWriteBack>(path, read->bytes);
        writeBack->setQuietPeriod(5);
    }
    // Call this right after the text change, with no event processing in between, or the signal
    // may pass before the connection exists. It returns false if no signal comes in time, and true
    // for a refused or failed write as well as a successful one.
    bool waitForWrite()
    {
        bool finished = false;
        // Disconnected after: a later write must not reach this frame's flag.
        const auto connection = QObject::connect(writeBack.get(), &DiffFileWriteBack::writeFinished, [&finished] { finished = true; });
        const bool written = Testing::processEventsUntil([&finished] { return finished; });
        QObject::disconnect(connection);
        return written;
    }
};

} // namespace

TEST(DiffFileWriteBackTests, writesTheLastTextAfterTheQuietPeriodAndAgainstItsOwnWrite)
{
    Fixture f;
    f.writeBack->textChanged(QStringLiteral("one\n"));
    // Follows within the quiet period, so it replaces the text before it.
    f.writeBack->textChanged(QStringLiteral("one\nTWO\n"));
    ASSERT_TRUE(f.waitForWrite());
    EXPECT_EQ(readFile(f.path), "one\nTWO\n");
    EXPECT_TRUE(f.writeBack->problem().isEmpty());

    // The next edit expects what this view wrote, not what it first read.
    f.writeBack->textChanged(QStringLiteral("three\n"));
    ASSERT_TRUE(f.waitForWrite());
    EXPECT_EQ(readFile(f.path), "three\n");
}

TEST(DiffFileWriteBackTests, pendingTextIsWrittenWhenTheViewGoesAway)
{
    Fixture f;
    // An hour can't pass during the test, so only the destruction below can bring about the write.
    f.writeBack->setQuietPeriod(60 * 60 * 1000);
    f.writeBack->textChanged(QStringLiteral("kept\n"));
    f.writeBack.reset();
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    EXPECT_EQ(readFile(f.path), "kept\n");
}

TEST(DiffFileWriteBackTests, aFileChangedOnDiskIsNotWrittenOverAndTheViewSaysSo)
{
    Fixture f;
    // Changes the file behind the object's back; its expected bytes are still those of the first
    // read.
    writeFile(f.path, "an agent's change\n");
    f.writeBack->textChanged(QStringLiteral("my edit\n"));
    ASSERT_TRUE(f.waitForWrite());
    EXPECT_EQ(readFile(f.path), "an agent's change\n");
    EXPECT_TRUE(f.writeBack->problem().contains(QStringLiteral("changed on disk"))) << f.writeBack->problem().toStdString();

    // Later edits are not written over it either, not even when the view goes away.
    f.writeBack->textChanged(QStringLiteral("my second edit\n"));
    f.writeBack.reset();
    FileSystemInfrastructure::OrderedFileWriter::shared().waitForIdle();
    EXPECT_EQ(readFile(f.path), "an agent's change\n");
}

TEST(DiffFileWriteBackTests, aFailedWriteIsReported)
{
    Fixture f;
    ASSERT_TRUE(QFile::remove(f.path));
    // A directory in the file's place makes the write fail whatever the permissions are.
    ASSERT_TRUE(QDir().mkdir(f.path));
    f.writeBack->textChanged(QStringLiteral("edit\n"));
    ASSERT_TRUE(f.waitForWrite());
    EXPECT_FALSE(f.writeBack->problem().isEmpty());
    EXPECT_TRUE(QFileInfo(f.path).isDir());
}

TEST(DiffFileWriteBackTests, onlyARegularUtf8FileIsReadForEditing)
{
    QTemporaryDir folder;
    const QString latin1 = folder.filePath(QStringLiteral("latin1.txt"));
    // The byte 0xE9 opens a three-byte UTF-8 sequence, and a line break can't continue it, so the
    // file is not valid UTF-8.
    writeFile(latin1, "caf\xe9\n");
    EXPECT_FALSE(DiffFileWriteBack::read(latin1));
    EXPECT_FALSE(DiffFileWriteBack::read(folder.filePath(QStringLiteral("missing.txt"))));
    EXPECT_FALSE(DiffFileWriteBack::read(folder.path()));
}

// The byte-order mark is the file's encoding: not in the text read, written back first; CR LF
// breaks are the text's and stay as they are.
TEST(DiffFileWriteBackTests, theByteOrderMarkAndLineBreaksAreKept)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("bom.txt"));
    // A hex escape takes in all hex digits that follow it. The text after the mark must therefore
    // not begin with a digit or a letter from a to f, unless the literal is split.
    writeFile(path, "\xEF\xBB\xBFone\r\ntwo\r\n");
    const auto read = DiffFileWriteBack::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->text, QStringLiteral("one\r\ntwo\r\n"));
    bool finished = false;
    DiffFileWriteBack writeBack(path, read->bytes);
    writeBack.setQuietPeriod(5);
    QObject::connect(&writeBack, &DiffFileWriteBack::writeFinished, [&finished] { finished = true; });
    writeBack.textChanged(QStringLiteral("ONE\r\ntwo\r\n"));
    ASSERT_TRUE(Testing::processEventsUntil([&finished] { return finished; }));
    EXPECT_TRUE(writeBack.problem().isEmpty());
    EXPECT_EQ(readFile(path), "\xEF\xBB\xBFONE\r\ntwo\r\n");

    // A U+FEFF after the mark is text, and a file without a mark gets none.
    writeFile(path, "\xEF\xBB\xBF\xEF\xBB\xBFx\n");
    // The first mark is removed as encoding and the second stays as the first character of the
    // text.
    EXPECT_EQ(DiffFileWriteBack::read(path)->text, QStringLiteral("\uFEFFx\n"));
    writeFile(path, "plain\n");
    EXPECT_EQ(DiffFileWriteBack::read(path)->text, QStringLiteral("plain\n"));
}

// What goes wrong once the view is gone is reported all the same: an edit refused as the view
// closes, and a write that fails after it closed.
TEST(DiffFileWriteBackTests, aRefusalOrFailureAfterTheViewClosedIsReported)
{
    QStringList reports;
    const auto connection = QObject::connect(&EditorUI::DiffFileWriteBackReports::shared(), &EditorUI::DiffFileWriteBackReports::problem,
        [&reports](const QString& path, const QString& reason) { reports << QFileInfo(path).fileName() + QStringLiteral(": ") + reason; });
    {
        Fixture f;
        writeFile(f.path, "an agent's change\n");
        f.writeBack->textChanged(QStringLiteral("my edit\n"));
        ASSERT_TRUE(f.waitForWrite());
        ASSERT_TRUE(reports.isEmpty()) << "a live refusal is the view's to show";
        f.writeBack->setQuietPeriod(60 * 60 * 1000);
        f.writeBack->textChanged(QStringLiteral("my second edit\n"));
        f.writeBack.reset();
        // Checked without running the event loop: a refusal already known is reported during the
        // destruction itself.
        ASSERT_EQ(reports.size(), 1);
        EXPECT_EQ(reports.front(), QStringLiteral("notes.txt: The file changed on disk."));
        EXPECT_EQ(readFile(f.path), "an agent's change\n");
    }
    reports.clear();
    {
        Fixture f;
        ASSERT_TRUE(QFile::remove(f.path));
        ASSERT_TRUE(QDir().mkdir(f.path));
        f.writeBack->setQuietPeriod(60 * 60 * 1000);
        f.writeBack->textChanged(QStringLiteral("edit\n"));
        f.writeBack.reset();
        // Here the failure shows only when the write is tried, after the object is gone, so the
        // report has to be waited for.
        ASSERT_TRUE(Testing::processEventsUntil([&reports] { return !reports.isEmpty(); }));
        EXPECT_TRUE(reports.front().startsWith(QStringLiteral("notes.txt: The file could not be written: "))) << reports.front().toStdString();
    }
    // The lambda refers to a local list while the reporter is shared, so the connection must not
    // outlast this test.
    QObject::disconnect(connection);
}
