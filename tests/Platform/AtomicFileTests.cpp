// Whole-file writes under a full disk, in an immutable folder and after a crash: a failed write
// leaves the old file whole and says why, and only a crash's own leftovers are cleaned up.
#include "Platform/AtomicFile.h"
#include "Platform/ProcessIdentity.h"
#include "Platform/StateFile.h"
#include "Platform/StateFileReports.h"

#include "SmallDisk.h"
#include "UnwritableFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace Platform {
namespace {

using Testing::SmallDisk;

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writePlain(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What a folder holds besides the disk's own filler.
QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral(".filler"));
    return names;
}

// A disk with nothing left, and one with less left than the write needs: Qt's own save file
// says it committed both (a 0-byte and a truncated file); here the old bytes stay and the
// system's reason comes back.
TEST(AtomicFile, AFullDiskLeavesTheOldFileWhole)
{
    struct Case {
        const char* name;
        qint64 left;
    } cases[] = { { "nothing left", 0 }, { "24 KB left", 24 * 1024 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmallDisk disk(128);
        if (!disk.isMounted())
            GTEST_SKIP() << qPrintable(disk.reason);
        const QString path = disk.filePath(QStringLiteral("state.json"));
        writePlain(path, "old state\n");
        disk.fill(c.left);

        const auto written = AtomicFile::write(path, QByteArray(100 * 1024, 'n'));
        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().code, ENOSPC);
        EXPECT_EQ(written.error().message(), QStringLiteral("No space left on device"));
        EXPECT_EQ(readFile(path), "old state\n");
        EXPECT_EQ(entries(disk.path()), QStringList { QStringLiteral("state.json") }) << "no temporary file is left";

        disk.makeRoom();
        ASSERT_TRUE(AtomicFile::write(path, QByteArray(100 * 1024, 'n')));
        EXPECT_EQ(readFile(path), QByteArray(100 * 1024, 'n'));
    }
}

// A link stays a link and its file is replaced; that file keeps its mode; a new file gets the
// mode asked for.
TEST(AtomicFile, LinksAndModes)
{
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("real.sh"));
    const QString link = dir.filePath(QStringLiteral("link.sh"));
    writePlain(real, "old");
    ASSERT_TRUE(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(AtomicFile::write(link, "new"));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readFile(real), "new");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0700u);

    const QString fresh = dir.filePath(QStringLiteral("sub/fresh"));
    AtomicFile::Options options;
    options.mode = 0600;
    options.makesFolder = true;
    ASSERT_TRUE(AtomicFile::write(fresh, "x", options));
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);
}

// A folder that takes no new file (immutable, which holds for root too): without leave the write
// is refused with the system's reason; with it the file itself takes the bytes. On a full disk
// the file in place keeps its old bytes and the failure says it was in place.
TEST(AtomicFile, AFolderThatTakesNoNewFileIsWrittenInPlace)
{
    SmallDisk disk(128);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.reason);
    const QString folder = disk.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/notes.txt");
    writePlain(path, "old text\n");
    Testing::UnwritableFile locked(folder);
    if (locked.error != EPERM)
        GTEST_SKIP() << "the folder cannot be made immutable here";

    const auto refused = AtomicFile::write(path, "new text\n");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, EPERM);
    EXPECT_FALSE(refused.error().inPlace);
    EXPECT_EQ(readFile(path), "old text\n");

    AtomicFile::Options inPlace;
    inPlace.writesInPlaceWhenFolderRefuses = true;
    ASSERT_TRUE(AtomicFile::write(path, "new\n", inPlace));
    EXPECT_EQ(readFile(path), "new\n") << "shorter text leaves nothing of the old behind";

    disk.fill();
    const auto full = AtomicFile::write(path, QByteArray(64 * 1024, 'g'), inPlace);
    ASSERT_FALSE(full);
    EXPECT_EQ(full.error().code, ENOSPC);
    EXPECT_TRUE(full.error().inPlace);
    EXPECT_EQ(readFile(path), "new\n");
}

QString temporaryName(const QString& folder, const QString& target, qint64 pid)
{
    return QDir(folder).filePath(QStringLiteral(".%1.tolva-%2-aB3dE9").arg(target).arg(pid));
}

