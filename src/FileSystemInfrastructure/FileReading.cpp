#include "FileSystemInfrastructure/FileReading.h"

#include "Platform/UniqueFd.h"

#include <sys/stat.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileSystemInfrastructure::FileReading {

bool readRegularFile(const QByteArray& path, QByteArray& into, std::optional<qint64> sizeLimit)
{
    into.clear();
    // Non-blocking, so a pipe or a device under a file's name cannot hold the reader.
    Platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return false;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (sizeLimit && status.st_size >= *sizeLimit)
        return false;

    // The size is a hint: the file may grow or shrink while it is read.
    qsizetype capacity = static_cast<qsizetype>(status.st_size) + 1;
    into.resize(capacity);
    qsizetype length = 0;
    for (;;) {
        if (length == capacity) {
            capacity = capacity * 2;
            into.resize(capacity);
        }
        const ssize_t count = ::read(fd.get(), into.data() + length, static_cast<size_t>(capacity - length));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            into.clear();
            return false;
        }
        if (count == 0)
            break;
        length += count;
        if (sizeLimit && length >= *sizeLimit) {
            into.clear();
            return false;
        }
        // A read that stopped short with every byte the file had when it was opened met its
        // end: one read call per file, not two (a scan reads thousands of small files).
        if (length == status.st_size && length < capacity)
            break;
    }
    into.resize(length);
    return true;
}

} // namespace FileSystemInfrastructure::FileReading
