/*
 * Pairs an entry's current id with its new name, as FileSystemCommand::Rename's payload.
 */
#pragma once

#include "FileSystemDomain/FileSystemNodeID.h"

namespace FileSystemDomain {

struct FileSystemRenameRequest {
    FileSystemNodeID id;
    QString name; // the new name

    bool operator==(const FileSystemRenameRequest&) const = default;
};

} // namespace FileSystemDomain
