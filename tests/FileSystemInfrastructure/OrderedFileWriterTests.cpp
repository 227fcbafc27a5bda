/*
 * Checks OrderedFileWriter, which takes a path, new bytes and optionally the bytes expected on
 * disk, and returns a future for the result. The tests queue writes, wait on the futures and then
 * compare the disk with what was asked: order of writes, file mode, links, refused writes and the
 * system's error text. Some tests use a writer of their own and others the shared one; the last
 * depends on its own writer being destroyed. Reading a file before its future has finished would
 * race with the write.
 */
#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include "TempTree.h"
#include "UnwritableFile.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <vector>

using FileSystemInfrastructure::OrderedFileWriter;
using Error = OrderedFileWriter::Error;

namespace {

// The mask drops the file type bits and keeps the permissions with the setuid, setgid and sticky
// bits. stat follows links, so this is the mode of the file a link leads to.
mode_t modeOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_mode & 07777;
}

// Looks at the path itself rather than its target, so it turns false if a write replaced the link
// with a regular file.
bool isLink(const QString& path)
{
    return QFileInfo(path).isSymLink();
}

// Success becomes an empty optional, so one comparison covers both outcomes and shows the kind of
// an unexpected error.
std::optional<Error::Kind> errorOf(const OrderedFileWriter::Result& result)
{
    return result ? std::nullopt : std::optional(result.error().kind);
}

} // namespace

// Each write expects what the previous one wrote, through the link or the file alternately:
// a write run early, late or beside another would find other bytes and fail.
TEST(OrderedFileWriterTests, writesToOneFileRunInTheOrderAskedThroughLinksToo)
{
    TempTree tree;
    tree.write(QStringLiteral("notes.txt"), "0");
    ASSERT_EQ(::symlink("notes.txt", QFile::encodeName(tree.path(QStringLiteral("link.txt"))).constData()), 0);

    OrderedFileWriter writer;
    std::vector<QFuture<OrderedFileWriter::Result>> results;
    // The futures are only collected here, not waited for, so many writes can be pending at once.
    // Write 1 goes through the link and expects "0", write 2 goes to the file and expects "1", and
    // so on up to 200.
    for (int index = 1; index <= 200; ++index) {
        const QString path = tree.path(index % 2 ? QStringLiteral("link.txt") : QStringLiteral("notes.txt"));
        results.push_back(writer.write(path, QByteArray::number(index), QByteArray::number(index - 1)));
    }
    for (auto& result : results)
        EXPECT_EQ(errorOf(result.result()), std::nullopt);
    EXPECT_EQ(tree.read(QStringLiteral("notes.txt")), "200");
    EXPECT_TRUE(isLink(tree.path(QStringLiteral("link.txt"))));
}

TEST(OrderedFileWriterTests, aReplacedFileKeepsItsModeAndANewOneGetsTheUsualMode)
{
    TempTree tree;
    struct Case {
        const char* name;
        std::optional<mode_t> before;
    };
    // The umask can only be read by setting it, so it is set to 0 for a moment and put straight
    // back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const Case cases[] = { { "private", 0600 }, { "script.sh", 0755 }, { "shared", 0644 }, { "new", std::nullopt } };
    for (const Case& item : cases) {
        const QString path = tree.path(QString::fromLatin1(item.name));
        if (item.before) {
            tree.write(QString::fromLatin1(item.name), "old");
            // The mode is set explicitly because the one a new file gets depends on the umask.
            ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), *item.before), 0);
        }
        ASSERT_TRUE(OrderedFileWriter::shared().write(path, "new text\n").result()) << item.name;
        EXPECT_EQ(tree.read(QString::fromLatin1(item.name)), "new text\n");
        // With a umask of 022, for instance, the file "new" must come out as 0666 & ~022 = 0644.
        // The others keep the mode they had.
        EXPECT_EQ(modeOf(path), item.before.value_or(0666 & ~mask)) << item.name;
    }
}

TEST(OrderedFileWriterTests, linksAreFollowedAndKept)
{
    TempTree tree;
    tree.mkdir(QStringLiteral("real"));
    tree.write(QStringLiteral("real/file.txt"), "old");
    // The target is stored as given and is resolved from the link's own folder. ASSERT_EQ returns
    // from this lambda only, so a failed link does not end the test by itself.
    const auto link = [&tree](const char* target, const char* name) {
        ASSERT_EQ(::symlink(target, QFile::encodeName(tree.path(QString::fromLatin1(name))).constData()), 0);
    };
    link("real/file.txt", "one");
    link("one", "two");
    link("real/absent.txt", "dangling");
    // Each of these two links names the other, so following them never reaches a file. The writer
    // has to give up with tooManyLinks instead of going round for ever.
    link("loopA", "loopB");
    link("loopB", "loopA");

    OrderedFileWriter writer;
    EXPECT_TRUE(writer.write(tree.path(QStringLiteral("two")), "through two links").result());
    EXPECT_EQ(tree.read(QStringLiteral("real/file.txt")), "through two links");
    EXPECT_TRUE(isLink(tree.path(QStringLiteral("one"))));
    EXPECT_TRUE(isLink(tree.path(QStringLiteral("two"))));

    // A link to a file not there yet creates the file it names.
    EXPECT_TRUE(writer.write(tree.path(QStringLiteral("dangling")), "created").result());
    EXPECT_EQ(tree.read(QStringLiteral("real/absent.txt")), "created");
    EXPECT_TRUE(isLink(tree.path(QStringLiteral("dangling"))));

    EXPECT_EQ(errorOf(writer.write(tree.path(QStringLiteral("loopA")), "x").result()), Error::tooManyLinks);
}