// A temporary file is under way only while its writer runs: this process's only while its
// write is on, another process's while that process lives. Names of another shape never are.
TEST(AtomicFile, WhichTemporaryFilesAreUnderWay)
{
    // A pid above the kernel's largest is never a live process.
    constexpr qint64 gone = 2147483646;
    const struct Case {
        QString path;
        bool underWay;
    } cases[] = {
        { temporaryName(QStringLiteral("/p"), QStringLiteral("notes.txt"), 1), true },
        { temporaryName(QStringLiteral("/p"), QStringLiteral("notes.txt"), gone), false },
        { temporaryName(QStringLiteral("/p"), QStringLiteral("notes.txt"), ::getpid()), false },
        { QStringLiteral("/p/.notes.txt.tolva-aB3dE9"), false },
        { QStringLiteral("/p/notes.txt.tolva-1-aB3dE9"), false },
        { QStringLiteral("/p/.tolva-1-aB3dE9"), false },
        { QStringLiteral("/p/.notes.txt.tolva-1-aB3dE9.bak"), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(AtomicFile::isWriteUnderWay(c.path), c.underWay);
    }
}

// git's listing of untracked files saw a temporary file: it is passing while its write is under
// way or once it is gone, the write ended since; one still on disk whose writer is gone or done
// is a leftover, the user's to see. Names of another shape never are.
TEST(AtomicFile, WhichListedTemporaryFilesArePassing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr qint64 gone = 2147483646;
    const struct Case {
        QString path;
        bool onDisk;
        bool passing;
    } cases[] = {
        { temporaryName(folder.path(), QStringLiteral("a.txt"), 1), true, true },
        { temporaryName(folder.path(), QStringLiteral("b.txt"), ::getpid()), false, true },
        { temporaryName(folder.path(), QStringLiteral("c.txt"), ::getpid()), true, false },
        { temporaryName(folder.path(), QStringLiteral("d.txt"), gone), false, true },
        { temporaryName(folder.path(), QStringLiteral("e.txt"), gone), true, false },
        { QDir(folder.path()).filePath(QStringLiteral("f.txt.tolva-1-aB3dE9")), false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        if (c.onDisk) {
            QFile file(c.path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        EXPECT_EQ(AtomicFile::isPassingTemporaryFile(c.path), c.passing);
    }
}

// A crashed writer's journal names its temporary files: they go at the next start, and only
// they — a user's file of a like name, one another writer named, and the journals of running
// processes stay.
TEST(AtomicFile, AStartRemovesOnlyTheLeftoversOfWritersThatAreGone)
{
    QTemporaryDir journals;
    QTemporaryDir project;
    constexpr qint64 gone = 2147483646;
    const QString leftover = temporaryName(project.path(), QStringLiteral("notes.txt"), gone);
    const QString othersName = temporaryName(project.path(), QStringLiteral("other.txt"), 1);
    const QString users = project.filePath(QStringLiteral("notes.txt.tolva-keep"));
    const QString renamed = temporaryName(project.path(), QStringLiteral("done.txt"), gone);
    for (const QString& path : { leftover, othersName, users })
        writePlain(path, "x");
    const ProcessIdentity dead { pid_t(gone), 7 };
    writePlain(QDir(journals.path()).filePath(dead.text() + QStringLiteral(".list")),
        QFile::encodeName(leftover + u'\n' + othersName + u'\n' + users + u'\n' + renamed + u'\n'));
    const QString running = QDir(journals.path()).filePath(ProcessIdentity::of(1)->text() + QStringLiteral(".list"));
    writePlain(running, QFile::encodeName(othersName + u'\n'));

    EXPECT_EQ(AtomicFile::keepJournalIn(journals.path()), 1);
    EXPECT_FALSE(QFileInfo::exists(leftover));
    EXPECT_TRUE(QFileInfo::exists(othersName));
    EXPECT_TRUE(QFileInfo::exists(users));
    EXPECT_TRUE(QFileInfo::exists(running));
    EXPECT_FALSE(QFileInfo::exists(QDir(journals.path()).filePath(dead.text() + QStringLiteral(".list"))));

    // This process lists its own writes there while they run, and none once they are done.
    ASSERT_TRUE(AtomicFile::write(project.filePath(QStringLiteral("saved.txt")), "y"));
    EXPECT_EQ(readFile(QDir(journals.path()).filePath(ProcessIdentity::current().text() + QStringLiteral(".list"))), QByteArray());
    AtomicFile::keepJournalIn(QString());
}

// A state file's failed write is told once until a write of it succeeds; an unreadable one is
// kept aside under a name no earlier copy has, and told.
TEST(StateFile, FailuresAndResetsAreTold)
{
    SmallDisk disk(128);
    if (!disk.isMounted())
        GTEST_SKIP() << qPrintable(disk.reason);
    StateFileReports& reports = StateFileReports::shared();
    reports.clear();
    const QString path = disk.filePath(QStringLiteral("tolva/activity.json"));
    ASSERT_TRUE(StateFile::write(path, "{}", QStringLiteral("worktree activity")));
    disk.fill();
    EXPECT_FALSE(StateFile::write(path, QByteArray(32 * 1024, ' '), QStringLiteral("worktree activity")));
    EXPECT_FALSE(StateFile::write(path, QByteArray(32 * 1024, ' '), QStringLiteral("worktree activity")));
    using Notice = StateFileReports::Notice;
    EXPECT_EQ(reports.takeNotices(),
        (QList<Notice> { { Notice::Kind::writeFailed, QStringLiteral("worktree activity"), path, QStringLiteral("No space left on device"), {} } }));
    EXPECT_EQ(readFile(path), "{}");

    disk.makeRoom();
    ASSERT_TRUE(StateFile::write(path, "[]", QStringLiteral("worktree activity")));
    disk.fill();
    EXPECT_FALSE(StateFile::write(path, QByteArray(32 * 1024, ' '), QStringLiteral("worktree activity")));
    EXPECT_EQ(reports.takeNotices().size(), 1) << "told again after a write that succeeded";
    disk.makeRoom();

    writePlain(path + QStringLiteral(".bad"), "older copy");
    EXPECT_EQ(StateFile::keepAside(path, QStringLiteral("worktree activity"), QStringLiteral("not JSON")), path + QStringLiteral(".bad.1"));
    EXPECT_EQ(readFile(path + QStringLiteral(".bad")), "older copy");
    EXPECT_EQ(readFile(path + QStringLiteral(".bad.1")), "[]");
    EXPECT_EQ(reports.takeNotices(),
        (QList<Notice> { { Notice::Kind::reset, QStringLiteral("worktree activity"), path, QStringLiteral("not JSON"), path + QStringLiteral(".bad.1") } }));
    reports.clear();
}

} // namespace
} // namespace Platform
