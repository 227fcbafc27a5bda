#pragma once

#include "FileSystemDomain/FileSystemFailure.h"
#include "FileSystemDomain/FileSystemNode.h"
#include "FileSystemDomain/FileSystemSearchQuery.h"
#include "FileSystemDomain/FileSystemSearchOutcome.h"

#include <QSet>
#include <QUrl>

#include <optional>
#include <vector>

namespace FileSystemDomain {

// The contract behind which one folder on disk is listed, searched and changed. Every operation is
// synchronous and runs on the caller's thread.
class FileSystemService {
public:
    virtual ~FileSystemService() = default;

    virtual FileSystemNodeID rootID() const = 0;
    // The root folder's node.
    virtual FileSystemResult<std::vector<FileSystemNode>> loadRoot() const = 0;
    // A folder's entries in display order.
    virtual FileSystemResult<std::vector<FileSystemNode>> children(const FileSystemNodeID& folder) const = 0;
    // The matching lines, and how much of the folder was looked at; each result also goes to the
    // sink as it is found.
    virtual FileSystemResult<FileSystemSearchOutcome> search(const FileSystemSearchQuery& query, const FileSystemSearchSink& sink) const = 0;
    FileSystemResult<FileSystemSearchOutcome> search(const FileSystemSearchQuery& query) const { return search(query, {}); }
    // The entry's file URL, or nothing when the id cannot be resolved.
    virtual std::optional<QUrl> url(const FileSystemNodeID& id) const = 0;
    virtual FileSystemResult<FileSystemNode> createFile(const FileSystemNodeID& parent, const QString& name) const = 0;
    virtual FileSystemResult<FileSystemNode> createFolder(const FileSystemNodeID& parent, const QString& name) const = 0;
    // The entry's new id.
    virtual FileSystemResult<FileSystemNodeID> rename(const FileSystemNodeID& id, const QString& name) const = 0;
    // Removes the entries ("delete" is the operation's name; C++ keeps the word for itself).
    virtual FileSystemResult<void> deleteItems(const QSet<FileSystemNodeID>& ids) const = 0;
    // The moved entries' new ids, in the order they moved.
    virtual FileSystemResult<std::vector<FileSystemNodeID>> move(const QSet<FileSystemNodeID>& ids,
        const FileSystemNodeID& destination) const = 0;
};

} // namespace FileSystemDomain
