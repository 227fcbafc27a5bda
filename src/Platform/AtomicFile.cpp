#include "Platform/AtomicFile.h"

#include "Platform/ProcessIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int maxLinkHops = 40;
// What a temporary file's name holds after the target's name: the mark, the writer's pid, a
// dash and six random characters.
constexpr char temporaryMark[] = ".tolva-";
constexpr int randomLength = 6;
// The longest name a Linux file system takes.
constexpr qsizetype nameMax = 255;

mode_t processUmask()
{
    // umask can only be read by setting it; done once, at the first write, before any other.
    static const mode_t mask = [] {
        const mode_t value = ::umask(0);
        ::umask(value);
        return value;
    }();
    return mask;
}

// The temporary files of this process's writes under way, by name, and the journal that lists
// them on disk so that a later start can remove what a crash left.
struct WritesUnderWay {
    QMutex mutex;
    QSet<QByteArray> names;
    QByteArray journalPath;
    int journal = -1;

    void begin(const QByteArray& path)
    {
        const QMutexLocker locker(&mutex);
        names.insert(path.mid(path.lastIndexOf('/') + 1));
        if (journal < 0 && !journalPath.isEmpty())
            journal = ::open(journalPath.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        // Listed before the file exists: a crash in between leaves nothing unlisted. A journal
        // the disk cannot take only costs the clean-up.
        if (journal >= 0)
            [[maybe_unused]] const ssize_t written = ::write(journal, (path + '\n').constData(), size_t(path.size() + 1));
    }
    void end(const QByteArray& path)
    {
        const QMutexLocker locker(&mutex);
        names.remove(path.mid(path.lastIndexOf('/') + 1));
        if (names.isEmpty() && journal >= 0)
            [[maybe_unused]] const int cleared = ::ftruncate(journal, 0);
    }
    bool contains(const QByteArray& name)
    {
        const QMutexLocker locker(&mutex);
        return names.contains(name);
    }
};

WritesUnderWay& underWay()
{
    // Never destroyed: writer threads that outlive the statics at exit still write.
    static WritesUnderWay* const writes = new WritesUnderWay;
    return *writes;
}

// The pid a temporary file's name carries; 0 when the name has not the shape.
pid_t writerOf(QStringView path)
{
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    if (!name.startsWith(u'.') || name.size() < randomLength + 3)
        return 0;
    const qsizetype dash = name.size() - randomLength - 1;
    if (name[dash] != u'-')
        return 0;
    const QLatin1StringView marker(temporaryMark);
    const qsizetype at = name.lastIndexOf(marker, dash);
    // Something of the target's name comes between the leading dot and the mark.
    if (at < 2)
        return 0;
    const QStringView digits = name.mid(at + marker.size(), dash - at - marker.size());
    if (digits.isEmpty() || digits.size() > 10 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return 0;
    return pid_t(digits.toInt());
}

// ".name.tolva-<pid>-XXXXXX" beside the target, the target's name cut short when the whole
// would be too long a name (never inside a UTF-8 sequence).
QByteArray temporaryPath(const QByteArray& target)
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray name = target.mid(slash + 1);
    const QByteArray mark = temporaryMark + QByteArray::number(::getpid()) + '-';
    const qsizetype room = nameMax - 1 - mark.size() - randomLength;
    if (name.size() > room) {
        qsizetype cut = room;
        while (cut > 0 && (uchar(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    QByteArray path = target.left(slash + 1) + '.' + name + mark;
    for (int i = 0; i < randomLength; ++i)
        path += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    return path;
}

int writeAll(int fd, QByteArrayView bytes, off_t offset)
{
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t count = ::pwrite(fd, bytes.data() + written, size_t(bytes.size() - written), offset + written);
        if (count > 0)
            written += count;
        else if (count == 0)
            return EIO;
        else if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Errors of a folder that takes no new file, where the file itself may still be written.
bool refusesNewFiles(int error)
{
    return error == EACCES || error == EPERM;
}

// The bytes written over the file itself, for a folder that takes no new file. Room is made
// first, so a full disk leaves the file as it was; a write that fails later puts the old bytes
// back.
AtomicFile::Result writeInPlace(const QByteArray& target, QByteArrayView bytes)
{
    const int fd = ::open(target.constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return std::unexpected(FileWriteError { errno, false });
    QByteArray old;
    struct stat status {};
    int error = ::fstat(fd, &status) == 0 ? 0 : errno;
    if (error == 0 && !S_ISREG(status.st_mode))
        error = EISDIR;
    if (error == 0) {
        old.resize(qsizetype(status.st_size));
        for (qsizetype read = 0; error == 0 && read < old.size();) {
            const ssize_t count = ::pread(fd, old.data() + read, size_t(old.size() - read), read);
            if (count > 0)
                read += count;
            else if (count == 0)
                old.truncate(read);
            else if (errno != EINTR)
                error = errno;
        }
    }
    if (error == 0 && bytes.size() > old.size()) {
        const int reserved = ::posix_fallocate(fd, 0, off_t(bytes.size()));
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL) {
            [[maybe_unused]] const int back = ::ftruncate(fd, off_t(old.size()));
            ::close(fd);
            return std::unexpected(FileWriteError { reserved, true });
        }
    }
    if (error != 0) {
        ::close(fd);
        return std::unexpected(FileWriteError { error, false });
    }
    error = writeAll(fd, bytes, 0);
    if (error == 0 && ::ftruncate(fd, off_t(bytes.size())) != 0)
        error = errno;
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0 && writeAll(fd, old, 0) == 0 && ::ftruncate(fd, off_t(old.size())) == 0)
        ::fsync(fd);
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0)
        return std::unexpected(FileWriteError { error, true });
    return {};
}

} // namespace

QString FileWriteError::message() const
{
    if (code == 0)
        return QStringLiteral("The file could not be written.");
    const char* text = ::strerrordesc_np(code);
    return QString::fromLocal8Bit(text ? text : "Unknown error");
}

QString AtomicFile::resolvedTarget(const QString& path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < maxLinkHops; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return QDir::cleanPath(current);
        const QString target = info.symLinkTarget();
        if (target.isEmpty())
            return {};
        current = target;
    }
    return {};
}

AtomicFile::Result AtomicFile::write(const QString& path, QByteArrayView bytes, const Options& options)
{
    const QString resolved = resolvedTarget(path);
    if (resolved.isEmpty())
        return std::unexpected(FileWriteError { ELOOP, false });
    if (options.makesFolder)
        QDir().mkpath(QFileInfo(resolved).absolutePath());
    const QByteArray target = QFile::encodeName(resolved);

    struct stat status {};
    const bool exists = ::stat(target.constData(), &status) == 0;
    // The temporary file is private until renamed: it gets the mode of the file it replaces,
    // or the one asked for, or the mode a new file would get.
    const mode_t mode = options.mode ? *options.mode : exists ? (status.st_mode & 07777) : (0666 & ~processUmask());
    const auto refused = [&](int error) -> Result {
        if (options.writesInPlaceWhenFolderRefuses && exists && S_ISREG(status.st_mode) && refusesNewFiles(error))
            return writeInPlace(target, bytes);
        return std::unexpected(FileWriteError { error, false });
    };

    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temporary = temporaryPath(target);
        underWay().begin(temporary);
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            break;
        const int error = errno;
        underWay().end(temporary);
        if (error != EEXIST)
            return refused(error);
    }
    if (fd < 0)
        return std::unexpected(FileWriteError { EEXIST, false });

    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    if (error == 0)
        error = writeAll(fd, bytes, 0);
    // On disk before it replaces the old bytes: a crash must not leave an empty file behind.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    bool renameRefused = false;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0) {
        error = errno;
        renameRefused = true;
    }
    if (error != 0)
        ::unlink(temporary.constData());
    underWay().end(temporary);
    if (error == 0)
        return {};
    // A folder may take a new file and still refuse to let it replace another (a sticky one).
    return renameRefused ? refused(error) : std::unexpected(FileWriteError { error, false });
}

