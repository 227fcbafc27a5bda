/*
 * Turns the bytes of a git index into a sorted list of paths and answers lookups on it by binary
 * search. Reads go through a process-wide table keyed by the index file's path and guarded by one
 * mutex; a stat of the file decides whether the stored result still holds or the bytes are parsed
 * anew. Parsing walks the entries with one running offset and gives up with null when an entry
 * would run past the data in front of the trailing hash. Both lookups depend on the sort that ends
 * the parsing.
 */
#include "FileSystemInfrastructure/GitIndexPaths.h"

#include "FileSystemInfrastructure/FileReading.h"

#include <QHash>
#include <QMutex>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace FileSystemInfrastructure {

namespace {

// Going through unsigned char keeps bytes of 0x80 and above from being sign-extended. The caller
// checks that four bytes are there; 00 00 01 02 gives 258.
quint32 bigEndian32(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return quint32(static_cast<unsigned char>(bytes[at + i])); };
    return byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

quint16 bigEndian16(QByteArrayView bytes, qsizetype at)
{
    return quint16(static_cast<unsigned char>(bytes[at]) << 8 | static_cast<unsigned char>(bytes[at + 1]));
}

// The file an index was read from, as it was then.
struct IndexFileRead {
    dev_t device = 0;
    ino_t inode = 0;
    qint64 modified = 0;
    qint64 size = -1;
    // Null is kept too, so an index that could not be parsed is not tried again until its file
    // changes.
    std::shared_ptr<const GitIndexPaths> paths;
};

} // namespace

std::shared_ptr<const GitIndexPaths> GitIndexPaths::parse(QByteArrayView bytes, int hashSize)
{
    constexpr qsizetype header = 12;
    // Times, device, inode, mode, ids and size: ten 32-bit fields before the object name.
    constexpr qsizetype fixed = 40;
    if (bytes.size() < header + hashSize || !bytes.startsWith("DIRC"))
        return nullptr;
    const quint32 version = bigEndian32(bytes, 4);
    if (version < 2 || version > 4)
        return nullptr;
    const quint32 count = bigEndian32(bytes, 8);
    // The file ends with a hash of its contents, which must not be read as entries or extensions.
    const qsizetype end = bytes.size() - hashSize;
    auto index = std::make_shared<GitIndexPaths>();
    // The count comes from the file, so the reservation is capped by how many minimal entries the
    // bytes could hold; a damaged count cannot ask for a huge allocation.
    index->paths_.reserve(std::min<size_t>(count, size_t(end / (fixed + hashSize + 2))));
    qsizetype at = header;
    QByteArray previous;
    for (quint32 entry = 0; entry < count; ++entry) {
        const qsizetype flagsAt = at + fixed + hashSize;
        if (flagsAt + 2 > end)
            return nullptr;
        const quint16 flags = bigEndian16(bytes, flagsAt);
        qsizetype nameAt = flagsAt + 2;
        // The extended flag announces a second 16-bit flags field, which moves the name two bytes
        // on.
        if ((flags & 0x4000) && version >= 3)
            nameAt += 2;
        if (nameAt > end)
            return nullptr;
        QByteArray name;
        if (version == 4) {
            // How much of the previous name to drop, as git's variable-length number, then the rest
            // up to a NUL.
            qsizetype p = nameAt;
            if (p >= end)
                return nullptr;
            unsigned char c = static_cast<unsigned char>(bytes[p++]);
            quint64 drop = c & 127;
            while (c & 128) {
                if (p >= end || drop > (quint64(1) << 40))
                    return nullptr;
                c = static_cast<unsigned char>(bytes[p++]);
                // Each further byte adds one before shifting, so the bytes 0x80 0x00 give ((0 + 1)
                // << 7) | 0 = 128.
                drop = ((drop + 1) << 7) | (c & 127);
            }
            const qsizetype nul = bytes.indexOf('\0', p);
            if (nul < 0 || nul > end || drop > quint64(previous.size()))
                return nullptr;
            name = previous.first(previous.size() - qsizetype(drop)) + bytes.sliced(p, nul - p).toByteArray();
            at = nul + 1;
        } else {
            qsizetype length = flags & 0xFFF;
            // The 12-bit length field is saturated for names of 4095 bytes or more, whose end is
            // then found by their NUL.
            if (length == 0xFFF) {
                const qsizetype nul = bytes.indexOf('\0', nameAt);
                if (nul < 0)
                    return nullptr;
                length = nul - nameAt;
            }
            if (nameAt + length > end)
                return nullptr;
            // With 20-byte hashes and no extended flags the name starts 62 bytes in: a 10-byte
            // name makes (62 + 10 + 8) & ~7 = 80, a 9-byte one 72, so at least one NUL follows.
            name = bytes.sliced(nameAt, length).toByteArray();
            // Each entry is padded with NULs to a multiple of eight bytes.
            at += (nameAt - at + length + 8) & ~qsizetype(7);
        }
        previous = name;
        index->paths_.push_back(std::move(name));
    }
    // A split index keeps most of its entries in another file.
    while (at + 8 <= end) {
        if (bytes.sliced(at, 4) == "link")
            return nullptr;
        at += 8 + qsizetype(bigEndian32(bytes, at + 4));
    }
    // A path in a merge conflict has one entry per stage, hence the removal of duplicates, which
    // needs equal names side by side.
    std::sort(index->paths_.begin(), index->paths_.end());
    index->paths_.erase(std::unique(index->paths_.begin(), index->paths_.end()), index->paths_.end());
    return index;
}

std::shared_ptr<const GitIndexPaths> GitIndexPaths::read(const QByteArray& indexFile, int hashSize)
{
    struct stat status;
    if (::stat(indexFile.constData(), &status) != 0)
        return nullptr;
    const qint64 modified = qint64(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    static QMutex mutex;
    static QHash<QByteArray, IndexFileRead> reads;
    {
        QMutexLocker lock(&mutex);
        const auto found = reads.constFind(indexFile);
        if (found != reads.cend() && found->device == status.st_dev && found->inode == status.st_ino && found->modified == modified
            && found->size == status.st_size)
            return found->paths;
    }
    // The file is read without holding the lock, so other threads are not held up. The stat came
    // first: if the file changes in between, the stored times are the old ones and the next call
    // reads again.
    QByteArray contents;
    std::shared_ptr<const GitIndexPaths> paths = FileReading::readRegularFile(indexFile, contents) ? parse(contents, hashSize) : nullptr;
    QMutexLocker lock(&mutex);
    reads.insert(indexFile, IndexFileRead { status.st_dev, status.st_ino, modified, status.st_size, paths });
    return paths;
}

bool GitIndexPaths::tracks(QByteArrayView path) const
{
    const auto found = std::lower_bound(paths_.cbegin(), paths_.cend(), path, [](const QByteArray& a, QByteArrayView b) { return QByteArrayView(a) < b; });
    return found != paths_.cend() && QByteArrayView(*found) == path;
}

bool GitIndexPaths::tracksBelow(QByteArrayView folder) const
{
    QByteArray prefix = folder.toByteArray();
    prefix += '/';
    // The slash keeps siblings out: for "src", the search for "src/" passes "src.txt" and lands on
    // the first path inside the folder, if there is one.
    const auto found = std::lower_bound(paths_.cbegin(), paths_.cend(), prefix, [](const QByteArray& a, const QByteArray& b) { return a < b; });
    return found != paths_.cend() && found->startsWith(prefix);
}

} // namespace FileSystemInfrastructure
