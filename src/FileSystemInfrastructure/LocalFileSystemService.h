#pragma once

#include "FileSystemDomain/FileSystemService.h"
#include "FileSystemInfrastructure/GitIgnoreScope.h"

#include <QSet>

#include <functional>
#include <memory>
#include <mutex>

namespace FileSystemInfrastructure {

// The file-system service over one folder on the local disk: the file tree's listing (built-in
// ignored names left out, and what git ignores there; folders first in a file browser's order),
// creating, renaming, moving and permanently deleting entries, and the text search. A plain
// immutable value: every operation goes straight to the disk, ignore files included (an edit of
// one counts at the next listing); only where git keeps the user's excludes file is asked once.
// Safe to use from several threads at once.
class LocalFileSystemService final : public FileSystemDomain::FileSystemService {
public:
    // The folder is standardized ("." and ".." and empty components removed); the root id
    // defaults to its last component and must hold no "/".
    explicit LocalFileSystemService(const QString& folderPath, std::optional<QString> rootID = std::nullopt,
        QSet<QString> ignoredNames = defaultIgnoredNames(), int maxDirectoryItems = 260);

    // The 21 names that are never listed or searched, at any depth, compared with their case.
    static const QSet<QString>& defaultIgnoredNames();
    // The 65 lower-case extensions of files the search never reads.
    static const QSet<QString>& binaryFileExtensions();
    // The search's fixed limits: it reads every file the tree could show, up to the most results.
    static constexpr qint64 maxSearchFileBytes = 500'000;
    static constexpr qsizetype maxSearchResults = 120;
    static constexpr qsizetype minimumQueryCharacters = 2;

    const QString& workspacePath() const { return workspacePath_; }
    const QSet<QString>& ignoredNames() const { return ignoredNames_; }
    int maxDirectoryItems() const { return maxDirectoryItems_; }

    FileSystemDomain::FileSystemNodeID rootID() const override { return rootID_; }
    FileSystemDomain::FileSystemResult<std::vector<FileSystemDomain::FileSystemNode>> loadRoot() const override;
    // A folder the system refuses to list fails with its error ("opendir"), so it is not taken
    // for an empty one; a folder that is gone lists as empty.
    FileSystemDomain::FileSystemResult<std::vector<FileSystemDomain::FileSystemNode>> children(
        const FileSystemDomain::FileSystemNodeID& folder) const override;
    using FileSystemService::search;
    // Reads the files in the order the tree lists them, so results come in that order.
    FileSystemDomain::FileSystemResult<FileSystemDomain::FileSystemSearchOutcome> search(const FileSystemDomain::FileSystemSearchQuery& query,
        const FileSystemDomain::FileSystemSearchSink& sink) const override;
    std::optional<QUrl> url(const FileSystemDomain::FileSystemNodeID& id) const override;
    FileSystemDomain::FileSystemResult<FileSystemDomain::FileSystemNode> createFile(const FileSystemDomain::FileSystemNodeID& parent,
        const QString& name) const override;
    FileSystemDomain::FileSystemResult<FileSystemDomain::FileSystemNode> createFolder(const FileSystemDomain::FileSystemNodeID& parent,
        const QString& name) const override;
    FileSystemDomain::FileSystemResult<FileSystemDomain::FileSystemNodeID> rename(const FileSystemDomain::FileSystemNodeID& id,
        const QString& name) const override;
    FileSystemDomain::FileSystemResult<void> deleteItems(const QSet<FileSystemDomain::FileSystemNodeID>& ids) const override;
    FileSystemDomain::FileSystemResult<std::vector<FileSystemDomain::FileSystemNodeID>> move(
        const QSet<FileSystemDomain::FileSystemNodeID>& ids, const FileSystemDomain::FileSystemNodeID& destination) const override;

    // The path an id names, or nothing: an id of another root, or one with a "." or ".." piece,
    // names nothing, so no id reaches outside the folder.
    std::optional<QString> resolve(const FileSystemDomain::FileSystemNodeID& id) const;
    // The path of an entry below the folder, "/"-separated; empty for the folder itself, and the
    // last component for a path outside it.
    QString relativePath(const QString& path) const;
    FileSystemDomain::FileSystemNodeID nodeID(const QString& path) const;
    // The trimmed name, or `invalidName` with the name as given when it is empty, holds "/" or a
    // NUL, or is "." or "..".
    static FileSystemDomain::FileSystemResult<QString> validatedName(const QString& name);
    // The tree's filter for an entry of a folder: ignored names out, dot-names in, git's ignore
    // rules in that folder for the rest.
    bool shouldInclude(const QString& name, QByteArrayView rawName, bool isDirectory, const GitIgnoreScope& folder) const;
    // The ignore rules in a folder at or below the workspace folder, read now.
    std::shared_ptr<const GitIgnoreScope> ignoreScope(const QString& folderPath) const;

    struct SearchableFile {
        QByteArray path;      // as the system names it
        QString relativePath; // below the folder, "/"-separated
    };
    // Calls `onFile` with each file a search reads, in the tree's order: what the tree could show,
    // minus binary and large files and the checkouts git linked as worktrees of a repository
    // (those two go into `coverage`, with the folders that cannot be read). Stops when `onFile`
    // returns false.
    void forEachSearchableFile(const std::function<bool(const SearchableFile&)>& onFile, FileSystemDomain::FileSystemSearchCoverage& coverage) const;

private:
    FileSystemDomain::FileSystemNode makeNode(const QString& path, const FileSystemDomain::FileSystemNodeID& parent) const;

    QString workspacePath_;
    FileSystemDomain::FileSystemNodeID rootID_;
    QSet<QString> ignoredNames_;
    int maxDirectoryItems_;
    // The user's excludes file, found once for all copies of the value.
    struct UserExcludesFile {
        std::once_flag found;
        QString path;
    };
    std::shared_ptr<UserExcludesFile> userExcludesFile_ = std::make_shared<UserExcludesFile>();
    GitIgnoreScope::UserExcludes userExcludes() const;
};

} // namespace FileSystemInfrastructure
