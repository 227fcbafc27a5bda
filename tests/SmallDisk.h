#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace Testing {

// A small file system of its own (a tmpfs mounted over a temporary folder), to be filled up as a
// full disk is: writes then fail with "No space left on device". Mounting needs root (or a mount
// namespace); `reason` says why there is none when `isMounted()` is false, for the test's skip.
// Unmounted when it goes.
class SmallDisk {
public:
    explicit SmallDisk(int kilobytes = 256)
    {
        if (!folder_.isValid()) {
            reason = QStringLiteral("no temporary folder");
            return;
        }
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.constData()) != 0) {
            reason = QStringLiteral("cannot mount a tmpfs here (%1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool isMounted() const { return mounted_; }
    QString path() const { return folder_.path(); }
    QString filePath(const QString& name) const { return QDir(folder_.path()).filePath(name); }

    // Fills the disk until `leftBytes` or fewer are free, with a file of its own that `makeRoom`
    // takes away again.
    void fill(qint64 leftBytes = 0)
    {
        const QByteArray filler = QFile::encodeName(filePath(QStringLiteral(".filler")));
        const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return;
        const QByteArray block(4096, 'f');
        while (free() > leftBytes) {
            const qint64 step = std::min<qint64>(block.size(), std::max<qint64>(1, free() - leftBytes));
            if (::write(fd, block.constData(), size_t(step)) <= 0)
                break;
        }
        ::close(fd);
    }
    void makeRoom() { QFile::remove(filePath(QStringLiteral(".filler"))); }
    qint64 free() const
    {
        struct statvfs status {};
        if (::statvfs(QFile::encodeName(folder_.path()).constData(), &status) != 0)
            return 0;
        return qint64(status.f_bavail) * qint64(status.f_frsize);
    }

    QString reason;

private:
    QTemporaryDir folder_;
    bool mounted_ = false;
};

} // namespace Testing
