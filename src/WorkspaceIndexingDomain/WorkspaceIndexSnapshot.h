#pragma once

#include "WorkspaceIndexingDomain/WorkspaceDescriptor.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexedFile.h"
#include "WorkspaceIndexingDomain/WorkspaceIndexedSymbol.h"

#include <QList>

namespace WorkspaceIndexingDomain {

// The index of one root at one moment. Copies share the file and symbol lists, which never change
// once the snapshot is built.
struct WorkspaceIndexSnapshot {
    WorkspaceDescriptor workspace;
    QList<WorkspaceIndexedFile> files;     // by relative path, in a file browser's order
    QList<WorkspaceIndexedSymbol> symbols; // by name, then relative path, then line
    qint64 excludedDirectoryCount = 0;     // directories the walk skipped by their name

    WorkspaceIndexSnapshot() = default;
    // Puts the files and symbols in their order (stable sorts) and keeps the count at 0 or more.
    WorkspaceIndexSnapshot(WorkspaceDescriptor workspace, QList<WorkspaceIndexedFile> files, QList<WorkspaceIndexedSymbol> symbols,
        qint64 excludedDirectoryCount);

    bool operator==(const WorkspaceIndexSnapshot&) const = default;

    qsizetype fileCount() const { return files.size(); }
    // The files of one language, in stored order.
    QList<WorkspaceIndexedFile> filesOfLanguage(EditorDomain::EditorLanguageIdentifier language) const;

    // Keys "workspace", "files", "symbols", "excludedDirectoryCount"; read back as stored, unsorted.
    QJsonObject toJson() const;
    static DomainCoding::Decoded<WorkspaceIndexSnapshot> fromJson(const QJsonValue& value, const DomainCoding::CodingPath& codingPath = {});
};

} // namespace WorkspaceIndexingDomain
