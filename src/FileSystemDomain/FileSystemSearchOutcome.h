#pragma once

#include "FileSystemDomain/FileSystemSearchResult.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace FileSystemDomain {

// How much of a folder one search looked at and what it left out, so that a search that found
// nothing, or stopped short, can say so. Paths are relative to the folder searched.
struct FileSystemSearchCoverage {
    // Files left out for their size are named up to this many; all are counted.
    static constexpr qsizetype maxNamedLargeFiles = 20;

    qint64 searchedFiles = 0;        // files read
    qint64 largeFiles = 0;           // files left unread for their size
    QStringList largeFilePaths;      // the first of them
    QStringList leftOutWorktrees;    // checkouts git linked as worktrees below the folder, not searched
    bool resultLimitReached = false; // the search stopped at its most results
    QStringList unreadableFolders;   // folders the system refused to list, not searched ("" the folder itself)

    // Several folders' searches as one; `prefix` goes before the other's paths.
    void add(const FileSystemSearchCoverage& other, const QString& prefix = {})
    {
        searchedFiles += other.searchedFiles;
        largeFiles += other.largeFiles;
        for (const QString& path : other.largeFilePaths) {
            if (largeFilePaths.size() < maxNamedLargeFiles)
                largeFilePaths.append(prefix + path);
        }
        for (const QString& path : other.leftOutWorktrees)
            leftOutWorktrees.append(prefix + path);
        for (const QString& path : other.unreadableFolders)
            unreadableFolders.append(prefix + path);
        resultLimitReached = resultLimitReached || other.resultLimitReached;
    }
    bool operator==(const FileSystemSearchCoverage&) const = default;
};

// The matching lines of a search, and what it looked at: none when the query was too short to
// search at all.
struct FileSystemSearchOutcome {
    std::vector<FileSystemSearchResult> results;
    std::optional<FileSystemSearchCoverage> coverage;

    bool operator==(const FileSystemSearchOutcome&) const = default;
};

// What a search hands each result to as soon as it is found, and what tells it to stop. Both are
// called on the searching thread; either may be empty.
struct FileSystemSearchSink {
    std::function<void(const FileSystemSearchResult&)> onResult;
    // Asked before each file is read: once true, the search ends with what it has found so far.
    std::function<bool()> isCancelled;
    // At most this many results (never more than the search's own limit).
    std::optional<qsizetype> resultLimit;
};

} // namespace FileSystemDomain
