/*
 * Creates, moves and removes file-system entries with direct system calls, and returns nullopt on
 * success or the failed operation with its errno and path. The functions share no state. A move is
 * a rename where the system allows it; between file systems it becomes copyTree() followed by
 * removeEncoded(), which also clears away a copy that failed halfway. Copying recurses child by
 * child, while removal walks the whole tree in one pass.
 */
#include "FileSystemInfrastructure/FileOperations.h"

#include "Platform/UniqueFd.h"

#include <QFile>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fts.h>
#include <unistd.h>

#include <vector>

namespace FileSystemInfrastructure::FileOperations {

namespace {

FileSystemPlatformError failure(const char* operation, int code, const QByteArray& path)
{
    return { QString::fromLatin1(operation), code, QFile::decodeName(path) };
}

std::optional<FileSystemPlatformError> removeEncoded(const QByteArray& path)
{
    struct stat status;
    if (::lstat(path.constData(), &status) != 0)
        return failure("lstat", errno, path);
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(path.constData()) != 0)
            return failure("unlink", errno, path);
        return std::nullopt;
    }
    char* roots[] = { const_cast<char*>(path.constData()), nullptr };
    // FTS_PHYSICAL reports links themselves and does not enter their targets. FTS_NOCHDIR leaves
    // the working directory alone, which all threads of the process share.
    FTS* fts = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
    if (!fts)
        return failure("fts_open", errno, path);
    std::optional<FileSystemPlatformError> error;
    while (!error) {
        FTSENT* entry = ::fts_read(fts);
        if (!entry)
            break;
        switch (entry->fts_info) {
        // A folder comes up twice: here before its contents, when it cannot be removed yet, and as
        // FTS_DP after them, when it is empty. For "d" holding "f" the calls are unlink f, then
        // rmdir d.
        case FTS_D:
            break;
        case FTS_DP:
            if (::rmdir(entry->fts_accpath) != 0)
                error = failure("rmdir", errno, entry->fts_path);
            break;
        case FTS_DNR:
        case FTS_ERR:
        case FTS_NS:
            // The walk stores its error in the entry; errno may hold something else by now.
            error = failure("fts_read", entry->fts_errno, entry->fts_path);
            break;
        // Files, links and the entries that FTS_NOSTAT leaves without a known type all end up
        // here.
        default:
            if (::unlink(entry->fts_accpath) != 0)
                error = failure("unlink", errno, entry->fts_path);
            break;
        }
    }
    ::fts_close(fts);
    return error;
}

std::optional<FileSystemPlatformError> copyFile(const QByteArray& from, const QByteArray& to, mode_t mode, bool& created)
{
    Platform::UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!in)
        return failure("open", errno, from);
    // O_EXCL refuses a target that appeared since the caller looked. The mask drops the file type
    // bits: 0100644 becomes 0644.
    Platform::UniqueFd out(::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 07777));
    if (!out)
        return failure("open", errno, to);
    // Set only after the open succeeded, so a target made by someone else is not removed when the
    // copy fails.
    created = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t count = ::read(in.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return failure("read", errno, from);
        if (count == 0)
            return std::nullopt;
        // A write may take less than it was given: if 40,000 of 65,536 bytes go out, the next call
        // starts at 40,000 with the remaining 25,536.
        for (ssize_t written = 0; written < count;) {
            const ssize_t n = ::write(out.get(), buffer.data() + written, static_cast<size_t>(count - written));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return failure("write", errno, to);
            written += n;
        }
    }
}

