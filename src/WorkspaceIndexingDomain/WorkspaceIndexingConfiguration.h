#pragma once

#include "DomainCoding/CodingPath.h"
#include "DomainCoding/DecodingError.h"

#include <QJsonObject>
#include <QSet>

namespace WorkspaceIndexingDomain {

// The limits of one indexing run.
struct WorkspaceIndexingConfiguration {
    QSet<QString> excludedDirectoryNames; // a directory of exactly this name is skipped whole
    qint64 maximumFileSizeBytes = 0;      // larger files are not indexed
    qint64 maximumIndexedFiles = 0;       // the walk ends at this many files
    qint64 maximumConcurrentSymbolScans = 1;

    WorkspaceIndexingConfiguration() = default;
    // Sizes and counts below 0 become 0, and fewer than one concurrent scan becomes one.
    WorkspaceIndexingConfiguration(QSet<QString> excludedDirectoryNames, qint64 maximumFileSizeBytes, qint64 maximumIndexedFiles,
        qint64 maximumConcurrentSymbolScans);

    // The 26 names build output, dependencies and tool folders go by; the same set on every read.
    static const QSet<QString>& defaultExcludedDirectoryNames();

    bool operator==(const WorkspaceIndexingConfiguration&) const = default;

    // Keys "excludedDirectoryNames" (an array in no order), "maximumFileSizeBytes",
    // "maximumIndexedFiles", "maximumConcurrentSymbolScans".
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexingConfiguration> fromJson(const QJsonValue& value,
        const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspaceIndexingDomain
