#pragma once

#include "FileSystemDomain/FileSystemNodeID.h"

namespace FileSystemDomain {

// A failure the service itself detects. It carries no message: whoever shows it words it.
struct FileSystemError {
    enum class Kind {
        itemNotFound,       // `id` names no entry of the service's folder
        parentNotFound,     // `id`, the folder to create in or move into, cannot be resolved
        invalidName,        // `name`, as given, is not a usable entry name
        cannotMoveIntoSelf, // an entry would be moved onto itself or into its own subtree
    };

    Kind kind = Kind::itemNotFound;
    FileSystemNodeID id;
    QString name;

    static FileSystemError itemNotFound(FileSystemNodeID id) { return { Kind::itemNotFound, std::move(id), {} }; }
    static FileSystemError parentNotFound(FileSystemNodeID id) { return { Kind::parentNotFound, std::move(id), {} }; }
    static FileSystemError invalidName(QString name) { return { Kind::invalidName, {}, std::move(name) }; }
    static FileSystemError cannotMoveIntoSelf() { return { Kind::cannotMoveIntoSelf, {}, {} }; }

    bool operator==(const FileSystemError&) const = default;
};

} // namespace FileSystemDomain
