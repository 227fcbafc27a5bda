#pragma once

#include <QString>

namespace WorkspaceIndexing {

// The indexer's own error: the root cannot be walked (missing, not a folder, not readable).
struct WorkspaceIndexingError {
    enum class Case { cannotEnumerateWorkspace };

    Case kind = Case::cannotEnumerateWorkspace;
    QString path; // the root path exactly as the descriptor holds it

    static WorkspaceIndexingError cannotEnumerateWorkspace(QString path) { return { Case::cannotEnumerateWorkspace, std::move(path) }; }

    // The case name with the path as a quoted literal: cannotEnumerateWorkspace("/w/app").
    QString description() const;

    bool operator==(const WorkspaceIndexingError&) const = default;
};

} // namespace WorkspaceIndexing
