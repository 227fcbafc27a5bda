#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "FileSystemDomain/FileSystemFolderLoadState.h"
#include "FileSystemDomain/FileSystemNodeID.h"
#include "FileSystemDomain/FileSystemNodeKind.h"

#include <QJsonObject>

#include <optional>
#include <vector>

namespace FileSystemDomain {

// One entry of a folder tree. A node owns its children: the ones known so far, in display order.
struct FileSystemNode {
    FileSystemNodeID id;
    QString name;
    FileSystemNodeKind kind = FileSystemNodeKind::file;
    std::vector<FileSystemNode> children;
    FileSystemFolderLoadState folderLoadState = FileSystemFolderLoadState::loaded;

    FileSystemNode() = default;
    // Without a load state a folder starts notLoaded and a file loaded.
    FileSystemNode(FileSystemNodeID id, QString name, FileSystemNodeKind kind, std::vector<FileSystemNode> children = {},
        std::optional<FileSystemFolderLoadState> folderLoadState = std::nullopt);

    bool operator==(const FileSystemNode&) const = default;

    // Keys "id", "name", "kind", "children", "folderLoadState", all written and all required.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<FileSystemNode> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace FileSystemDomain
