#pragma once

#include "FileSystemDomain/FileSystemNode.h"
#include "FileSystemDomain/FileSystemSearchResult.h"

#include <vector>

namespace FileSystemDomain {

// The answer to one command: the list the command fills, the other three empty.
struct FileSystemCommandResult {
    std::vector<FileSystemNode> rootItems;
    std::vector<FileSystemNode> children;
    std::vector<FileSystemSearchResult> searchResults;
    std::vector<FileSystemNodeID> affectedIDs;

    bool operator==(const FileSystemCommandResult&) const = default;
};

} // namespace FileSystemDomain
