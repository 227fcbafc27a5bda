#pragma once

#include <QHashFunctions>
#include <QString>

namespace FileSystemDomain {

// The identity of a tree entry: the root's id alone for the root folder, else the root's id
// followed by the entry's path below the root, each component preceded by "/". JSON: the bare string.
struct FileSystemNodeID {
    QString rawValue;

    bool operator==(const FileSystemNodeID&) const = default;
    auto operator<=>(const FileSystemNodeID& other) const { return rawValue.compare(other.rawValue) <=> 0; }
};

inline size_t qHash(const FileSystemNodeID& id, size_t seed = 0)
{
    return ::qHash(id.rawValue, seed);
}

} // namespace FileSystemDomain
