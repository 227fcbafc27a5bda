#include "FileSystemInfrastructure/TextFileReader.h"

#include "FileSystemInfrastructure/Utf8.h"

#include "Platform/UniqueFd.h"

#include <QThread>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <expected>
#include <fcntl.h>
#include <thread>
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
    case Error::binary:
        return QStringLiteral("The file is binary, not text.");
    }
    return {};
}

namespace {

// Opens a regular file without blocking (a pipe or a device under a file's name cannot hold the
// reader) and gives its size when opened.
std::expected<std::pair<Platform::UniqueFd, qint64>, TextFileReader::Error> openRegular(const QByteArray& path)
{
    using Error = TextFileReader::Error;
    Platform::UniqueFd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd)
        return std::unexpected(errno == ENOENT || errno == ENOTDIR ? Error::notFound : Error::unreadable);
    struct stat status;
    if (::fstat(fd.get(), &status) != 0)
        return std::unexpected(Error::unreadable);
    if (!S_ISREG(status.st_mode))
        return std::unexpected(Error::notRegularFile);
    return std::pair { std::move(fd), qint64(status.st_size) };
}

// Decodes bytes [from, to) in pieces that end on whole characters and never between a CR and its
// LF. What the file held when it was opened is read; bytes it gains meanwhile are not.
std::optional<TextFileReader::Error> readRange(int fd, qint64 from, qint64 to, const TextFileReader::Decoder& decode)
{
    using Error = TextFileReader::Error;
    constexpr qsizetype pieceSize = TextFileReader::pieceSize;
    std::vector<char> buffer(static_cast<std::size_t>(pieceSize));
    qint64 offset = from;
    qsizetype held = 0; // bytes carried over from the previous piece, at the buffer's start
    while (offset < to) {
        const auto wanted = static_cast<std::size_t>(std::min<qint64>(pieceSize - held, to - offset));
        const ssize_t got = ::pread(fd, buffer.data() + held, wanted, off_t(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Error::unreadable;
        if (got == 0)
            return Error::truncated;
        offset += got;
        held += got;
        const qsizetype end = offset < to ? pieceEnd(buffer.data(), held) : held;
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

// Up to `length` bytes from `offset`; fewer only where the file ends.
std::expected<QByteArray, TextFileReader::Error> readAt(int fd, qint64 offset, qint64 length)
{
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qint64 got = 0;
    while (got < length) {
        const ssize_t read = ::pread(fd, bytes.data() + got, std::size_t(length - got), off_t(offset + got));
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            return std::unexpected(TextFileReader::Error::unreadable);
        if (read == 0)
            break;
        got += read;
    }
    bytes.truncate(qsizetype(got));
    return bytes;
}

// Where parts start: after the first line feed at or past each even share of the file. A share
// with no line feed near its start joins the part before it.
std::vector<qint64> partStarts(int fd, qint64 size, int maxParts)
{
    constexpr std::size_t window = 64 * 1024;
    std::vector<qint64> starts { 0 };
    std::vector<char> bytes(window);
    for (int part = 1; part < maxParts; ++part) {
        const qint64 nominal = std::max(size / maxParts * part, starts.back());
        ssize_t got;
        do
            got = ::pread(fd, bytes.data(), window, off_t(nominal));
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        const auto* feed = static_cast<const char*>(std::memchr(bytes.data(), '\n', std::size_t(got)));
        if (!feed)
            continue;
        const qint64 start = nominal + (feed - bytes.data()) + 1;
        if (start > starts.back() && start < size)
            starts.push_back(start);
    }
    return starts;
}

} // namespace

std::optional<TextFileReader::Error> TextFileReader::read(const QByteArray& path, const Decoder& decode)
{
    return readInParts(path, 1, [](int) { }, [&decode](int, QByteArrayView bytes) { decode(bytes); });
}

std::expected<QByteArray, TextFileReader::Error> TextFileReader::readAll(const QByteArray& path, qint64 maxBytes)
{
    auto opened = openRegular(path);
    if (!opened)
        return std::unexpected(opened.error());
    const auto& [fd, size] = *opened;
    if (size > maxBytes)
        return std::unexpected(Error::unreadable);
    return readAt(fd.get(), 0, size);
}

int TextFileReader::partsToRead()
{
    // The cores this process may run on, not the machine's, and one of them left to the UI
    // thread: it paints while a large file decodes.
    return std::clamp(QThread::idealThreadCount() - 1, 1, 4);
}

std::optional<TextFileReader::Error> TextFileReader::readInParts(const QByteArray& path, int maxParts, const std::function<void(int count)>& prepare,
    const PartDecoder& decode)
{
    auto opened = openRegular(path);
    if (!opened)
        return opened.error();
    const auto& [fd, size] = *opened;
    if (size == 0) {
        prepare(1);
        decode(0, QByteArrayView());
        return std::nullopt;
    }
    (void)::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    if (const auto start = readAt(fd.get(), 0, std::min<qint64>(size, binaryProbeBytes)); !start)
        return start.error();
    else if (looksBinary(*start))
        return Error::binary;
    const std::vector<qint64> starts = size >= partedReadBytes && maxParts > 1 ? partStarts(fd.get(), size, maxParts) : std::vector<qint64> { 0 };
    const int count = int(starts.size());
    prepare(count);
    std::vector<std::optional<Error>> errors(starts.size());
    // A decoder that throws (out of memory) does so on the caller's thread, once every part stopped.
    std::vector<std::exception_ptr> thrown(starts.size());
    const auto run = [&](int part) {
        const qint64 end = part + 1 < count ? starts[std::size_t(part) + 1] : size;
        try {
            errors[std::size_t(part)] = readRange(fd.get(), starts[std::size_t(part)], end, [&decode, part](QByteArrayView bytes) { decode(part, bytes); });
        } catch (...) {
            thrown[std::size_t(part)] = std::current_exception();
        }
    };
    std::vector<std::thread> others;
    for (int part = 1; part < count; ++part)
        others.emplace_back(run, part);
    run(0);
    for (std::thread& thread : others)
        thread.join();
    for (const std::exception_ptr& exception : thrown) {
        if (exception)
            std::rethrow_exception(exception);
    }
    for (const auto& error : errors) {
        if (error)
            return error;
    }
    return std::nullopt;
}

} // namespace FileSystemInfrastructure
