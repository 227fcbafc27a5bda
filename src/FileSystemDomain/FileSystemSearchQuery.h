#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>

namespace FileSystemDomain {

// Text to find in a workspace folder's files, as a plain substring.
struct FileSystemSearchQuery {
    QString text;
    bool isCaseSensitive = false;

    bool operator==(const FileSystemSearchQuery&) const = default;

    // Keys "text" and "isCaseSensitive".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<FileSystemSearchQuery> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace FileSystemDomain
