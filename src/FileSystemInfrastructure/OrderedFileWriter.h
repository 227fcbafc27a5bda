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
    // Why a write did not happen; an `unwritable` one carries the system's error number.
    struct Error {
        enum Kind { changedOnDisk, notRegularFile, tooManyLinks, unwritable };
        Error(Kind kind, int systemError = 0)
            : kind(kind)
            , systemError(systemError)
        {
        }
        Kind kind;
        // errno of the call that failed; 0 when none is known.
        int systemError;
        bool operator==(const Error&) const = default;
        bool operator==(Kind other) const { return kind == other; }
    };
    // What the user is told: the system's own reason ("Permission denied", "Read-only file
    // system", "No space left on device") for a write it refused.
    static QString message(const Error& error);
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

    // Whether the path's last part names the temporary file a write makes beside its target
    // (".name.tolva-" and six characters), which lives only while that write runs.
    static bool isTemporaryFile(QStringView path);

private:
    struct Queue;
    void drain(const QString& key);

    QThreadPool pool;
    QMutex mutex;
    QHash<QString, Queue*> queues;
};

} // namespace FileSystemInfrastructure
