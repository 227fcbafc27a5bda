#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <dirent.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Testing {

// While it lives, root's override of file permissions (CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH)
// is given up on the calling thread, so that a folder's mode stops root as it stops a user; the
// threads this one starts meanwhile inherit that, so a test whose listings run on other threads
// makes this before it starts them (before the application). Programs it starts run with all
// of root's powers again. Nothing changes for another user, whom modes stop anyway.
class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        if (geteuid() != 0 || !read(saved_))
            return;
        __user_cap_data_struct lowered[2] = { saved_[0], saved_[1] };
        for (const int capability : { CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH })
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        lowered_ = ::syscall(SYS_capset, &header, lowered) == 0;
    }
    ~FilePermissionsApply()
    {
        if (!lowered_)
            return;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        ::syscall(SYS_capset, &header, saved_);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    static bool read(__user_cap_data_struct (&data)[2])
    {
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        return ::syscall(SYS_capget, &header, data) == 0;
    }

    __user_cap_data_struct saved_[2] {};
    bool lowered_ = false;
};

// An existing folder made one that cannot be listed (mode 000) while it lives, its mode given back
// after, so the test's folder can be removed. `refused`: listing it from this thread now fails
// with EACCES, as it does for a user (for root, only under a `FilePermissionsApply`).
class UnreadableFolder {
public:
    explicit UnreadableFolder(const QString& path)
        : path_(QFile::encodeName(path))
    {
        struct stat status {};
        if (::stat(path_.constData(), &status) != 0 || ::chmod(path_.constData(), 0) != 0)
            return;
        mode_ = status.st_mode & 07777;
        DIR* listed = ::opendir(path_.constData());
        refused = !listed && errno == EACCES;
        if (listed)
            ::closedir(listed);
    }
    ~UnreadableFolder()
    {
        if (mode_)
            ::chmod(path_.constData(), mode_);
    }
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

    bool refused = false;

private:
    QByteArray path_;
    mode_t mode_ = 0;
};

} // namespace Testing
