#pragma once

#include "FileSystemDomain/FileSystemNodeID.h"

namespace FileSystemDomain {

struct FileSystemCreateRequest {
    FileSystemNodeID parent; // the folder to create in
    QString name;

    bool operator==(const FileSystemCreateRequest&) const = default;
};

} // namespace FileSystemDomain
