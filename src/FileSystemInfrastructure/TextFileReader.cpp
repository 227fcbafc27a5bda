#include "FileSystemInfrastructure/TextFileReader.h"

#include "FileSystemInfrastructure/Utf8.h"

#include "Platform/UniqueFd.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace FileSystemInfrastructure {

namespace {

bool isContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where a piece of `size` buffered bytes ends when more follow: before a last character that
// may be cut, and before a final CR whose LF may follow. 0 when nothing can go yet.
qsizetype pieceEnd(const char* bytes, qsizetype size)
{
    qsizetype lead = size - 1;
    while (lead >= 0 && lead > size - 5 && isContinuation(bytes[lead]))
        --lead;
    qsizetype end = size;
    if (lead >= 0 && !isContinuation(bytes[lead])) {
        const auto first = static_cast<unsigned char>(bytes[lead]);
        const qsizetype length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (lead + length > size)
            end = lead;
    }
    // (More continuation bytes than a character has are not UTF-8: the check reports them.)
    if (end > 0 && bytes[end - 1] == '\r')
        --end;
    return end;
}

} // namespace

QString TextFileReader::message(Error error)
{
    switch (error) {
    case Error::notFound:
        return QStringLiteral("The file does not exist.");
    case Error::notRegularFile:
        return QStringLiteral("This is not a regular file.");
    case Error::unreadable:
        return QStringLiteral("The file cannot be read.");
    case Error::notUtf8:
        return QStringLiteral("The file is not UTF-8 text.");
    case Error::truncated:
        return QStringLiteral("The file changed size while it was read.");
    }
    return {};
}

std::optional<TextFileReader::Error> TextFileReader::read(const QByteArray& path, const Decoder& decode)
{
    // Non-blocking, so a pipe or a device under a file's name cannot hold the reader.
    Platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return errno == ENOENT || errno == ENOTDIR ? Error::notFound : Error::unreadable;
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        return Error::unreadable;
    if (!S_ISREG(status.st_mode))
        return Error::notRegularFile;
    if (status.st_size == 0) {
        decode(QByteArrayView());
        return std::nullopt;
    }
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);

    // What the file held when it was opened is read; bytes it gains meanwhile are not.
    const qint64 size = status.st_size;
    std::vector<char> buffer(static_cast<std::size_t>(pieceSize));
    qint64 offset = 0;
    qsizetype held = 0; // bytes carried over from the previous piece, at the buffer's start
    while (offset < size) {
        const auto wanted = static_cast<std::size_t>(std::min<qint64>(pieceSize - held, size - offset));
        const ssize_t got = ::pread(fd.get(), buffer.data() + held, wanted, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Error::unreadable;
        if (got == 0)
            return Error::truncated;
        offset += got;
        held += got;
        const qsizetype end = offset < size ? pieceEnd(buffer.data(), held) : held;
        if (end == 0) {
            // A short read left only the start of a character: read on behind it.
            if (held < pieceSize)
                continue;
            return Error::notUtf8;
        }
        const QByteArrayView piece(buffer.data(), end);
        if (!Utf8::isValid(piece))
            return Error::notUtf8;
        decode(piece);
        std::memmove(buffer.data(), buffer.data() + end, std::size_t(held - end));
        held -= end;
    }
    return std::nullopt;
}

} // namespace FileSystemInfrastructure
