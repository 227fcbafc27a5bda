/*
 * Runs file writes on a small thread pool, with one queue of jobs for each resolved target path. A
 * write adds its job under the mutex and starts a drain only if the path had no queue; that drain
 * takes jobs one by one until none is left, then removes the queue. An entry in the map therefore
 * means that a drain is running or about to run. The disk work happens outside the lock, and each
 * result reaches its caller through the job's promise.
 */
#include "FileSystemInfrastructure/OrderedFileWriter.h"

#include "FileSystemInfrastructure/FileReading.h"

#include "Platform/AtomicFile.h"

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

struct OrderedFileWriter::Queue {
    struct Job {
        QByteArray bytes;
        std::optional<QByteArray> expectedOnDisk;
        ReadOnlyFile readOnly;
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
        return Platform::FileWriteError { error.systemError, error.inPlace }.message();
    case Error::readOnly:
        return QStringLiteral("The file is read-only.");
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
    // Two files can be written at once; the drain of a third waits for a free thread.
    pool.setMaxThreadCount(2);
}

OrderedFileWriter::~OrderedFileWriter()
{
    // The pool's own destructor would wait too late: the mutex and the map are declared after the
    // pool, so they are destroyed before it, and drains use both.
    pool.waitForDone();
}

bool OrderedFileWriter::isReadOnly(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat status;
    if (::stat(encoded.constData(), &status) != 0)
        return false;
    // For root, access() would grant the write whatever the mode, so the write bits decide: 0444 &
    // 0222 is 0 and counts as read-only, 0644 & 0222 is 0200 and does not.
    if (::geteuid() == 0)
        return (status.st_mode & 0222) == 0;
    // Only EACCES counts. Another refusal, such as EROFS from a read-only file system, is left for
    // the write itself to report.
    return ::access(encoded.constData(), W_OK) != 0 && errno == EACCES;
}

QFuture<OrderedFileWriter::Result> OrderedFileWriter::write(const QString& path, QByteArray bytes, std::optional<QByteArray> expectedOnDisk, ReadOnlyFile readOnly)
{
    // Keyed by the file finally written, so a link and its target share one queue.
    QString key = Platform::AtomicFile::resolvedTarget(path);
    // The caller gets a future that is already finished, so this failure arrives the same way as
    // that of a queued write.
    if (key.isEmpty()) {
        QPromise<Result> refused;
        refused.start();
        refused.addResult(std::unexpected(Error::tooManyLinks));
        refused.finish();
        return refused.future();
    }
    Queue::Job job { std::move(bytes), std::move(expectedOnDisk), readOnly, QPromise<Result>() };
    job.promise.start();
    // Taken before the job, and the promise with it, moves into the queue.
    QFuture<Result> future = job.promise.future();

    QMutexLocker locker(&mutex);
    // Inserts a null pointer for a new path, which is how an idle path is told apart. The
    // reference points into the hash, so it is used only while the lock is held.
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
        // The empty check and the removal share one lock, so a concurrent write either adds its
        // job before the check or finds no entry and starts a new drain.
        if (queue->jobs.empty()) {
            queues.erase(found);
            delete queue;
            return;
        }
        Queue::Job job = std::move(queue->jobs.front());
        queue->jobs.pop_front();
        // Released during the write, so callers can queue more jobs, for this path too, without
        // waiting for the disk.
        locker.unlock();

        job.promise.addResult(writeNow(key, job.bytes, job.expectedOnDisk, job.readOnly));
        job.promise.finish();
    }
}

void OrderedFileWriter::waitForIdle()
{
    pool.waitForDone();
}

OrderedFileWriter::Result OrderedFileWriter::writeNow(
    const QString& path, const QByteArray& bytes, const std::optional<QByteArray>& expectedOnDisk, ReadOnlyFile readOnly)
{
    const QString target = Platform::AtomicFile::resolvedTarget(path);
    if (target.isEmpty())
        return std::unexpected(Error::tooManyLinks);
    const QByteArray encoded = QFile::encodeName(target);

    struct stat status;
    const bool exists = ::stat(encoded.constData(), &status) == 0;
    if (exists && !S_ISREG(status.st_mode))
        return std::unexpected(Error::notRegularFile);

    if (expectedOnDisk) {
        QByteArray current;
        // Cleared so that a read that fails without setting errno reports 0, not a number left by
        // an earlier call.
        errno = 0;
        if (exists && !FileReading::readRegularFile(encoded, current))
            return std::unexpected(Error(Error::unwritable, errno));
        // A missing file leaves `current` empty: expecting empty bytes then passes and the write
        // goes on, while expecting "abc" gives `changedOnDisk`.
        if (current != *expectedOnDisk)
            return std::unexpected(Error::changedOnDisk);
    }
    // The rename would replace it all the same: its mode is the owner's word, asked about first.
    if (exists && readOnly == ReadOnlyFile::refused && isReadOnly(target))
        return std::unexpected(Error::readOnly);

    Platform::AtomicFile::Options write;
    write.writesInPlaceWhenFolderRefuses = true;
    if (const auto written = Platform::AtomicFile::write(target, bytes, write); !written)
        return std::unexpected(Error(Error::unwritable, written.error().code, written.error().inPlace));
    return {};
}

} // namespace FileSystemInfrastructure
