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
    // A folder met a second time because its entries could not be listed (a walk that reports
    // such folders only), with the system's error.
    bool isUnreadableFolder() const;
    int readError() const;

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
    // Why the root could not be listed (its errno); 0 when it could, or when it is no folder.
    int rootReadError() const { return rootReadError_; }

    // The next entry, or nothing at the end. Entries that cannot be read (a folder met again
    // through a cycle, and a folder whose listing fails unless the walk reports those) are
    // passed over.
    const FileTreeEntry* next();
    // From now on a folder whose entries cannot be listed is met a second time, after its first
    // meeting, as an unreadable folder.
    void reportUnreadableFolders() { reportsUnreadable_ = true; }
    // Leaves out everything below the folder that `next` returned last.
    void skipDescendants();

private:
    FTS* fts_ = nullptr;
    FileTreeEntry current_;
    bool valid_ = false;
    bool reportsUnreadable_ = false;
    int rootReadError_ = 0;
};

} // namespace FileSystemInfrastructure
