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

// Writes the user's files whole on worker threads, in the order asked, one queue per file: two
// writes to one file never run at once or out of order, writes to different files run side by
// side. Each is atomic (a temporary file renamed over the old one, see Platform::AtomicFile);
// where the folder takes no new file, a file that may be written is written in place. A write
// can be made to depend on the disk still holding what the caller last read or wrote, so an
// edit never overwrites a change made by someone else meanwhile; a read-only file is written
// only when the caller says so. Any thread.
class OrderedFileWriter {
public:
    // Why a write did not happen; an `unwritable` one carries the system's error number.
    struct Error {
        enum Kind { changedOnDisk, notRegularFile, tooManyLinks, unwritable, readOnly };
        Error(Kind kind, int systemError = 0, bool inPlace = false)
            : kind(kind)
            , systemError(systemError)
            , inPlace(inPlace)
        {
        }
        Kind kind;
        // errno of the call that failed; 0 when none is known.
        int systemError;
        // The write went into the file itself and failed there: the file may hold part of it.
        bool inPlace;
        bool operator==(const Error&) const = default;
        bool operator==(Kind other) const { return kind == other; }
    };
    // What the user is told: the system's own reason ("Permission denied", "Read-only file
    // system", "No space left on device") for a write it refused.
    static QString message(const Error& error);
    using Result = std::expected<void, Error>;

    // What becomes of a file whose mode says it is read-only (or that this user may not write):
    // the write is refused as `readOnly`, or replaces it all the same, keeping its mode.
    enum class ReadOnlyFile { refused, overwritten };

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
    QFuture<Result> write(const QString& path, QByteArray bytes, std::optional<QByteArray> expectedOnDisk = std::nullopt,
        ReadOnlyFile readOnly = ReadOnlyFile::refused);

    // Blocks until every write queued so far has finished.
    void waitForIdle();

    // The same write done now on the calling thread, outside any queue.
    static Result writeNow(const QString& path, const QByteArray& bytes, const std::optional<QByteArray>& expectedOnDisk = std::nullopt,
        ReadOnlyFile readOnly = ReadOnlyFile::refused);

    // Whether the file's mode keeps this user from writing it: for root, which the kernel lets
    // write anything, a file with no write permission for anyone.
    static bool isReadOnly(const QString& path);

private:
    struct Queue;
    void drain(const QString& key);

    QThreadPool pool;
    QMutex mutex;
    QHash<QString, Queue*> queues;
};

} // namespace FileSystemInfrastructure