bool AtomicFile::isTemporaryName(QStringView path)
{
    return writerOf(path) != 0;
}

bool AtomicFile::isWriteUnderWay(QStringView path)
{
    const pid_t writer = writerOf(path);
    if (writer == 0)
        return false;
    if (writer == ::getpid())
        return underWay().contains(QFile::encodeName(path.mid(path.lastIndexOf(u'/') + 1).toString()));
    // Another process's: under way while that process runs.
    return ::kill(writer, 0) == 0 || errno == EPERM;
}

bool AtomicFile::isPassingTemporaryFile(QStringView path)
{
    if (writerOf(path) == 0)
        return false;
    if (isWriteUnderWay(path))
        return true;
    struct stat status {};
    return ::lstat(QFile::encodeName(path.toString()).constData(), &status) != 0 && errno == ENOENT;
}

int AtomicFile::keepJournalIn(const QString& folder)
{
    WritesUnderWay& writes = underWay();
    const auto useJournal = [&writes](const QByteArray& path) {
        const QMutexLocker locker(&writes.mutex);
        if (writes.journal >= 0)
            ::close(writes.journal);
        writes.journal = -1;
        writes.journalPath = path;
    };
    if (folder.isEmpty()) {
        useJournal({});
        return 0;
    }
    QDir().mkpath(folder);
    const QDir dir(folder);
    const QString own = ProcessIdentity::current().text() + QStringLiteral(".list");
    int removed = 0;
    for (const QString& entry : dir.entryList({ QStringLiteral("*.list") }, QDir::Files | QDir::Hidden)) {
        if (entry == own)
            continue;
        const auto writer = ProcessIdentity::fromText(QStringView(entry).chopped(5));
        if (!writer || writer->isRunning())
            continue;
        QFile journal(dir.filePath(entry));
        if (!journal.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> lines = journal.readAll().split('\n');
        journal.close();
        for (const QByteArray& line : lines) {
            // Only a name this writer made, still a plain file.
            const QString path = QFile::decodeName(line);
            struct stat status {};
            if (line.isEmpty() || writerOf(path) != writer->pid || ::lstat(line.constData(), &status) != 0 || !S_ISREG(status.st_mode))
                continue;
            if (::unlink(line.constData()) == 0)
                ++removed;
        }
        QFile::remove(dir.filePath(entry));
    }
    useJournal(QFile::encodeName(dir.filePath(own)));
    return removed;
}

} // namespace Platform
