#pragma once

#include "FileSystemDomain/FileSystemSearchResult.h"

#include <optional>
#include <vector>

namespace FileSystemDomain {

// How much of a folder one search looked at, so that a search that found nothing, or stopped
// short, can say so.
struct FileSystemSearchCoverage {
    qint64 searchedFiles = 0;        // files read
    qint64 eligibleFiles = 0;        // files the search reads when it has no file limit
    bool eligibleCountIsLowerBound = false; // the count stopped before the walk ended
    qint64 largeFiles = 0;           // files left unread for their size
    bool resultLimitReached = false; // the search stopped at its most results

    // Several folders' searches as one.
    FileSystemSearchCoverage& operator+=(const FileSystemSearchCoverage& other)
    {
        searchedFiles += other.searchedFiles;
        eligibleFiles += other.eligibleFiles;
        eligibleCountIsLowerBound = eligibleCountIsLowerBound || other.eligibleCountIsLowerBound;
        largeFiles += other.largeFiles;
        resultLimitReached = resultLimitReached || other.resultLimitReached;
        return *this;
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

} // namespace FileSystemDomain
