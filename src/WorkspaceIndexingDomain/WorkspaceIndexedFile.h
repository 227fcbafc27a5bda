#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"
#include "EditorDomain/EditorLanguageIdentifier.h"

#include <QJsonObject>

namespace WorkspaceIndexingDomain {

// One indexed file.
struct WorkspaceIndexedFile {
    QString absolutePath;
    QString relativePath; // below the root
    EditorDomain::EditorLanguageIdentifier language = EditorDomain::EditorLanguageIdentifier::plaintext;
    qint64 byteCount = 0;

    WorkspaceIndexedFile() = default;
    // A negative byte count becomes 0.
    WorkspaceIndexedFile(QString absolutePath, QString relativePath, EditorDomain::EditorLanguageIdentifier language, qint64 byteCount);

    bool operator==(const WorkspaceIndexedFile&) const = default;

    // Keys "absolutePath", "relativePath", "language" (its raw string), "byteCount".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexedFile> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

size_t qHash(const WorkspaceIndexedFile& file, size_t seed = 0);

} // namespace WorkspaceIndexingDomain
