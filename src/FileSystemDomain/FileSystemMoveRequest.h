#pragma once

#include "FileSystemDomain/FileSystemNodeID.h"

#include <QSet>

namespace FileSystemDomain {

struct FileSystemMoveRequest {
    QSet<FileSystemNodeID> ids;   // the entries to move
    FileSystemNodeID destination; // the folder to move them into

    bool operator==(const FileSystemMoveRequest&) const = default;
};

} // namespace FileSystemDomain
