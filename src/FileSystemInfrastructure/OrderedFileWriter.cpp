#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include "FileSystemInfrastructure/FileReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPromise>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>

namespace FileSystemInfrastructure {

namespace {

// As many links as the kernel follows in one path.
constexpr int maxLinkHops = 40;

mode_t processUmask()
{
    // umask can only be read by setting it; done once, before any worker writes.
    static const mode_t mask = [] {
        const mode_t value = ::umask(0);
        ::umask(value);
        return value;
    }();
    return mask;
}

// What a temporary file's name ends with, before the six characters mkostemp picks.
constexpr char temporaryMark[] = ".tolva-";

// Writes the bytes into a new file beside `target` and renames it over `target`, so the file
// holds either its old or its new bytes, never part of them. Returns 0, or the errno of the call
// that failed (the temporary file then removed): the system's reason is what the user is told.
int replaceAtomically(const QByteArray& target, const QByteArray& bytes, mode_t mode)
{
    const qsizetype slash = target.lastIndexOf('/');
    QByteArray temporary = target.left(slash + 1) + '.' + target.mid(slash + 1) + temporaryMark + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return errno;
    int error = ::fchmod(fd, mode) == 0 ? 0 : errno;
    for (qsizetype written = 0; error == 0 && written < bytes.size();) {
        const ssize_t count = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (count > 0)
            written += count;
        else if (count < 0 && errno != EINTR)
            error = errno;
    }
    // On disk before it replaces the old bytes: a crash must not leave an empty file behind.
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0)
        ::unlink(temporary.constData());
    return error;
}

} // namespace

struct OrderedFileWriter::Queue {
    struct Job {
        QByteArray bytes;
        std::optional<QByteArray> expectedOnDisk;
        QPromise<Result> promise;
    };
    std::deque<Job> jobs;
};

QString OrderedFileWriter::message(const Error& error)
{
    switch (error.kind) {
    case Error::changedOnDisk:
        return QStringLiteral("The file changed on disk since it was read.");
    case Error::notRegularFile:
        return QStringLiteral("The path is not a regular file.");
    case Error::tooManyLinks:
        return QStringLiteral("Too many levels of symbolic links.");
    case Error::unwritable:
        return error.systemError != 0 ? qt_error_string(error.systemError) : QStringLiteral("The file could not be written.");
    }
    return {};
}

OrderedFileWriter& OrderedFileWriter::shared()
{
    static OrderedFileWriter writer;
    return writer;
}

OrderedFileWriter::OrderedFileWriter()
{
    processUmask();
    pool.setMaxThreadCount(2);
}

OrderedFileWriter::~OrderedFileWriter()
{
    pool.waitForDone();
}

QString OrderedFileWriter::resolvedTarget(const QString& path)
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

bool OrderedFileWriter::isTemporaryFile(QStringView path)
{
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    const QLatin1StringView marker(temporaryMark);
    const qsizetype at = name.size() - 6 - marker.size();
    return name.startsWith(u'.') && at > 1 && name.mid(at, marker.size()) == marker;
}

QFuture<OrderedFileWriter::Result> OrderedFileWriter::write(const QString& path, QByteArray bytes, std::optional<QByteArray> expectedOnDisk)
{
    // Keyed by the file finally written, so a link and its target share one queue.
    QString key = resolvedTarget(path);
    if (key.isEmpty()) {
        QPromise<Result> refused;
        refused.start();
        refused.addResult(std::unexpected(Error::tooManyLinks));
        refused.finish();
        return refused.future();
    }
    Queue::Job job { std::move(bytes), std::move(expectedOnDisk), QPromise<Result>() };
    job.promise.start();
    QFuture<Result> future = job.promise.future();

    QMutexLocker locker(&mutex);
    Queue*& queue = queues[key];
    const bool idle = queue == nullptr;
    if (idle)
        queue = new Queue;
    queue->jobs.push_back(std::move(job));
    locker.unlock();
    if (idle)
        pool.start([this, key] { drain(key); });
    return future;
}

void OrderedFileWriter::drain(const QString& key)
{
    for (;;) {
        QMutexLocker locker(&mutex);
        const auto found = queues.find(key);
        Queue* queue = found.value();
        if (queue->jobs.empty()) {
            queues.erase(found);
            delete queue;
            return;
        }
        Queue::Job job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        locker.unlock();

        job.promise.addResult(writeNow(key, job.bytes, job.expectedOnDisk));
        job.promise.finish();
    }
}

void OrderedFileWriter::waitForIdle()
{
    pool.waitForDone();
}

OrderedFileWriter::Result OrderedFileWriter::writeNow(const QString& path, const QByteArray& bytes, const std::optional<QByteArray>& expectedOnDisk)
{
    const QString target = resolvedTarget(path);
    if (target.isEmpty())
        return std::unexpected(Error::tooManyLinks);
    const QByteArray encoded = QFile::encodeName(target);

    struct stat status;
    const bool exists = ::stat(encoded.constData(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return std::unexpected(Error::notRegularFile);

    if (expectedOnDisk) {
        QByteArray current;
        errno = 0;
        if (exists && !FileReading::readRegularFile(encoded, current))
            return std::unexpected(Error(Error::unwritable, errno));
        if (current != *expectedOnDisk)
            return std::unexpected(Error::changedOnDisk);
    }

    // The temporary file is private until renamed: give it the mode of the file it replaces,
    // or the mode a newly created file would get.
    const mode_t mode = exists ? (status.st_mode & 07777) : (0666 & ~processUmask());
    if (const int error = replaceAtomically(encoded, bytes, mode); error != 0)
        return std::unexpected(Error(Error::unwritable, error));
    return {};
}

} // namespace FileSystemInfrastructure
