#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <sys/stat.h>

#include <fts.h>

#include <optional>

namespace FileSystemInfrastructure {

// One entry met by a `FileTreeWalk`, valid until the walk moves on.
class FileTreeEntry {
public:
    // The entry's path: the root's path, "/" and the path below it.
    QByteArrayView path() const;
    // The path below the root, cut from the bytes (so a root with multi-byte characters still
    // yields whole names); empty for the root itself.
    QByteArrayView relativePath() const;
    QByteArrayView name() const;
    // 1 for the root's own entries.
    int depth() const;
    // The entry's own kind, links not followed; false when its attributes cannot be read.
    bool isDirectory() const;
    // The entry's own attributes (lstat), read at most once and only when asked for; nothing
    // when they cannot be read.
    const struct stat* attributes() const;

private:
    friend class FileTreeWalk;
    FTSENT* entry_ = nullptr;
    qsizetype rootPrefix_ = 0;
    mutable std::optional<struct stat> attributes_;
    mutable bool attributesRead_ = false;
};

// The order a walk meets a folder's entries in.
enum class FileTreeOrder {
    // As the file system yields them: nothing is sorted.
    asStored,
    // As the file tree lists them: folders first, names in a file browser's order.
    fileBrowser,
};

// A depth-first walk below a folder with the system's fts; hidden entries included, links never
// followed below the root. A folder is met before its entries; the walker may skip them.
class FileTreeWalk {
public:
    // A root that is a link to a folder is followed.
    explicit FileTreeWalk(const QByteArray& rootPath, FileTreeOrder order = FileTreeOrder::asStored);
    ~FileTreeWalk();
    FileTreeWalk(const FileTreeWalk&) = delete;
    FileTreeWalk& operator=(const FileTreeWalk&) = delete;

    // False when the root is missing, not a folder or cannot be read; then `next` gives nothing.
    bool isValid() const { return valid_; }

    // The next entry, or nothing at the end. Entries that cannot be read (a folder whose listing
    // fails, a folder met again through a cycle) are passed over.
    const FileTreeEntry* next();
    // Leaves out everything below the folder that `next` returned last.
    void skipDescendants();

private:
    FTS* fts_ = nullptr;
    FileTreeEntry current_;
    bool valid_ = false;
};

} // namespace FileSystemInfrastructure