// Copies an entry to a path that must not exist yet, folders with everything below them.
// `created` tells whether `to` was made, so a failed copy removes only what it made itself.
std::optional<FileSystemPlatformError> copyTree(const QByteArray& from, const QByteArray& to, bool& created)
{
    created = false;
    struct stat status;
    if (::lstat(from.constData(), &status) != 0)
        return failure("lstat", errno, from);
    if (S_ISLNK(status.st_mode)) {
        // The size of a link is the length of its target, but some file systems report 0, hence
        // PATH_MAX. The extra byte is for the terminator, which readlink() does not write: a
        // target of 5 bytes gets a buffer of 6.
        std::vector<char> target(static_cast<size_t>(status.st_size > 0 ? status.st_size : PATH_MAX) + 1);
        const ssize_t length = ::readlink(from.constData(), target.data(), target.size() - 1);
        if (length < 0)
            return failure("readlink", errno, from);
        target[static_cast<size_t>(length)] = '\0';
        if (::symlink(target.data(), to.constData()) != 0)
            return failure("symlink", errno, to);
        created = true;
        return std::nullopt;
    }
    if (S_ISREG(status.st_mode))
        return copyFile(from, to, status.st_mode, created);
    // Pipes, sockets and devices are refused, and one of them inside a folder fails the copy of
    // the whole folder.
    if (!S_ISDIR(status.st_mode))
        return failure("copy", ENOTSUP, from);

    // The owner's rights are added so that a read-only folder can be filled: 0555 becomes 0755
    // until the chmod() at the end restores it.
    if (::mkdir(to.constData(), (status.st_mode & 07777) | S_IRWXU) != 0)
        return failure("mkdir", errno, to);
    created = true;
    char* roots[] = { const_cast<char*>(from.constData()), nullptr };
    FTS* fts = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
    if (!fts)
        return failure("fts_open", errno, from);
    // The root's own listing: each child is copied on its own, recursively.
    std::optional<FileSystemPlatformError> error;
    FTSENT* root = ::fts_read(fts);
    // An empty folder also gives a null list, so only an errno set after this reset marks a
    // failure.
    errno = 0;
    FTSENT* child = root ? ::fts_children(fts, FTS_NAMEONLY) : nullptr;
    if (!child && errno != 0)
        error = failure("fts_children", errno, from);
    for (; child && !error; child = child->fts_link) {
        const QByteArray name(child->fts_name, child->fts_namelen);
        bool childCreated = false;
        // `childCreated` is not needed afterwards: whoever cleans up removes `to` with everything
        // in it.
        error = copyTree(from + '/' + name, to + '/' + name, childCreated);
    }
    ::fts_close(fts);
    if (!error)
        ::chmod(to.constData(), status.st_mode & 07777);
    return error;
}

} // namespace

std::optional<FileSystemPlatformError> createEmptyFileUnlessPresent(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    Platform::UniqueFd fd(::open(encoded.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
    if (fd || errno == EEXIST)
        return std::nullopt;
    return failure("open", errno, encoded);
}

// Tries the full path first and climbs only while a parent is missing. For "/a/b/c" with only "/a"
// present, the first mkdir() fails with ENOENT, the recursion makes "/a/b", and the second mkdir()
// makes "c".
std::optional<FileSystemPlatformError> makePath(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (::mkdir(encoded.constData(), 0777) == 0)
        return std::nullopt;
    const int code = errno;
    struct stat status;
    if (code == EEXIST)
        return ::stat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode) ? std::nullopt
                                                                                    : std::optional(failure("mkdir", EEXIST, encoded));
    if (code != ENOENT)
        return failure("mkdir", code, encoded);
    const qsizetype slash = path.lastIndexOf(u'/');
    // Ends the recursion: "x" and "/x" have no parent that could be created.
    if (slash <= 0)
        return failure("mkdir", code, encoded);
    if (auto error = makePath(path.left(slash)))
        return error;
    // EEXIST is accepted again, since another process may have made the folder meanwhile. It also
    // covers "/a/b/", where the recursion has already made "/a/b".
    if (::mkdir(encoded.constData(), 0777) == 0 || (errno == EEXIST && ::stat(encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode)))
        return std::nullopt;
    return failure("mkdir", errno, encoded);
}

std::optional<FileSystemPlatformError> moveItem(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    // The kernel checks and renames in one step, so no other process can slip a target in between.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    const int code = errno;
    struct stat status;
    // EINVAL also comes from moving a folder into itself; the plain rename() then fails the same
    // way and reports it.
    if (code == EINVAL || code == ENOSYS) {
        // A file system that cannot refuse to replace: look first, then rename.
        if (::lstat(target.constData(), &status) == 0)
            return failure("renameat2", EEXIST, target);
        if (::rename(source.constData(), target.constData()) == 0)
            return std::nullopt;
        return failure("rename", errno, source);
    }
    if (code != EXDEV)
        return failure("renameat2", code, code == EEXIST ? target : source);

    if (::lstat(target.constData(), &status) == 0)
        return failure("renameat2", EEXIST, target);
    bool created = false;
    if (auto error = copyTree(source, target, created)) {
        // When `created` is false, whatever is at the target is not from this move and stays.
        if (created)
            removeEncoded(target);
        return error;
    }
    // Reached only after a complete copy; an error here leaves that copy in place.
    return removeEncoded(source);
}

std::optional<FileSystemPlatformError> removeItem(const QString& path)
{
    return removeEncoded(QFile::encodeName(path));
}

} // namespace FileSystemInfrastructure::FileOperations
