#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Testing {

// Makes an existing file one that cannot be replaced, as a user meets it: marked immutable
// (`chattr +i`, which root needs and the file system must support), else, for a user other than
// root, its folder made read-only. Undone when it goes, so the test's folder can be removed.
// `error` is what a write then fails with (EPERM or EACCES); 0 when neither could be done.
class UnwritableFile {
public:
    explicit UnwritableFile(const QString& path)
        : path_(QFile::encodeName(path))
        , folder_(QFile::encodeName(QFileInfo(path).absolutePath()))
    {
        if (setImmutable(true)) {
            immutable_ = true;
            error = EPERM;
            return;
        }
        struct stat status {};
        if (geteuid() != 0 && ::stat(folder_.constData(), &status) == 0 && ::chmod(folder_.constData(), 0555) == 0) {
            folderMode_ = status.st_mode & 07777;
            error = EACCES;
        }
    }
    ~UnwritableFile()
    {
        if (immutable_)
            setImmutable(false);
        if (folderMode_)
            ::chmod(folder_.constData(), folderMode_);
    }
    UnwritableFile(const UnwritableFile&) = delete;
    UnwritableFile& operator=(const UnwritableFile&) = delete;

    int error = 0;

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(path_.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (done) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return done;
    }

    QByteArray path_;
    QByteArray folder_;
    bool immutable_ = false;
    mode_t folderMode_ = 0;
};

} // namespace Testing
