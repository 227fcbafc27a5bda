#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include "FileSystemInfrastructure/FileReading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPromise>
#include <QSaveFile>

#include <sys/stat.h>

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

} // namespace

struct OrderedFileWriter::Queue {
    struct Job {
        QByteArray bytes;
        std::optional<QByteArray> expectedOnDisk;
        QPromise<Result> promise;
    };
    std::deque<Job> jobs;
};

QString OrderedFileWriter::message(Error error)
{
    switch (error) {
    case Error::changedOnDisk:
        return QStringLiteral("The file changed on disk since it was read.");
    case Error::notRegularFile:
        return QStringLiteral("The path is not a regular file.");
    case Error::tooManyLinks:
        return QStringLiteral("Too many levels of symbolic links.");
    case Error::unwritable:
        return QStringLiteral("The file could not be written.");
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
        if (exists && !FileReading::readRegularFile(encoded, current))
            return std::unexpected(Error::unwritable);
        if (current != *expectedOnDisk)
            return std::unexpected(Error::changedOnDisk);
    }

    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return std::unexpected(Error::unwritable);
    // The temporary file is private until renamed: give it the mode of the file it replaces,
    // or the mode a newly created file would get.
    const mode_t mode = exists ? (status.st_mode & 07777) : (0666 & ~processUmask());
    if (::fchmod(file.handle(), mode) != 0 || file.write(bytes) != bytes.size() || !file.commit())
        return std::unexpected(Error::unwritable);
    return {};
}

} // namespace FileSystemInfrastructure
