#pragma once

#include <QByteArray>
#include <QFuture>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <expected>
#include <optional>

namespace FileSystemInfrastructure {

// Writes whole files atomically (a temporary file renamed over the old one) on worker threads,
// in the order asked, one queue per file: two writes to one file never run at once or out of
// order, writes to different files run side by side. A link is followed, so the link stays and
// the file it names is replaced; the replaced file keeps its mode. A write can be made to
// depend on the disk still holding what the caller last read or wrote, so an edit never
// overwrites a change made by someone else meanwhile. Any thread.
class OrderedFileWriter {
public:
    enum class Error { changedOnDisk, notRegularFile, tooManyLinks, unwritable };
    static QString message(Error error);
    using Result = std::expected<void, Error>;

    // The writer the whole application shares, so that every writer of a file joins its queue.
    static OrderedFileWriter& shared();

    OrderedFileWriter();
    // Waits for every queued write: nothing asked is dropped.
    ~OrderedFileWriter();
    OrderedFileWriter(const OrderedFileWriter&) = delete;
    OrderedFileWriter& operator=(const OrderedFileWriter&) = delete;

    // Queues a write of `bytes` to `path`. With `expectedOnDisk`, the file must hold exactly
    // those bytes when the write's turn comes (a missing file holds nothing), else it is left
    // alone and the result is `changedOnDisk`.
    QFuture<Result> write(const QString& path, QByteArray bytes, std::optional<QByteArray> expectedOnDisk = std::nullopt);

    // Blocks until every write queued so far has finished.
    void waitForIdle();

    // The same write done now on the calling thread, outside any queue.
    static Result writeNow(const QString& path, const QByteArray& bytes, const std::optional<QByteArray>& expectedOnDisk = std::nullopt);

    // The file a write to `path` replaces: links followed to the first name that is not a link
    // (which need not exist yet). Empty after too many links.
    static QString resolvedTarget(const QString& path);

private:
    struct Queue;
    void drain(const QString& key);

    QThreadPool pool;
    QMutex mutex;
    QHash<QString, Queue*> queues;
};

} // namespace FileSystemInfrastructure
