#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>

namespace FileSystemDomain {

// One matching line of a search.
struct FileSystemSearchResult {
    QString id;      // the path, ":" and the line number
    QString path;    // relative to the workspace folder, components separated by "/"
    qint64 line = 0; // counted from 1
    QString preview; // the line without leading and trailing spaces and tabs

    bool operator==(const FileSystemSearchResult&) const = default;

    // Keys "id", "path", "line" (a number) and "preview".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<FileSystemSearchResult> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace FileSystemDomain