TEST(OrderedFileWriterTests, aRefusedWriteLeavesTheDiskAsItWas)
{
    TempTree tree;
    tree.write(QStringLiteral("file.txt"), "changed by someone else");
    tree.mkdir(QStringLiteral("folder"));
    // An empty expected means the write does not depend on the present content; an empty error
    // means it must succeed.
    struct Case {
        const char* path;
        std::optional<QByteArray> expected;
        std::optional<Error::Kind> error;
    };
    // The cases run in this order on one tree: the second succeeds and changes file.txt to
    // "written", which the later cases then find there.
    const Case cases[] = {
        { "file.txt", QByteArray("what the editor read"), Error::changedOnDisk },
        { "file.txt", QByteArray("changed by someone else"), std::nullopt },
        { "folder", std::nullopt, Error::notRegularFile },
        { "file.txt/below", std::nullopt, Error::unwritable },
        // A file removed since it was read holds nothing: it is only written back when it was empty.
        { "gone.txt", QByteArray("text"), Error::changedOnDisk },
        { "gone-empty.txt", QByteArray(), std::nullopt },
    };
    for (const Case& item : cases) {
        const QString relative = QString::fromLatin1(item.path);
        // Read anew for each case, because an earlier case may have changed the file.
        const QByteArray before = tree.read(QStringLiteral("file.txt"));
        const auto result = OrderedFileWriter::shared().write(tree.path(relative), "written", item.expected).result();
        EXPECT_EQ(errorOf(result), item.error) << item.path;
        if (item.error) {
            EXPECT_EQ(tree.read(QStringLiteral("file.txt")), before) << item.path;
            // A refused write must not have reached its target either, whether that is file.txt, a
            // folder or a path that does not exist.
            EXPECT_NE(tree.read(relative), "written") << item.path;
        } else {
            EXPECT_EQ(tree.read(relative), "written") << item.path;
        }
    }
    EXPECT_FALSE(tree.exists(QStringLiteral("gone.txt")));
    // Only the file itself is ever left in its folder: no temporary file stays behind.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A write the system refuses says the system's reason, and leaves the file and its folder as
// they were.
TEST(OrderedFileWriterTests, aFailedWriteSaysTheSystemsReason)
{
    TempTree tree;
    tree.write(QStringLiteral("file.txt"), "before");
    tree.write(QStringLiteral("locked.txt"), "before");
    Testing::UnwritableFile locked(tree.path(QStringLiteral("locked.txt")));
    struct Case {
        const char* path;
        int error;
    };
    // The two paths fail for different reasons: file.txt is no folder, which gives ENOTDIR, and
    // "absent" does not exist, which gives ENOENT.
    std::vector<Case> cases { { "file.txt/below", ENOTDIR }, { "absent/below", ENOENT } };
    // Where the file can be locked at all (root on a file system with flags, or another user).
    if (locked.error != 0)
        cases.push_back({ "locked.txt", locked.error });
    for (const Case& item : cases) {
        const auto result = OrderedFileWriter::shared().write(tree.path(QString::fromLatin1(item.path)), "written").result();
        ASSERT_FALSE(result) << item.path;
        // Both failures are of the kind unwritable; only the message built from the whole error
        // tells them apart.
        EXPECT_EQ(result.error(), Error::unwritable) << item.path;
        EXPECT_EQ(OrderedFileWriter::message(result.error()), qt_error_string(item.error)) << item.path;
    }
    EXPECT_EQ(tree.read(QStringLiteral("locked.txt")), "before");
    // Just file.txt and locked.txt may remain; hidden files are counted so that a leftover under a
    // dot-name would show.
    EXPECT_EQ(QDir(tree.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(OrderedFileWriterTests, aWriterGoingAwayFinishesEveryQueuedWrite)
{
    TempTree tree;
    std::vector<QFuture<OrderedFileWriter::Result>> results;
    {
        // Lives in a block of its own, so its destructor runs while writes may still be queued and
        // before the futures are looked at.
        OrderedFileWriter writer;
        for (int index = 0; index < 50; ++index)
            results.push_back(writer.write(tree.path(QStringLiteral("f%1").arg(index % 10)), QByteArray::number(index)));
    }
    for (auto& result : results) {
        // Asked before result(), which would wait and so hide a write left unfinished by the
        // destructor.
        ASSERT_TRUE(result.isFinished());
        EXPECT_TRUE(result.result());
    }
    // Ten files take turns, so f3 gets 3, 13, 23, 33 and 43. Finding 43 there shows that the last
    // write asked for each file was also the last one to run.
    for (int index = 40; index < 50; ++index)
        EXPECT_EQ(tree.read(QStringLiteral("f%1").arg(index % 10)), QByteArray::number(index));
}
