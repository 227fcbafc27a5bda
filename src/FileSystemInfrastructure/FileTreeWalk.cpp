#include "FileSystemInfrastructure/FileTreeWalk.h"

#include "FileSystemDomain/NaturalOrder.h"

#include <QFile>

#include <fts.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace FileSystemInfrastructure {

namespace {

// Folders first, then names as a file browser orders them; most names are ASCII and compare by
// keys made without the collator.
int fileBrowserOrder(const FTSENT** a, const FTSENT** b)
{
    const bool aIsFolder = (*a)->fts_info == FTS_D;
    const bool bIsFolder = (*b)->fts_info == FTS_D;
    if (aIsFolder != bIsFolder)
        return aIsFolder ? -1 : 1;
    const QString aName = QFile::decodeName(QByteArray::fromRawData((*a)->fts_name, static_cast<qsizetype>((*a)->fts_namelen)));
    const QString bName = QFile::decodeName(QByteArray::fromRawData((*b)->fts_name, static_cast<qsizetype>((*b)->fts_namelen)));
    thread_local std::string aKey, bKey;
    aKey.clear();
    bKey.clear();
    if (FileSystemDomain::NaturalOrder::appendAsciiKey(aName, aKey) && FileSystemDomain::NaturalOrder::appendAsciiKey(bName, bKey)) {
        if (const int order = aKey.compare(bKey))
            return order;
    }
    return FileSystemDomain::NaturalOrder::compare(aName, bName);
}

} // namespace

QByteArrayView FileTreeEntry::path() const
{
    return QByteArrayView(entry_->fts_path, entry_->fts_pathlen);
}

QByteArrayView FileTreeEntry::relativePath() const
{
    const QByteArrayView full = path();
    return full.sliced(std::min(rootPrefix_, full.size()));
}

QByteArrayView FileTreeEntry::name() const
{
    return QByteArrayView(entry_->fts_name, entry_->fts_namelen);
}

bool FileTreeEntry::isUnreadableFolder() const
{
    return entry_->fts_info == FTS_DNR;
}

int FileTreeEntry::readError() const
{
    return entry_->fts_errno;
}

int FileTreeEntry::depth() const
{
    return entry_->fts_level;
}

bool FileTreeEntry::isDirectory() const
{
    return entry_->fts_info == FTS_D;
}

const struct stat* FileTreeEntry::attributes() const
{
    if (!attributesRead_) {
        attributesRead_ = true;
        switch (entry_->fts_info) {
        case FTS_D:
        case FTS_F:
        case FTS_SL:
        case FTS_SLNONE:
        case FTS_DEFAULT:
            attributes_ = *entry_->fts_statp;
            break;
        case FTS_NSOK: {
            // Known by its directory entry's type only: read its own attributes now.
            struct stat status;
            if (::lstat(entry_->fts_accpath, &status) == 0)
                attributes_ = status;
            break;
        }
        default:
            break;
        }
    }
    return attributes_ ? &*attributes_ : nullptr;
}

FileTreeWalk::FileTreeWalk(const QByteArray& rootPath, FileTreeOrder order)
{
    // Entries below the root are written as the root, one "/" unless it ends with one, and the rest.
    current_.rootPrefix_ = rootPath.endsWith('/') ? rootPath.size() : rootPath.size() + 1;
    char* roots[] = { const_cast<char*>(rootPath.constData()), nullptr };
    // FTS_NOSTAT: a file's attributes are read only when a walker asks (folders always are).
    fts_ = ::fts_open(roots, FTS_PHYSICAL | FTS_COMFOLLOW | FTS_NOCHDIR | FTS_NOSTAT, order == FileTreeOrder::fileBrowser ? &fileBrowserOrder : nullptr);
    if (!fts_)
        return;
    FTSENT* root = ::fts_read(fts_);
    if (!root || root->fts_info != FTS_D)
        return;
    // Lists the root now, so a root that cannot be read is known before the walk starts; the
    // walk then goes on from this listing.
    errno = 0;
    valid_ = ::fts_children(fts_, 0) != nullptr || errno == 0;
    if (!valid_)
        rootReadError_ = errno;
}

FileTreeWalk::~FileTreeWalk()
{
    if (fts_)
        ::fts_close(fts_);
}

const FileTreeEntry* FileTreeWalk::next()
{
    if (!valid_)
        return nullptr;
    for (;;) {
        FTSENT* entry = ::fts_read(fts_);
        if (!entry) {
            valid_ = false;
            return nullptr;
        }
        switch (entry->fts_info) {
        case FTS_DNR:
            if (reportsUnreadable_)
                break;
            continue;
        case FTS_DP:
        case FTS_DC:
        case FTS_ERR:
            continue;
        default:
            break;
        }
        current_.entry_ = entry;
        current_.attributes_.reset();
        current_.attributesRead_ = false;
        return &current_;
    }
}

void FileTreeWalk::skipDescendants()
{
    if (current_.entry_)
        ::fts_set(fts_, current_.entry_, FTS_SKIP);
}

} // namespace FileSystemInfrastructure
