#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <expected>
#include <optional>

namespace Platform {

// Why a whole-file write did not happen.
struct FileWriteError {
    // errno of the call that failed.
    int code = 0;
    // The folder took no new file, so the bytes went into the file itself, and that failed too:
    // the file holds its old bytes when they could be put back, else part of the new ones.
    bool inPlace = false;

    // The system's reason: "No space left on device", "Permission denied".
    QString message() const;
    bool operator==(const FileWriteError&) const = default;
};

// Whole files written so that the file holds either its old or its new bytes, never part of
// them: the bytes go into a temporary file beside the target (".name.tolva-<pid>-XXXXXX"), every
// write and the flush to disk are checked, and only then is it renamed over the target. A link
// is followed: the link stays and the file it names is replaced, keeping its mode. Any thread.
class AtomicFile {
public:
    struct Options {
        // The file's mode; by default the replaced file's, or 0666 less the umask for a new one.
        std::optional<mode_t> mode;
        // Makes the missing folders above the file first.
        bool makesFolder = false;
        // When the folder refuses a new file (a folder the user may not write, or an immutable
        // one), an existing file that may be written is written in place instead.
        bool writesInPlaceWhenFolderRefuses = false;
    };
    using Result = std::expected<void, FileWriteError>;

    static Result write(const QString& path, QByteArrayView bytes, const Options& options);
    static Result write(const QString& path, QByteArrayView bytes) { return write(path, bytes, Options {}); }

    // The file a write to `path` replaces: links followed to the first name that is not a link
    // (which need not exist yet). Empty after too many links.
    static QString resolvedTarget(const QString& path);

    // Whether the path's last part has the shape of a write's temporary file.
    static bool isTemporaryName(QStringView path);
    // Whether the path is the temporary file of a write under way: one of this process's that
    // has not finished, or one named by another process that still runs. A temporary file whose
    // writer is gone is left behind by a crash, and is not under way.
    static bool isWriteUnderWay(QStringView path);
    // Whether a listing that named `path` (git's untracked files) saw a write's passing temporary
    // file: one under way, or one gone since, its write ended between the listing and now. A
    // crash's leftover is still on disk, and is not passing.
    static bool isPassingTemporaryFile(QStringView path);

    // Keeps a list of this process's temporary files in `folder` while they exist, and removes
    // the temporary files that processes gone before left listed there (a crash's leftovers,
    // found by their exact names, never a user's file). Returns how many were removed. An empty
    // folder stops the list.
    static int keepJournalIn(const QString& folder);
};

} // namespace Platform
